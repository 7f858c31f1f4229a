#pragma once

#include "ui/filebrowser/CustomFileTreeComponent.h"
#include "ui/filebrowser/FileBrowserLookAndFeel.h"

/** The file browser pane: the user's folders, read in the background, with a refresh button. */
class LeftPaneComponent : public juce::Component,
                          public juce::Button::Listener
{
public:
    LeftPaneComponent();
    ~LeftPaneComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    CustomFileTreeComponent& getFileTree() noexcept { return *fileTree; }
    juce::ImageButton& getRefreshButton() noexcept { return *refreshButton; }

private:
    juce::TimeSliceThread scannerThread { "Preset Scanner Thread" };
    juce::WildcardFileFilter fileFilter { "*.zdrlib;*.zdrprog;*.zdrpreset", "*", "Zundra Data" };
    std::unique_ptr<juce::DirectoryContentsList> contents;
    x47263_ui::FileBrowserLookAndFeel treeLookAndFeel;
    std::unique_ptr<CustomFileTreeComponent> fileTree;
    std::unique_ptr<juce::ImageButton> refreshButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPaneComponent)
};
