#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Escape and Ctrl+W close a window that is not a dialog, as its close button does, wherever
    the focus is inside it (a control that uses Escape itself, such as a field that clears its
    search, keeps it). A member of the window. */
class WindowCloseKeys : private juce::KeyListener
{
public:
    explicit WindowCloseKeys (juce::DocumentWindow& window, bool escapeCloses = true);
    ~WindowCloseKeys() override;

    static bool isCloseKey (const juce::KeyPress&, bool escapeCloses);

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    juce::DocumentWindow& window;
    const bool escapeCloses;
};
} // namespace ui
