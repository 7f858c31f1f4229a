#include "ui/DialogWindows.h"
#include "application/CTRVResource.h"
#include "application/PreferencesData.h"
#include "ui/AlertDialogComponent.h"
#include "ui/ModalDialogState.h"
#include "ui/WriteWarningComponent.h"
#include "ZundraImages.h"

namespace ui
{
namespace
{
int runModalDialogTitled (juce::Component& content, const juce::String& title)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colours::white;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = juce::TopLevelWindow::getActiveTopLevelWindow();
    const auto result = options.runModal();
    repaintWindowsAfterDialog();
    return result;
}
} // namespace

void repaintWindowsAfterDialog()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        juce::TopLevelWindow::getTopLevelWindow (i)->repaint();
}

void endDialog (juce::Component& content, int result)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
    else
        content.exitModalState (result);
}

int runModalDialog (juce::Component& content, const juce::String& titleKey)
{
    return runModalDialogTitled (content, localised (titleKey));
}

void showAlert (const juce::String& title, const juce::String& message)
{
    ScopedModalDialog modal;

    if (modal.wasNested())
        return;

    AlertDialogComponent content (AlertDialogComponent::messageOnly, message);
    runModalDialogTitled (content, title);
}

bool confirmWrite()
{
    auto* preferences = x47263_preferences::PreferencesData::getInstance();

    if (! preferences->getBool ("WarnBeforeWriting", true))
        return true;

    ScopedModalDialog modal;

    if (modal.wasNested())
        return false;

    WriteWarningComponent content;
    return runModalDialog (content, "WriteWarningDialogTitle") != 0;
}
} // namespace ui
