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

constexpr int keyPressEvent = 2, keyReleaseEvent = 3; // names the framework's header takes back

std::array<WireToEvent, numEventNumbers> converters {};
std::atomic<juce::AsyncUpdater*> watch { nullptr };

/** What the key events told as Xlib queued them, in the order they came: for each of the
    last presses, whether it was an auto-repeat. Xlib converts events with the display
    locked, and the question takes the same lock. */
struct KeyRepeatLog
{
    static constexpr unsigned long remembered = 64;

    unsigned long pressesQueued = 0;
    std::array<bool, remembered> repeated{};

    // The key event just before, if it was a release from the server.
    bool lastWasServerRelease = false;
    unsigned int releasedKeycode = 0;
    Time releaseTime = 0;

    void note (const XEvent& event)
    {
        if (event.type == keyReleaseEvent)
        {
            lastWasServerRelease = ! event.xkey.send_event;
            releasedKeycode = event.xkey.keycode;
            releaseTime = event.xkey.time;
        }
        else if (event.type == keyPressEvent)
        {
            // The server repeats a held key as a release and a press with the same time.
            repeated[pressesQueued++ % remembered] =
                ! event.xkey.send_event && lastWasServerRelease && releasedKeycode == event.xkey.keycode && releaseTime == event.xkey.time;
            lastWasServerRelease = false;
        }
    }
};

KeyRepeatLog keyRepeats;

Bool convertAndTell (::Display* display, XEvent* event, void* wire)
{
    const auto result = converters[(size_t) (*static_cast<const unsigned char*> (wire) & 0x7f)] (display, event, wire);

    if (result)
        keyRepeats.note (*event);

    if (auto* w = watch.load())
        w->triggerAsyncUpdate();

    return result;
}

Bool countKeyPress (::Display*, XEvent* event, XPointer count)
{
    if (event->type == keyPressEvent)
        ++*reinterpret_cast<unsigned long*> (count);

    return False;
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

bool X11EventQueueWatch::isHandlingAutoRepeatedKeyPress()
{
    auto* display = frameworkDisplay();

    if (display == nullptr || watch.load() == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;

    // The framework takes events from Xlib's queue in order, so the press it handles now is
    // the newest one no longer queued. Counting what is still queued may read more from the
    // server; those are counted as they are logged.
    unsigned long stillQueued = 0;
    XEvent unused;
    XCheckIfEvent (display, &unused, countKeyPress, reinterpret_cast<XPointer> (&stillQueued));

    if (keyRepeats.pressesQueued <= stillQueued)
        return false;

    const auto handled = keyRepeats.pressesQueued - 1 - stillQueued;

    if (keyRepeats.pressesQueued - handled > KeyRepeatLog::remembered)
        return false;

    return keyRepeats.repeated[handled % KeyRepeatLog::remembered];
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
