/*
 * Shows a debug window, at most one at a time, owned by a manager that also destroys it when it is
 * closed.
 */
#include "tools/DebugWindow.h"

namespace x47263_debug
{
DebugWindow::DebugWindow() : juce::DocumentWindow ("Debug Window", juce::Colours::white, juce::DocumentWindow::closeButton, true)
{
    setContentOwned (new DebugMainComponent(), true);
    setUsingNativeTitleBar (false);
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void DebugWindow::closeButtonPressed()
{
    // Deferred, because destroying the window here would delete it inside its own callback.
    DebugWindowManager::getInstance()->triggerAsyncUpdate();
}

DebugWindowManager::~DebugWindowManager()
{
    cancelPendingUpdate();
    window.reset();
}

void DebugWindowManager::openWindow()
{
    if (window == nullptr)
        window = std::make_unique<DebugWindow>();
}

void DebugWindowManager::handleAsyncUpdate()
{
    window.reset();
}
} // namespace x47263_debug
