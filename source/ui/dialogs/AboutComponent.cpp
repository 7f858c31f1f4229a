/*
 * Draws a fixed 600 by 400 picture with the program's version on top, and ends its dialog with 0
 * when the mouse is released over it.
 */
#include "ui/dialogs/AboutComponent.h"
#include "ZundraImages.h"
#include "foundation/CTRVResource.h"
#include "foundation/ApplicationInfo.h"
#include "ui/dialogs/DialogWindows.h"

AboutComponent::AboutComponent()
    : aboutImage (juce::ImageCache::getFromMemory (ZundraImages::about_png, ZundraImages::about_pngSize))
{
    versionLabel.setText (localised ("AboutVersionLabel") + application::applicationVersion, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centredRight);
    versionLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setEditable (false, false, false);
    // Lets a click on the text through to the box behind it, whose mouseUp() closes the dialog.
    versionLabel.setInterceptsMouseClicks (false, false);
    // Ends at 590 of 600 across and 392 of 400 down, so the right-aligned text keeps clear of the
    // corner.
    versionLabel.setBounds (344, 368, 246, 24);
    addAndMakeVisible (versionLabel);

    setSize (600, 400);
}

void AboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));
    g.drawImage (aboutImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void AboutComponent::mouseUp (const juce::MouseEvent&)
{
    ui::endDialog (*this, 0);
}
