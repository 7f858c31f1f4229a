#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** An image button with its text drawn over the image; the text sinks as the mouse goes
    over the button and presses it. */
class ImageTextButton : public juce::ImageButton
{
public:
    ImageTextButton();

    void setTextFont (const juce::Font& font) { textFont = font; }
    void setTextColour (juce::Colour colour) { textColour = colour; }
    const juce::Font& getTextFont() const noexcept { return textFont; }
    juce::Colour getTextColour() const noexcept { return textColour; }

    /** The top of the text area: -3 normally, -2 under the mouse, 0 while pressed. */
    static int textTop (bool highlighted, bool down) { return down ? 0 : (highlighted ? -2 : -3); }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Return clicks the focused button once per press: the repeats of a held key do not,
        as its commands (the header's transfers) are not meant to repeat. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::Font textFont;
    juce::Colour textColour { 0xffffffff };
};
} // namespace ui
