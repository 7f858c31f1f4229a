/*
 * Requests the quit, then writes one byte into a fresh pipe whose read end the event loop watches,
 * so that it wakes.
 */
#include "ui/platform/MainLoopWake.h"

#include <fcntl.h>
#include <juce_events/juce_events.h>
#include <unistd.h>

namespace ui
{
void quitMessageLoop()
{
    juce::JUCEApplicationBase::quit();

    int ends[2];

    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return;

    // Runs once: it closes the read end itself.
    juce::LinuxEventLoop::registerFdCallback (ends[0], [] (int fd) {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        ::close (fd);
    });

    const char wake = 'q';
    [[maybe_unused]] const auto written = ::write (ends[1], &wake, 1);
    ::close (ends[1]);
}
} // namespace ui
