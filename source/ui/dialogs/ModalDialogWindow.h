#pragma once

#include "ui/style/DefaultButton.h"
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

/** Marks the control that has the keyboard focus when its dialog opens (otherwise the default
    button, otherwise the first control). */
void setInitialFocus (juce::Component&);

/** The keys of a dialog as on any desktop, for a window that shows a content component: every
    control shows a ring when it has the focus and Tab moves through them, Space presses the
    focused button, Return presses the default button unless the focus is on another push
    button, and text fields pass Escape and Return on to the window. Lives as long as the window. */
class DialogKeys : private juce::KeyListener
{
public:
    DialogKeys (juce::Component& window, juce::Component& content);
    ~DialogKeys() override;

    /** Gives the focus to the control that should have it when the dialog opens. */
    void focusFirstControl();

    /** Escape for a window that is no dialog window of the framework; true when it used it. */
    std::function<bool()> onEscape;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    juce::Button* defaultButton() const;

    juce::Component& window;
    juce::Component& content;
    std::vector<juce::Component::SafePointer<juce::Component>> listenedTo;
};

/** Ends the modal dialog window that shows a content component, with a result. */
void endDialog (juce::Component& content, int result);
} // namespace ui
