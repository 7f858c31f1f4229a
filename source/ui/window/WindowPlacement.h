#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Keeps a top-level window's place between runs and on the screen.

    A window manager that frames windows puts the frame's corner where a new window asks to
    be, and the content below and right of it. So the position kept between runs is the
    frame's corner (the content's corner where there is no frame): given back before the
    window is shown, it brings the window to the same place. The window calls windowChanged
    from moved and resized. */
class WindowPlacement
{
public:
    /** True when it moved the window onto the screen. */
    bool windowChanged (juce::Component& window);

    /** The content's size at the frame's corner: what is stored for the next run. */
    juce::Rectangle<int> getPlacementToStore() const noexcept;

    /** Where a window with a stored placement goes: moved, if need be, fully onto the display
        nearest to it (the display's area less what panels take). */
    static juce::Rectangle<int> onScreen (juce::Rectangle<int> placement);

    /** The content bounds that put a framed window fully inside an area; the same bounds
        when it is inside already. */
    static juce::Rectangle<int> insideArea (juce::Rectangle<int> content, juce::BorderSize<int> frame, juce::Rectangle<int> area);

private:
    juce::Rectangle<int> content;
    juce::BorderSize<int> frame;
    bool framed = false;
};
} // namespace ui
