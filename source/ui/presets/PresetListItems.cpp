/*
 * Supplies the rows of a tree of presets and programs. The items keep only indexes and a height
 * and fetch their text from the data centre when asked, so a changed name shows at the next paint,
 * but the indexes must still fit the data by then. Selecting a program row makes it the current
 * program; dragging one describes every selected program in the tree, not just the row under the
 * mouse.
 */
#include "ui/presets/PresetListItems.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "ui/style/FontLibrary.h"
#include "ui/dragdrop/PresetDataDragItem.h"
#include "application/foundation/SelectedProgramStatus.h"

namespace
{
const x47263_data::PresetData& presetAt (int index) { return x47263_data::DataCenter::getInstance()->getPreset (index); }

void paintItemText (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setFont (ui::FontLibrary::getInstance()->getFont ("PresetListItemProgram"));
    g.setColour (juce::Colour (0xffd3d3d3));
    g.drawText (text, 5, 0, width - 5, height, juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
PresetRootItem::PresetRootItem (int preset, int height) : presetIndex (preset), rowHeight (height) {}

// The tree view identifies items by this name, for example when it saves and restores which are
// open, so that state follows the DataID and not the displayed name.
juce::String PresetRootItem::getUniqueName() const { return presetAt (presetIndex).getInformation().DataID; }

juce::String PresetRootItem::getText() const { return presetAt (presetIndex).getInformation().Name; }

void PresetRootItem::paintItem (juce::Graphics& g, int width, int height) { paintItemText (g, getText(), width, height); }

//==============================================================================
PresetDataItem::PresetDataItem (int preset, int program, int height) : presetIndex (preset), programIndex (program), rowHeight (height)
{
}

juce::String PresetDataItem::getUniqueName() const { return "Preset:" + juce::String (presetIndex) + "-" + juce::String (programIndex); }

juce::String PresetDataItem::makeText (int index, const x47263_data::ProgramData& program)
{
    // The index counts from 0 and the label from 1: index 0 gives "[001] " and index 11 gives
    // "[012] ". The name is appended outside the format string, so a percent sign in it stays
    // plain text.
    return juce::String::formatted ("[%03d] ", index + 1) + program.getName();
}

juce::String PresetDataItem::getText() const { return makeText (programIndex, presetAt (presetIndex).getProgram (programIndex)); }

void PresetDataItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll (juce::Colour (0xff333333));

    paintItemText (g, getText(), width, height);
}

void PresetDataItem::itemSelectionChanged (bool isNowSelected)
{
    using x47263_data::CurrentProgramData;

    // The tree also reports rows that lose their selection; those leave the current program as it
    // is.
    if (! isNowSelected)
        return;

    auto* current = CurrentProgramData::getInstance();

    // Choosing the program that is already current sends nothing again.
    if (current->getSource() == CurrentProgramData::preset && current->getPresetIndex() == presetIndex
        && current->getProgramIndex() == programIndex)
        return;

    current->setCurrentProgram (CurrentProgramData::preset, presetIndex, programIndex);
    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({});
}

juce::var PresetDataItem::getDragSourceDescription()
{
    // An item that is not in a tree view has no selection to describe.
    if (auto* tree = getOwnerView())
        return makeDragDescription (*tree);

    return {};
}

juce::var PresetDataItem::makeDragDescription (const juce::TreeView& tree)
{
    ui::PresetDataDragItem item;
    int count = 0;

    // The tree's order of selected items is this walk: each preset, then its programs. Only
    // items with a parent and a grandparent (the programs) give a code.
    if (auto* root = tree.getRootItem())
    {
        // The codes are made from positions in the tree, not from the items' stored indexes, so
        // presets and programs must be added in data order. Programs 2 and 5 of the first preset
        // and 0 of the second give (0, 2), (0, 5), (1, 0).
        for (int p = 0; p < root->getNumSubItems(); ++p)
        {
            auto* preset = root->getSubItem (p);

            for (int i = 0; i < preset->getNumSubItems(); ++i)
            {
                if (preset->getSubItem (i)->isSelected())
                {
                    item.addProgram (p, i);
                    ++count;
                }
            }
        }
    }

    // The count tells an empty item from a filled one; a void result keeps the tree from starting
    // a drag.
    return count > 0 ? item.toVar() : juce::var();
}
