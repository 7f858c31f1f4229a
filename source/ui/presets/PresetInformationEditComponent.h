#pragma once

#include "data/PresetData.h"
#include "ui/style/DefaultLookAndFeel.h"

/** Where the user fills in a preset's information before the library is saved as a preset. */
class PresetInformationEditComponent : public juce::Component,
                                       public juce::Slider::Listener,
                                       public juce::Button::Listener
{
public:
    PresetInformationEditComponent();
    ~PresetInformationEditComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void sliderValueChanged (juce::Slider*) override {}
    void buttonClicked (juce::Button*) override;

    const x47263_data::PresetInformation& getInformation() const noexcept { return information; }

    /** True only after OK: closing the window any other way is a cancel, even though the
        window then ends with the same result as OK. */
    bool wasConfirmed() const noexcept { return confirmed; }

    juce::TextEditor dataId, name, author, date, copyright;
    juce::Slider version, numOfProg;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };

private:
    void finish (int result);

    x47263_data::PresetInformation information;
    juce::OwnedArray<juce::Label> labels;
    x47263_ui::DefaultLookAndFeel lookAndFeel;
    bool confirmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetInformationEditComponent)
};
