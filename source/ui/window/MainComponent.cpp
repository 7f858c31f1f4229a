#include "ui/window/MainComponent.h"
#include "ui/collection/MarkableView.h"
#include "ui/window/MainAppWindow.h"
#include "ui/dragdrop/FileDropRules.h"
#include "ui/programlist/ProgramListItemComponents.h"

MainComponent::MainComponent()
{
    header = std::make_unique<HeaderComponent>();
    addAndMakeVisible (*header);

    programPane = std::make_unique<ProgramPaneComponent>();
    addAndMakeVisible (*programPane);

    // What a name holds, in the header's status line while a name is edited.
    ProgramListItemComponentWrapper::showNameHint = [this] (const juce::String& text) {
        header->getConnectionStatus().showOutcome (text);
    };

    // The marking keys act on the table when the focus is elsewhere in this window.
    ui::setMainMarkableView (&programPane->getRightPane().getProgramList(), this);

    // The main window's fixed height less its 20-pixel menu bar.
    setSize (MainAppWindow::windowWidth, MainAppWindow::windowHeight - 20);
}

MainComponent::~MainComponent()
{
    ProgramListItemComponentWrapper::showNameHint = nullptr;
    ui::setMainMarkableView (nullptr, nullptr);
}

bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files) { return ui::FileDropRules::isInterested (files); }
void MainComponent::filesDropped (const juce::StringArray& files, int, int) { ui::FileDropRules::filesDropped (files); }

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80262626));
}

void MainComponent::resized()
{
    header->setBounds (0, 0, getWidth(), 85);
    programPane->setBounds (0, 85, getWidth(), getHeight() - 85);
}
