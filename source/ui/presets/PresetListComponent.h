#pragma once

#include "application/PreferencesDataChangeBroadcaster.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "ui/style/DefaultLookAndFeel.h"

/** The content of the preset window: the data centre's presets as a tree, each preset with its
    programs under it. Rebuilt from scratch whenever the presets or the preferences change. */
class PresetListComponent : public juce::Component,
                            public data::PresetDataChangeBroadcasterObserver,
                            public juce::DragAndDropContainer,
                            public application::PreferencesDataChangeBroadcasterObserver
{
public:
    PresetListComponent();
    ~PresetListComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void presetDataChanged() override;
    void preferencesDataChanged() override;

    /** Builds every item again from the preset list: all presets closed, nothing selected. */
    void rebuildTree();

    juce::TreeView& getTree() noexcept { return tree; }

    /** The hidden root of the tree. */
    class RootItem : public juce::TreeViewItem
    {
    public:
        bool mightContainSubItems() override { return true; }
        int getItemHeight() const override { return 20; }
    };

    /** How many program rows a preset shows for its NumOfProg: all 500 when it is out of range. */
    static int programRowsFor (int numOfProg);

private:
    x47263_ui::DefaultLookAndFeel lookAndFeel;
    std::unique_ptr<RootItem> root;
    juce::TreeView tree { "Preset List" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListComponent)
};
