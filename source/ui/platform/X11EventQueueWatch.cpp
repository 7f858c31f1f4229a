// The framework's own display connection and its event loop's callback for it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/platform/X11EventQueueWatch.h"
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// Xlib's hook for turning an event from the wire into an XEvent as it is queued (declared in
// Xlibint.h, which does not mix with the framework's headers; the wire event stays opaque).
using WireToEvent = Bool (*) (::Display*, XEvent*, void*);
extern "C" WireToEvent XESetWireToEvent (::Display*, int eventNumber, WireToEvent);

namespace ui
{
namespace
{
constexpr int firstEventNumber = 2; // KeyPress; 0 and 1 are errors and replies
constexpr int numEventNumbers = 128;

std::array<WireToEvent, numEventNumbers> converters {};
std::atomic<juce::AsyncUpdater*> watch { nullptr };

Bool convertAndTell (::Display* display, XEvent* event, void* wire)
{
    const auto result = converters[(size_t) (*static_cast<const unsigned char*> (wire) & 0x7f)] (display, event, wire);

    if (auto* w = watch.load())
        w->triggerAsyncUpdate();

    return result;
}

::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

X11EventQueueWatch::X11EventQueueWatch()
{
    auto* display = frameworkDisplay();

    if (display == nullptr)
        return;

    watch = this;

    for (int number = firstEventNumber; number < numEventNumbers; ++number)
        converters[(size_t) number] = XESetWireToEvent (display, number, convertAndTell);

    // Whatever was queued before.
    triggerAsyncUpdate();
}

X11EventQueueWatch::~X11EventQueueWatch()
{
    if (watch != static_cast<juce::AsyncUpdater*> (this))
        return;

    if (auto* display = frameworkDisplay())
    {
        for (int number = firstEventNumber; number < numEventNumbers; ++number)
        {
            // An extension that set its own converter since keeps it.
            if (const auto current = XESetWireToEvent (display, number, converters[(size_t) number]); current != convertAndTell)
                XESetWireToEvent (display, number, current);
        }
    }

    watch = nullptr;
    cancelPendingUpdate();
}

void X11EventQueueWatch::handleAsyncUpdate()
{
    auto* display = frameworkDisplay();

    if (display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    int connection = -1;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        if (x11->xPending (display) <= 0)
            return;

        connection = x11->xConnectionNumber (display);
    }

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
}
} // namespace ui
