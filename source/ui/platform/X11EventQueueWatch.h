#pragma once

#include <juce_events/juce_events.h>

namespace ui
{
/** The framework reads X events only when its connection's socket has data. Any round trip on
    the message thread (a pointer query, a window's attributes) makes Xlib read the events that
    came in meanwhile into its own queue, and those then wait there until the next event
    arrives: a key pressed at that moment did nothing until the mouse moved. This watch hands
    such events to the framework. */
class X11EventQueueWatch : private juce::Timer
{
public:
    X11EventQueueWatch();
    ~X11EventQueueWatch() override;

private:
    void timerCallback() override;
};
} // namespace ui
