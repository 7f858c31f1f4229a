#pragma once

#include "file/index/SearchQuery.h"
#include "ui/collection/CollectionKeeper.h"
#include "ui/collection/MarkableView.h"
#include "ui/search/IndexedProgramActions.h"
#include "ui/search/ProgramIndexKeeper.h"
#include "ui/search/SearchField.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** The search at the top of the left pane: a field, and below it while it holds text, every
    indexed program that matches, flat, with its file and place. Double-click or Return loads a
    result into the selected slot as one undo step; results drag onto the table; the row menu
    shows the file in the browser or compares the program with the selected slot. Escape clears
    the search. The last line tells how many matched, or how far the index has got. */
class ProgramSearchComponent : public juce::Component,
                               public MarkableView,
                               private juce::ListBoxModel,
                               private ProgramIndexListener,
                               private CollectionListener
{
public:
    ProgramSearchComponent();
    ~ProgramSearchComponent() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    /** Escape clears the search, wherever in the pane the focus is. */
    bool keyPressed (const juce::KeyPress&) override;

    /** Whether results are shown (the field holds text, or the filters are open): the pane then
        hides its tabs' content. */
    bool isSearching() const;

    /** The filters under the field, each a chip that narrows the results by the marks; with
        one on, an empty field lists every match. */
    struct Filters
    {
        bool open = false, favourite = false, reviewed = false, hidden = false, allTags = false;
        int minimumRating = 0;
        juce::StringArray tags;
    };

    const Filters& getFilters() const noexcept { return filters; }
    void setFilters (const Filters&);
    /** The field's text and the chips as one query. */
    file::index::SearchQuery currentQuery() const;

    /** The sounds of the selected results. */
    std::vector<file::collection::Sound> getSoundsToMark() override;
    std::vector<file::index::IndexedProgram> selectedPrograms() const;
    std::function<void()> onSearchingChanged;

    void focusField();
    void clear();

    SearchField& getField() noexcept { return field; }
    juce::ListBox& getList() noexcept { return list; }
    const file::index::SearchResults& getResults() const noexcept { return results; }
    /** The text the results shown answer. */
    const juce::String& getAnsweredText() const noexcept { return shownText; }
    juce::String getStatusText() const;

    /** What a row's menu item does. */
    void perform (IndexedProgramActions::Item item, int row);

    /** The height of the field's row, above the tabs. */
    static constexpr int fieldHeight = 24;

private:
    int getNumRows() override { return (int) results.rows.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    juce::String getTooltipForRow (int row) override;

    void fieldChanged();
    void loadFirstOrSelected();
    bool fieldKeyPressed (const juce::KeyPress&);

    void programIndexChanged() override;
    void collectionChanged() override;
    void runSearch();
    void rebuildChips();
    int chipsHeight() const;

    class Chip;

    SearchField field;
    juce::ListBox list { "Search Results", this };
    file::index::SearchResults results;
    juce::String shownText; // the query the results answer; empty before the first answer
    Filters filters;
    juce::DrawableButton filterButton { "Filters", juce::DrawableButton::ImageFitted };
    juce::OwnedArray<Chip> chips;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProgramSearchComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramSearchComponent)
};
} // namespace ui
