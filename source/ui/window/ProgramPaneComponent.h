#pragma once

#include "ui/window/CommandForwarding.h"
#include "ui/window/LeftPaneComponent.h"
#include "ui/window/RightPaneComponent.h"

/** The file browser on the left and the program list on the right, at a fixed split. */
class ProgramPaneComponent : public juce::Component,
                             public juce::DragAndDropContainer,
                             public ui::CommandForwarding,
                             public juce::FileDragAndDropTarget
{
public:
    ProgramPaneComponent();
    ~ProgramPaneComponent() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Widths of the two panes for a pane width: 29.9 % and 70.1 %, each rounded to even. */
    static std::pair<int, int> splitWidths (int width);

    LeftPaneComponent& getLeftPane() noexcept { return *leftPane; }
    RightPaneComponent& getRightPane() noexcept { return *rightPane; }

private:
    std::unique_ptr<LeftPaneComponent> leftPane;
    std::unique_ptr<RightPaneComponent> rightPane;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramPaneComponent)
};
