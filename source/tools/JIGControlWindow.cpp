/*
 * Creates and deletes the inspection window and records in ShowJIGWindow whether it is open. The
 * close button only triggers the manager's async update, because the window cannot be deleted
 * while its own callback is running; handleAsyncUpdate then deletes it.
 */
#include "tools/JIGControlWindow.h"
#include "foundation/CTRVResource.h"
#include "application/PreferencesData.h"
#include "foundation/ApplicationFolders.h"
#include "midi/MidiDeviceManager.h"
#include "ZundraImages.h"

namespace x47263_ui
{
JIGControlWindow::JIGControlWindow()
    : juce::DocumentWindow (localised ("JIGControlWindowTitle"), juce::Colours::white, juce::DocumentWindow::closeButton, false)
{
    // On the desktop only once sized, so that no window manager ever sees it at another size.
    setUsingNativeTitleBar (true);
    // The window owns the component and, with true, takes its size.
    setContentOwned (new JIGControlComponent (*midi::MidiDeviceManager::getInstance(), application::ApplicationFolders::getInspectionDataFolder()), true);
    setResizable (false, false);
    centreWithSize (JIGControlComponent::width, JIGControlComponent::height);
    addToDesktop();
    setIcon (juce::ImageCache::getFromMemory (ZundraImages::app_icon_png, ZundraImages::app_icon_pngSize));
    setVisible (true);
}

void JIGControlWindow::closeButtonPressed()
{
    JIGControlWindowManager::getInstance()->triggerAsyncUpdate();
}

JIGControlWindowManager::~JIGControlWindowManager()
{
    // A pending update must not reach a destroyed manager. Since handleAsyncUpdate is not run
    // here, ShowJIGWindow stays true when the application quits with the window open.
    cancelPendingUpdate();
    window.reset();
}

void JIGControlWindowManager::openWindow()
{
    if (window != nullptr)
    {
        window->toFront (true);
        return;
    }

    window = std::make_unique<JIGControlWindow>();
    x47263_preferences::PreferencesData::getInstance()->setBool ("ShowJIGWindow", true);
}

void JIGControlWindowManager::handleAsyncUpdate()
{
    window.reset();
    x47263_preferences::PreferencesData::getInstance()->setBool ("ShowJIGWindow", false);
}
} // namespace x47263_ui
