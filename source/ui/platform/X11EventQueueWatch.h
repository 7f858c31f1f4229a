#pragma once

#include <juce_events/juce_events.h>

namespace ui
{
/** The framework reads X events only when its connection's socket has data. Any round trip on
    the message thread (a pointer query, a window's attributes) makes Xlib read the events that
    came in meanwhile into its own queue, and those then wait there until the next event
    arrives: a key pressed at that moment did nothing until the mouse moved. This watch hands
    such events to the framework. Xlib tells it whenever it queues an event, so it costs
    nothing while nothing happens. Make it once the first window is up: an extension Xlib
    meets later installs its own converter over the one that tells. */
class X11EventQueueWatch : private juce::AsyncUpdater
{
public:
    X11EventQueueWatch();
    ~X11EventQueueWatch() override;

    /** Whether the key press the framework is handling right now is one the X server made
        up because a key is held (its auto-repeat), not a press of its own. The framework
        passes every repeat on as a new press, so a held key, or one whose release never
        reached the server (xdotool key --window presses through XTEST and releases with
        XSendEvent once a dialog has taken the focus), runs a shortcut's command again and
        again. The server sends each repeat as a release and a press with the same time;
        synthetic events are never repeats. Only meaningful inside a key press's handling;
        false when no watch runs. */
    static bool isHandlingAutoRepeatedKeyPress();

private:
    void handleAsyncUpdate() override;
};
} // namespace ui
