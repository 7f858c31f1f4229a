/*
 * Declares a dialog content that stores no answer of its own: the outcome leaves as the modal
 * result, and the "do not ask again" choice goes to the preferences.
 */
#pragma once

#include "ui/style/DefaultLookAndFeel.h"

/** The confirmation before writing to the instrument, with a choice not to ask again. */
class WriteWarningComponent : public juce::Component,
                              public juce::Button::Listener
{
public:
    WriteWarningComponent();
    ~WriteWarningComponent() override;

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    juce::ToggleButton& getDontWarnToggle() noexcept { return dontWarnToggle; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void finish (int result);

    /* Declared before the controls that use it, so it is destroyed after them. */
    x47263_ui::DefaultLookAndFeel lookAndFeel;
    juce::Label line1, line2;
    juce::TextButton okButton { "OkButton" }, cancelButton { "CancelButton" };
    juce::ToggleButton dontWarnToggle { "DontWarning" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteWarningComponent)
};
