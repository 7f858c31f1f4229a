#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Runs the message loop until a condition holds or the program is asked to quit. Between
    messages the thread sleeps until the next one arrives; the framework's own modal loops
    instead look every millisecond. */
void runMessageLoopUntil (const std::function<bool()>& done);

/** Makes a component modal and runs the message loop until it leaves the modal state;
    returns its result. The keyboard focus goes back where it was. */
int runModalLoop (juce::Component& component);
} // namespace ui
