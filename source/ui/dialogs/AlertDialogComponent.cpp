/*
 * Builds a message box whose height follows its text. The constructor breaks and measures the
 * message, names and shows the buttons its kind needs, and sets the size last, which makes
 * resized() place the buttons by the measured height. A button press reaches buttonClicked(),
 * which ends the dialog with a number for the caller.
 */
#include "ui/dialogs/AlertDialogComponent.h"
#include "foundation/CTRVResource.h"
#include "ui/dialogs/ModalDialogWindow.h"
#include "ui/style/FontLibrary.h"
#include "ui/style/LineBreaking.h"

namespace
{
constexpr int dialogWidth = 420;
constexpr int messageWidth = 384;
constexpr int minimumMessageHeight = 56;
} // namespace

// A kind other than the two with several buttons becomes messageOnly, so an unknown number, say 7,
// still gives a box that OK can close.
AlertDialogComponent::AlertDialogComponent (int dialogKind, const juce::String& text)
    : kind (dialogKind == okCancel || dialogKind == yesNoCancel ? dialogKind : messageOnly), message (text)
{
    messageEditor.setLookAndFeel (&lookAndFeel);
    messageEditor.setMultiLine (true, true);
    messageEditor.setReadOnly (true);
    messageEditor.setCaretVisible (false);
    messageEditor.setScrollbarsShown (false);
    messageEditor.setPopupMenuEnabled (false);
    messageEditor.setReturnKeyStartsNewLine (false);
    messageEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    messageEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    messageEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40ffffff));
    messageEditor.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    messageEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    messageEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    messageEditor.setFont (ui::FontLibrary::getInstance()->getFont ("AlertWindowMessage"));
    messageEditor.setBounds (16, 16, messageWidth, minimumMessageHeight);
    // The text goes in after the font and the width are set, as both decide where lines break and
    // so the height read below.
    ui::setTextBrokenIntoLines (messageEditor, message);
    addAndMakeVisible (messageEditor);

    textHeight = messageEditor.getTextHeight();

    // A long message grows the box; the editor shows all of it.
    messageEditor.setSize (messageWidth, juce::jmax (minimumMessageHeight, textHeight));

    for (auto* button : { &yesButton, &noButton, &cancelButton })
    {
        button->setLookAndFeel (&lookAndFeel);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop
                                   | juce::Button::ConnectedOnBottom);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (button == &noButton ? 0x49333333u : 0x49666666u));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x69999999));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->addListener (this);
        addChildComponent (button);
    }

    ui::setDefaultButton (yesButton);

    switch (kind)
    {
        case okCancel:
            yesButton.setButtonText (localised ("CommonOK"));
            cancelButton.setButtonText (localised ("CommonCancel"));
            yesButton.setVisible (true);
            cancelButton.setVisible (true);
            break;

        case yesNoCancel:
            yesButton.setButtonText (localised ("CommonYes"));
            noButton.setButtonText (localised ("CommonNo"));
            cancelButton.setButtonText (localised ("CommonCancel"));
            yesButton.setVisible (true);
            noButton.setVisible (true);
            cancelButton.setVisible (true);
            break;

        default:
            yesButton.setButtonText (localised ("CommonOK"));
            yesButton.setVisible (true);
            break;
    }

    // 81 is the 41 that resized() puts before the buttons, their own 24 and 16 below: a text 100
    // high has them at 141 to 165 in a box of 181. Kind and text height must be set by now, as
    // this call runs resized().
    setSize (dialogWidth, 81 + textHeight);
}

AlertDialogComponent::~AlertDialogComponent()
{
    // Lets go of the look and feel while it and the controls still exist.
    for (auto* c : std::initializer_list<juce::Component*> { &messageEditor, &yesButton, &noButton, &cancelButton })
        c->setLookAndFeel (nullptr);
}

// Changes only the wording: the kind decides which buttons are visible, so noText is seen only
// with yesNoCancel.
void AlertDialogComponent::setChoiceTexts (const juce::String& yesText, const juce::String& noText)
{
    yesButton.setButtonText (yesText);
    noButton.setButtonText (noText);
}

void AlertDialogComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
}

void AlertDialogComponent::resized()
{
    const int y = textHeight + 41;

    if (kind == yesNoCancel)
    {
        // Cancel stands apart from the two answers and ends at 400, in line with the message's
        // right edge (16 + 384).
        yesButton.setBounds (16, y, 88, 24);
        noButton.setBounds (120, y, 88, 24);
        cancelButton.setBounds (312, y, 88, 24);
    }
    else
    {
        // The main button takes the right-hand place; with messageOnly, Cancel gets bounds too but
        // stays hidden.
        yesButton.setBounds (312, y, 88, 24);
        cancelButton.setBounds (208, y, 88, 24);
    }
}

void AlertDialogComponent::buttonClicked (juce::Button* button)
{
    // OK is yesButton under another label, so it gives 1 as well.
    const int result = button == &yesButton ? 1 : (button == &noButton ? 2 : 0);

    ui::endDialog (*this, result);
}
