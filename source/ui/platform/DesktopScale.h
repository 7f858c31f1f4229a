#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** How large the desktop asks programs to draw: GDK_SCALE (times GDK_DPI_SCALE when set), else
    the X resources' Xft.dpi over 96 (times GDK_DPI_SCALE); fractional factors kept, within 0.5
    to 4. Empty texts stand for unset variables, a dpi of 0 for an unset resource. */
double desktopScale (const juce::String& gdkScale, const juce::String& gdkDpiScale, double xftDpi);

/** Xft.dpi in the text of an X resource database; 0 when it is not there. */
double xftDpiIn (const juce::String& resources);

/** The desktop's scale for this display and environment. */
double currentDesktopScale();

/** The zoom steps View > Zoom In and Zoom Out go through, in percent; 100 is actual size. */
const juce::Array<int>& zoomSteps();

/** The next step from a zoom (direction +1 or -1), the same one at either end. */
int nextZoom (int percent, int direction);

/** Every window drawn at the desktop's scale times the zoom (in percent): sets the framework's
    global scale, which multiplies the scale the framework found for the display itself. */
void applyWindowScale (int zoomPercent);
} // namespace ui
