#pragma once

#include "ui/collection/CollectionKeeper.h"
#include "ui/collection/MarkableView.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** The row menus' "Add to List": the programs (their bytes and names) appended to a list, or
    to a new one, as one undo step; false when nothing was added. */
bool appendToList (juce::int64 listId, const std::vector<x47263_data::ProgramData>& programs);
bool appendToNewList (const std::vector<x47263_data::ProgramData>& programs);

/** The user's lists of sounds, a tab of the left pane: the list chosen at the top (New makes
    one; its menu renames or deletes it and builds a library from it), its entries below. Rows
    of the table, the search results, the duplicates and the compare window dropped here become
    entries where they land (every row menu also has "Add to List"); entries are reordered by
    dragging, removed with Delete, and keep the bytes and name they came with. "Build Library"
    fills the 14 slots from the selected entries, or the first 14, as one undo step. Every
    change of a list is one undo step too. */
class ListsPane : public juce::Component,
                  public MarkableView,
                  public juce::DragAndDropTarget,
                  private CollectionListener,
                  private juce::ListBoxModel
{
public:
    ListsPane();
    ~ListsPane() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    std::vector<file::collection::Sound> getSoundsToMark() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** The edits the pane makes, each one undo step; for the pane and for tests. */
    bool makeList (const juce::String& name);
    bool renameChosenList (const juce::String& name);
    bool deleteChosenList();
    bool insertEntries (std::vector<file::collection::SoundList::Entry> entries, int position);
    bool removeEntries (const juce::SparseSet<int>& rows);
    bool moveEntries (const juce::SparseSet<int>& rows, int insertionIndex);
    /** The selected entries (or the first 14) into slots A1 on, the rest initial. */
    bool buildLibrary();

    /** The list shown, if any. */
    const file::collection::SoundList* getChosenList() const;
    void chooseList (juce::int64 id);
    juce::ListBox& getEntries() noexcept { return entries; }
    juce::ComboBox& getListChooser() noexcept { return chooser; }

private:
    void collectionChanged() override { reload(); }
    void reload();
    bool changeChosen (const juce::String& stepName, std::vector<file::collection::SoundList::Entry> newEntries, const juce::String& newName);
    int insertionIndexAt (int y) const;
    std::vector<file::collection::SoundList::Entry> entriesDroppedFrom (const juce::var& description) const;
    void showListMenu();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void deleteKeyPressed (int lastRowSelected) override;

    std::vector<file::collection::SoundList> lists;
    juce::int64 chosen = 0;
    juce::ComboBox chooser;
    juce::TextButton newButton, menuButton, buildButton;
    juce::ListBox entries { "List Entries", this };
    int dropIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListsPane)
};
} // namespace ui
