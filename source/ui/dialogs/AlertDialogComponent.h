#pragma once

#include "ui/style/DefaultLookAndFeel.h"

/** A message with one to three buttons; the button pressed ends the dialog with its result
    (yes 1, no 2, cancel 0). */
class AlertDialogComponent : public juce::Component,
                             public juce::Button::Listener
{
public:
    enum Kind
    {
        messageOnly = 0, ///< OK
        okCancel = 1,    ///< OK and Cancel
        yesNoCancel = 2  ///< Yes, No and Cancel
    };

    AlertDialogComponent (int kind, const juce::String& message);
    ~AlertDialogComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Names the Yes and No buttons after the two actions a question offers. */
    void setChoiceTexts (const juce::String& yesText, const juce::String& noText);

    /** Height of the message as laid out in the dialog. */
    int getTextHeight() const noexcept { return textHeight; }

private:
    int kind;
    juce::String message;
    x47263_ui::DefaultLookAndFeel lookAndFeel;
    juce::TextEditor messageEditor { "message" };
    juce::TextButton yesButton { "yes" }, noButton { "no" }, cancelButton { "cancel" };
    int textHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertDialogComponent)
};
