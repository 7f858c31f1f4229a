#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Shows a content component in a modal dialog window (white, closable with Escape, which
    ends with 0, not resizable) titled with the text of a key, and returns its result. The
    caller brackets it with the modal dialog state. */
int runModalDialog (juce::Component& content, const juce::String& titleKey);

/** The same with a title text of its own. */
int runModalDialogTitled (juce::Component& content, const juce::String& title);

/** Draws every top-level window again; called when a modal dialog window has gone. On X11
    the repaint of the windows it covered can otherwise wait for the next input event,
    leaving the dialog's image on screen. */
void repaintWindowsAfterDialog();

/** Ends the modal dialog window that shows a content component, with a result. */
void endDialog (juce::Component& content, int result);
} // namespace ui
