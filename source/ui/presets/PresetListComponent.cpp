#include "ui/presets/PresetListComponent.h"
#include "application/PreferencesData.h"
#include "data/DataCenter.h"
#include "ui/presets/PresetListItems.h"

PresetListComponent::PresetListComponent()
{
    tree.setLookAndFeel (&lookAndFeel);
    tree.setRootItemVisible (false);
    tree.setMultiSelectEnabled (true);
    tree.setColour (juce::TreeView::backgroundColourId, juce::Colour (0xff111111));
    tree.setColour (juce::TreeView::linesColourId, juce::Colour (0x80ffffff));
    addAndMakeVisible (tree);

    rebuildTree();

    data::PresetDataChangeBroadcaster::getInstance()->addListener (this);
    application::PreferencesDataChangeBroadcaster::getInstance()->addListener (this);
    setSize (250, 500);
}

PresetListComponent::~PresetListComponent()
{
    if (auto* broadcaster = data::PresetDataChangeBroadcaster::getExistingInstance())
        broadcaster->removeListener (this);
    if (auto* broadcaster = application::PreferencesDataChangeBroadcaster::getExistingInstance())
        broadcaster->removeListener (this);

    tree.setRootItem (nullptr);
    root.reset();
    tree.setLookAndFeel (nullptr);
}

void PresetListComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff111111)); }

void PresetListComponent::resized() { tree.setBounds (getLocalBounds()); }

void PresetListComponent::presetDataChanged() { rebuildTree(); }

void PresetListComponent::preferencesDataChanged() { rebuildTree(); }

int PresetListComponent::programRowsFor (int numOfProg)
{
    return numOfProg >= 1 && numOfProg <= x47263_data::numPresetPrograms ? numOfProg : x47263_data::numPresetPrograms;
}

void PresetListComponent::rebuildTree()
{
    // The tree lets go of the old items before they are deleted.
    tree.setRootItem (nullptr);
    root = std::make_unique<RootItem>();

    const int rowHeight = x47263_preferences::PreferencesData::getInstance()->getInt ("ProgramListHeight", 25);
    auto& presets = x47263_data::DataCenter::getInstance()->getPresetLibrary();

    for (int i = 0; i < presets.getNumPresets(); ++i)
    {
        auto preset = std::make_unique<PresetRootItem> (i, rowHeight);
        const int rows = programRowsFor (presets.getPreset (i).getInformation().NumOfProg);

        for (int j = 0; j < rows; ++j)
            preset->addSubItem (new PresetDataItem (i, j, rowHeight));

        root->addSubItem (preset.release());
    }

    tree.setRootItem (root.get());
}
