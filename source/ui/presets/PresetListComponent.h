#pragma once

#include "application/PreferencesDataChangeBroadcaster.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "ui/presets/PresetRowModel.h"
#include "ui/style/DefaultLookAndFeel.h"

/** The content of the preset window: the data centre's presets as a list, each preset a row
    that opens to show its programs under it. Rebuilt from scratch whenever the presets or the
    preferences change. Selecting a program row makes that program the current one, which goes
    to the instrument's edit buffer; dragging carries the selected programs to the program list. */
class PresetListComponent : public juce::Component,
                            public data::PresetDataChangeBroadcasterObserver,
                            public juce::DragAndDropContainer,
                            public application::PreferencesDataChangeBroadcasterObserver,
                            private juce::ListBoxModel
{
public:
    PresetListComponent();
    ~PresetListComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void presetDataChanged() override;
    void preferencesDataChanged() override;

    /** Builds every row again from the preset list: all presets closed, nothing selected. */
    void rebuildList();

    /** Opens or closes a preset's program rows; the selected rows that stay in the list stay
        selected, and those of a preset that closes are no longer selected. */
    void setPresetOpen (int preset, bool shouldBeOpen);

    juce::ListBox& getList() noexcept { return list; }
    const PresetRowModel& getRows() const noexcept { return rows; }

    /** The description of a drag of some rows: one code per program row among them, in list
        order; preset rows add none. Void when there is none. */
    static juce::var makeDragDescription (const PresetRowModel&, const juce::SparseSet<int>& rowIndexes);

    /** Width of the room left of a preset row's text that holds its open/close box; a program
        row's text is indented twice as far. */
    static constexpr int indent = 24;

private:
    /** The list box, taking the tree's keys only: the others go on to the window's shortcuts. */
    class RowList : public juce::ListBox
    {
    public:
        explicit RowList (PresetListComponent& owner);
        bool keyPressed (const juce::KeyPress&) override;

    private:
        PresetListComponent& owner;
    };

    class OpenCloseBox;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;
    juce::String getNameForRow (int rowNumber) override;

    /** Left and right as on a tree: close a preset or go up to it, open one or go down. */
    bool keyPressedInList (const juce::KeyPress&);
    void togglePreset (int row);

    x47263_ui::DefaultLookAndFeel lookAndFeel;
    PresetRowModel rows;
    RowList list { *this };
    juce::SparseSet<int> lastSelection;
    bool rowsMoving = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListComponent)
};
