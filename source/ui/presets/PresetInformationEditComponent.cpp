/*
 * Builds a fixed form of text fields and two number boxes, and copies what was typed into one
 * information struct when the user accepts it. The constructor places every control at absolute
 * coordinates, so nothing is laid out again later. Until OK is clicked the values live only in the
 * controls; then they are read together, the confirmed flag is set and the dialog is ended. Cancel
 * ends it with the struct untouched, so wasConfirmed tells whether getInformation holds the user's
 * input.
 */
#include "ui/presets/PresetInformationEditComponent.h"
#include "ui/dialogs/ModalDialogWindow.h"
#include "ui/dialogs/DialogWindows.h"

PresetInformationEditComponent::PresetInformationEditComponent()
{
    const std::pair<const char*, juce::TextEditor*> rows[] = {
        { "data ID", &dataId }, { "display name", &name }, { "author", &author }, { "date", &date }, { "copyright", &copyright },
    };

    // Steps of 40 put the five text rows at 24, 64, 104, 144 and 184; the version and program rows
    // below carry on at 224 and 264.
    int y = 24;

    for (const auto& [text, editor] : rows)
    {
        auto* label = labels.add (new juce::Label ({}, text));
        label->setBounds (24, y, 120, 24);

        editor->setMultiLine (false);
        editor->setReturnKeyStartsNewLine (false);
        editor->setReadOnly (false);
        editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xff808080));
        // Darker than the panel, like the value boxes below, so the fields can be seen.
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff111111));
        editor->setBounds (152, y, 288, 24);
        y += 40;
    }

    labels.add (new juce::Label ({}, "version"))->setBounds (24, 224, 120, 24);
    // Up to the count box it introduces, so its "~" stands right before it in either typeface.
    auto* programRange = labels.add (new juce::Label ({}, "Program       1  ~"));
    programRange->setBounds (24, 264, 128, 24);
    programRange->setBorderSize ({ 1, 5, 1, 2 });

    for (auto* label : labels)
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
    }

    // The maximums are written as doubles so that both tuples have the same type, which a braced
    // list in a range-for needs. Each tuple is copied, but it holds a pointer, so the settings
    // reach the member sliders.
    for (auto [slider, maximum, top] : { std::tuple { &version, 1000.0, 224 }, { &numOfProg, 500.0, 264 } })
    {
        slider->setSliderStyle (juce::Slider::IncDecButtons);
        slider->setRange (1.0, maximum, 1.0);
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, true, 80, 20);
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff808080));
        slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff111111));
        slider->setValue (1.0, juce::dontSendNotification);
        slider->setBounds (152, top, 150, 24);
        slider->addListener (this);
    }

    okButton.setBounds (272, 320, 78, 24);
    cancelButton.setBounds (360, 320, 78, 24);
    okButton.addListener (this);
    ui::setDefaultButton (okButton);
    cancelButton.addListener (this);

    juce::Array<juce::Component*> children { &dataId, &name, &author, &date, &copyright, &version, &numOfProg, &okButton, &cancelButton };
    for (auto* label : labels)
        children.add (label);

    for (auto* child : children)
    {
        child->setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (child);
    }

    setSize (480, 380);
}

PresetInformationEditComponent::~PresetInformationEditComponent()
{
    // The look and feel is declared after the controls and labels, so it is destroyed before them;
    // they must let go of it here, while it still exists.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void PresetInformationEditComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
}

void PresetInformationEditComponent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        information.DataID = dataId.getText();
        information.Name = name.getText();
        information.Author = author.getText();
        information.Date = date.getText();
        information.Copyright = copyright.getText();
        // The slider moves in whole steps from 1, so the cast drops no fraction.
        information.Version = (int) version.getValue();
        information.NumOfProg = (int) numOfProg.getValue();
        // Set before the dialog ends, so that whatever reacts to the ending already sees the
        // answer.
        confirmed = true;
        finish (0);
    }
    else if (button == &cancelButton)
    {
        finish (1);
    }
}

void PresetInformationEditComponent::finish (int result)
{
    ui::endDialog (*this, result);
}
