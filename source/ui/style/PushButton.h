#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A momentary button: its listeners hear one click when it is pressed (toggle on) and one
    when it is released (toggle off), for playing a note while the button is held. */
class PushButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};
