#pragma once

#include "ui/collection/MarkableView.h"
#include "ui/search/IndexedProgramActions.h"
#include "ui/search/ProgramIndexKeeper.h"
#include "ui/window/WindowKeys.h"

namespace ui
{
/** "Find Duplicates": every group of copies of one sound across the indexed files, with each
    copy's name and place, then the groups that share a name with different sounds. It only
    shows; it never deletes. Double-click loads a copy into the selected slot; the row menu
    also compares or shows the file in the browser. */
class DuplicatesComponent : public juce::Component,
                            public MarkableView,
                            private juce::ListBoxModel,
                            private ProgramIndexListener
{
public:
    DuplicatesComponent();
    ~DuplicatesComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Asks the index again. */
    void refresh();

    /** A row: a group's heading (no program) or one copy in the group above it. */
    struct Row
    {
        bool heading = false;
        bool sameSound = true;
        int copies = 0;
        file::index::IndexedProgram program;
    };

    const std::vector<Row>& getRows() const noexcept { return rows; }
    int getSameSoundGroups() const noexcept { return sameSoundGroups; }
    int getSameNameGroups() const noexcept { return sameNameGroups; }
    bool hasAnswer() const noexcept { return answered; }
    juce::ListBox& getList() noexcept { return list; }

    /** The selected copies (headings left out); the marking keys act on them. */
    std::vector<file::index::IndexedProgram> selectedPrograms() const;
    std::vector<file::collection::Sound> getSoundsToMark() override;

    static constexpr int preferredWidth = 560, preferredHeight = 520;

private:
    int getNumRows() override { return (int) rows.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void programIndexChanged() override;

    juce::ListBox list { "Duplicates", this };
    std::vector<Row> rows;
    int sameSoundGroups = 0, sameNameGroups = 0;
    bool answered = false;
    bool indexWasUpToDate = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DuplicatesComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuplicatesComponent)
};

/** The one duplicates window; closed by its close button. */
class DuplicatesWindow : public juce::DocumentWindow
{
public:
    DuplicatesWindow();
    void closeButtonPressed() override;

    /** Opens the window, or brings it to the front and asks the index again. Message thread. */
    static void show();
    static DuplicatesWindow* getOpenWindow();

private:
    ui::WindowCloseKeys closeKeys { *this };
};
} // namespace ui
