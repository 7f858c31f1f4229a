#include "ui/style/ImageTextButton.h"
#include "ui/platform/X11EventQueueWatch.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
ImageTextButton::ImageTextButton() : textFont (FontLibrary::getInstance()->getFont ("ImageTextButton")) {}

bool ImageTextButton::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey) && X11EventQueueWatch::isHandlingAutoRepeatedKeyPress())
        return true;

    return juce::ImageButton::keyPressed (key);
}

void ImageTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::ImageButton::paintButton (g, highlighted, down);

    // Centre a box of the font's whole-pixel height, so every state moves the text by exactly
    // its offset (centring in the full height lands on half pixels, which round unevenly).
    const int textHeight = juce::roundToInt (textFont.getHeight());
    const int y = textTop (highlighted, down) + (getHeight() - textHeight) / 2;

    g.setFont (textFont);
    g.setColour (textColour);
    g.drawText (getButtonText(), juce::Rectangle<int> (0, y, getWidth(), textHeight), juce::Justification::centred, true);
}
} // namespace ui
