/*
 * Defines the component that fills the main window, stacking two children it owns and passing
 * dropped files on to the shared drop rules. The constructor creates both children before it sets
 * a size, since resized() dereferences them, and the getters rely on them existing for the
 * component's whole life.
 */
#pragma once

#include "ui/window/CommandForwarding.h"
#include "ui/window/HeaderComponent.h"
#include "ui/window/ProgramPaneComponent.h"

/** The main window's content: the header above the program pane. */
class MainComponent : public juce::Component,
                      public juce::DragAndDropContainer,
                      public ui::CommandForwarding,
                      public juce::FileDragAndDropTarget
{
public:
    MainComponent();
    ~MainComponent() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    HeaderComponent& getHeader() noexcept { return *header; }
    ProgramPaneComponent& getProgramPane() noexcept { return *programPane; }

private:
    std::unique_ptr<HeaderComponent> header;
    std::unique_ptr<ProgramPaneComponent> programPane;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
