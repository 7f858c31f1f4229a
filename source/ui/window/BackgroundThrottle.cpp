/*
 * Switches the program's background savings on and off as the active window changes. The
 * constructor and later focus notifications go through globalFocusChanged, which acts only when
 * the process has moved to the front or away from it, and the destructor undoes a background state
 * still in force. The sleeper list and the background flag belong to the file, not the object, so
 * components can register without a reference to it.
 */
#include "ui/window/BackgroundThrottle.h"
#include "ui/platform/WindowRepaintRate.h"
#include "ui/window/TooltipWindowManager.h"

namespace x47263_ui
{
namespace
{
juce::ListenerList<BackgroundThrottle::Sleeper>& sleepers()
{
    static juce::ListenerList<BackgroundThrottle::Sleeper> list;
    return list;
}

bool inBackground = false;
} // namespace

void BackgroundThrottle::addSleeper (Sleeper& sleeper)
{
    sleepers().add (&sleeper);

    if (inBackground)
        sleeper.programInFrontChanged (false);
}

void BackgroundThrottle::removeSleeper (Sleeper& sleeper) { sleepers().remove (&sleeper); }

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
    {
        ui::setWindowRepaintRate (std::nullopt);
        inBackground = false;
        sleepers().call ([] (Sleeper& s) { s.programInFrontChanged (true); });
    }
}

void BackgroundThrottle::globalFocusChanged (juce::Component*)
{
    const bool front = juce::Process::isForegroundProcess();

    // An empty inFront equals neither true nor false, so the constructor's call gets past this
    // test and sets the starting state.
    if (inFront == front)
        return;

    inFront = front;
    auto* tooltips = TooltipWindowManager::getInstance();

    if (front)
        tooltips->createWindow();
    else
        tooltips->deleteWindow();

    ui::setWindowRepaintRate (front ? std::nullopt : std::optional<int> (backgroundRepaintRate));
    inBackground = ! front;
    sleepers().call ([front] (Sleeper& s) { s.programInFrontChanged (front); });
}
} // namespace x47263_ui
