#pragma once

#include "data/ProgramData.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** A preset in the preset tree: its programs are its sub-items. */
class PresetRootItem : public juce::TreeViewItem
{
public:
    PresetRootItem (int presetIndex, int rowHeight);

    bool mightContainSubItems() override { return true; }
    /** The preset's DataID. */
    juce::String getUniqueName() const override;
    int getItemHeight() const override { return rowHeight; }
    bool canBeSelected() const override { return true; }
    void paintItem (juce::Graphics&, int width, int height) override;

    int getPresetIndex() const noexcept { return presetIndex; }
    /** What the row shows: the preset's name. */
    juce::String getText() const;

private:
    int presetIndex;
    int rowHeight;

    JUCE_DECLARE_NON_COPYABLE (PresetRootItem)
};

/** One program of a preset. Selecting it makes it the current program, which goes to the
    instrument's edit buffer; dragging it carries the selected programs to the program list. */
class PresetDataItem : public juce::TreeViewItem
{
public:
    PresetDataItem (int presetIndex, int programIndex, int rowHeight);

    bool mightContainSubItems() override { return false; }
    /** "Preset:" with the preset and program indexes, such as "Preset:0-12". */
    juce::String getUniqueName() const override;
    int getItemHeight() const override { return rowHeight; }
    bool canBeSelected() const override { return true; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;

    int getPresetIndex() const noexcept { return presetIndex; }
    int getProgramIndex() const noexcept { return programIndex; }

    /** What the row shows: "[001] " and so on, then the program's name. */
    juce::String getText() const;
    static juce::String makeText (int programIndex, const x47263_data::ProgramData& program);

    /** The description of a drag of the tree's selected programs, in tree order: one code per
        selected item that sits under a preset; preset rows add none. Void when there is none. */
    static juce::var makeDragDescription (const juce::TreeView& tree);

private:
    int presetIndex;
    int programIndex;
    int rowHeight;

    JUCE_DECLARE_NON_COPYABLE (PresetDataItem)
};
