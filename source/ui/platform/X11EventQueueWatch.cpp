// The framework's own display connection and its event loop's callback for it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/platform/X11EventQueueWatch.h"
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
X11EventQueueWatch::X11EventQueueWatch()
{
    // Short enough that a key press is not noticeably late, long enough to cost nothing.
    startTimer (20);
}

X11EventQueueWatch::~X11EventQueueWatch() { stopTimer(); }

void X11EventQueueWatch::timerCallback()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

    if (system == nullptr || system->getDisplay() == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = system->getDisplay();
    int connection = -1;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Flushes, then reads what the socket has without blocking: events the socket still
        // holds are handed over here too, since reading them leaves it quiet.
        if (x11->xPending (display) <= 0)
            return;

        connection = x11->xConnectionNumber (display);
    }

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
}
} // namespace ui
