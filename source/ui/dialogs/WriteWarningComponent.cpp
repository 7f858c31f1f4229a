/*
 * Lays out two lines of text, a tick box and two buttons at fixed positions, and turns a click
 * into the dialog's result. OK gives 1 and Cancel gives 0, both through finish and ui::endDialog.
 * The tick box has no listener: its state is read only when OK is clicked, so Cancel leaves the
 * preference as it was.
 */
#include "ui/dialogs/WriteWarningComponent.h"
#include "foundation/CTRVResource.h"
#include "application/PreferencesData.h"
#include "ui/dialogs/ModalDialogWindow.h"
#include "ui/style/FontLibrary.h"

WriteWarningComponent::WriteWarningComponent()
{
    int y = 16;

    // The lines start at y 16 and 40; the second ends at 56, which leaves 16 pixels above the row
    // of buttons at 72.
    for (auto [label, key] : { std::pair { &line1, "WriteWarningDialogLine1" }, { &line2, "WriteWarningDialogLine2" } })
    {
        label->setLookAndFeel (&lookAndFeel);
        label->setText (localised (key), juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setFont (ui::FontLibrary::getInstance()->getFont ("DialogText"));
        label->setBounds (16, y, 424, 16);
        addAndMakeVisible (label);
        y += 24;
    }

    okButton.setButtonText (localised ("CommonOK"));
    cancelButton.setButtonText (localised ("CommonCancel"));
    // Wide enough for "キャンセル"; the toggle ends before them.
    okButton.setBounds (356, 72, 84, 24);
    // Gaps of 8 pixels: the tick box ends at 256, Cancel runs from 264 to 348 and OK from 356 to
    // 440, level with the right edge of the text.
    cancelButton.setBounds (264, 72, 84, 24);

    for (auto* button : { &okButton, &cancelButton })
    {
        button->setLookAndFeel (&lookAndFeel);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop
                                   | juce::Button::ConnectedOnBottom);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x49666666));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x69999999));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // No control is marked with setInitialFocus, so DialogKeys gives the default button the focus
    // as well as the Return key.
    ui::setDefaultButton (okButton);

    dontWarnToggle.setLookAndFeel (&lookAndFeel);
    dontWarnToggle.setButtonText (localised ("WriteWarningDialogDontConfirmNext"));
    dontWarnToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (0xff808080));
    dontWarnToggle.setToggleState (false, juce::dontSendNotification);
    dontWarnToggle.setBounds (16, 72, 240, 24);
    addAndMakeVisible (dontWarnToggle);

    setSize (455, 110);
}

WriteWarningComponent::~WriteWarningComponent()
{
    // A control that is given lookAndFeel in the constructor belongs in this list too, so that
    // none still refers to it during destruction.
    for (auto* c : std::initializer_list<juce::Component*> { &line1, &line2, &okButton, &cancelButton, &dontWarnToggle })
        c->setLookAndFeel (nullptr);
}

void WriteWarningComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
}

void WriteWarningComponent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The preference is the opposite of the tick box: ticked stores false, unticked stores
        // true. It is stored before finish ends the dialog.
        x47263_preferences::PreferencesData::getInstance()->setBool ("WarnBeforeWriting", ! dontWarnToggle.getToggleState());
        finish (1);
    }
    else if (button == &cancelButton)
    {
        finish (0);
    }
}

void WriteWarningComponent::finish (int result)
{
    ui::endDialog (*this, result);
}
