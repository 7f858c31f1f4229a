#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Tells the window manager that a window on the desktop keeps its present size: no resizing,
    no maximising. Does nothing for a window that is not on the desktop. */
void keepWindowSizeFixed (juce::Component& window);

/** The framework writes those hints for a window that is not resizable, but drops them again
    whenever it places the window, the last time just before it first draws it. A window that
    calls windowPainted from its paintOverChildren gets them back once it has been drawn. */
class FixedWindowSize
{
public:
    void windowPainted (juce::Component& window);

private:
    bool applied = false;
};
} // namespace ui
