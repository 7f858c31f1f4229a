/*
 * Listens for keys on a window from construction to destruction and turns a close key into a press
 * of the window's close button.
 */
#include "ui/window/WindowKeys.h"

namespace ui
{
WindowCloseKeys::WindowCloseKeys (juce::DocumentWindow& w, bool escape) : window (w), escapeCloses (escape) { window.addKeyListener (this); }

WindowCloseKeys::~WindowCloseKeys() { window.removeKeyListener (this); }

bool WindowCloseKeys::isCloseKey (const juce::KeyPress& key, bool escapeCloses)
{
    // A key press made without a text character matches whatever character arrives, but the
    // modifiers must match exactly: Ctrl+Shift+W does not close.
    return (escapeCloses && key == juce::KeyPress (juce::KeyPress::escapeKey))
           || key == juce::KeyPress ('w', juce::ModifierKeys::commandModifier, 0);
}

bool WindowCloseKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! isCloseKey (key, escapeCloses))
        return false;

    // The window may delete itself; nothing of it is touched afterwards.
    window.closeButtonPressed();
    return true;
}
} // namespace ui
