#include "ui/window/BackgroundThrottle.h"
#include "ui/platform/WindowRepaintRate.h"
#include "ui/window/TooltipWindowManager.h"

namespace x47263_ui
{
BackgroundThrottle::BackgroundThrottle()
{
    // The framework tells focus listeners whenever the active window changes, leaving the
    // program included.
    juce::Desktop::getInstance().addFocusChangeListener (this);
    globalFocusChanged (nullptr);
}

BackgroundThrottle::~BackgroundThrottle()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    TooltipWindowManager::getInstance()->deleteWindow();

    if (inFront == false)
        ui::setWindowRepaintRate (std::nullopt);
}

void BackgroundThrottle::globalFocusChanged (juce::Component*)
{
    const bool front = juce::Process::isForegroundProcess();

    if (inFront == front)
        return;

    inFront = front;
    auto* tooltips = TooltipWindowManager::getInstance();

    if (front)
        tooltips->createWindow();
    else
        tooltips->deleteWindow();

    ui::setWindowRepaintRate (front ? std::nullopt : std::optional<int> (backgroundRepaintRate));
}
} // namespace x47263_ui
