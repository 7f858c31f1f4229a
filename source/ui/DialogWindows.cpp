/*
 * Runs modal dialogs around content that the caller owns and hands their result back. The calls
 * block in runModalDialogTitled until the modal state ends, normally through endDialog, and the
 * other windows are then repainted. showAlert and confirmWrite hold a ScopedModalDialog for their
 * whole run and give up when it reports nesting.
 */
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
    // The content usually lives on the caller's stack, so the window must not delete it.
    options.content.setNonOwned (&content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colours::white;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = juce::TopLevelWindow::getActiveTopLevelWindow();

    // The framework sizes the window for its own title bar and border before it switches to
    // the native title bar, which needs neither: the window is sized again, or the content
    // would be stretched by their 28 pixels.
    const int width = content.getWidth(), height = content.getHeight();
    std::unique_ptr<juce::DialogWindow> window (options.create());
    window->setContentComponentSize (width, height);
    window->centreAroundComponent (options.componentToCentreAround, window->getWidth(), window->getHeight());

    const auto result = window->runModalLoop();
    // Deleted before the repaint, so the closed dialog is no longer among the windows gone
    // through.
    window.reset();
    repaintWindowsAfterDialog();
    return result;
}
} // namespace

void repaintWindowsAfterDialog()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        juce::TopLevelWindow::getTopLevelWindow (i)->repaint();
}

// The modal loop runs on the enclosing DialogWindow, so the result must be given to that window;
// content shown modally without one ends its own state.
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

// True means the write may go ahead. With the warning switched off that is the answer without a
// dialog; a nested call answers false, so nothing is written unasked.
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
