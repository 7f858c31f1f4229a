#pragma once

#include "foundation/ApplicationFolders.h"
#include "midi/MidiDeviceManager.h"
#include "ui/style/PushButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The inspection window's content, for checking an instrument on the bench: the operator
    steps through inspection numbers 0 to 47, and each number sends its row of controller
    values, shows its description and two pictures; six buttons sound test notes while held,
    and Reconnect searches for the instrument again. */
class JIGControlComponent : public juce::Component,
                            public midi::MidiDeviceManagerListener,
                            public juce::AsyncUpdater,
                            public juce::Button::Listener,
                            public juce::Slider::Listener
{
public:
    static constexpr int width = 950;
    static constexpr int height = 610;

    /** Reads the data files from the folder once, then sends the row of number 0. */
    JIGControlComponent (midi::MidiDeviceManager& deviceManager, const juce::File& dataFolder);
    ~JIGControlComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    void deviceScanCompleted() override;
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    struct Note
    {
        const char* name;
        int number;
    };

    /** The note buttons from top to bottom. */
    static constexpr std::array<Note, 6> notes { { { "C2", 36 }, { "C3", 48 }, { "C4", 60 }, { "C5", 72 }, { "C6", 84 }, { "G2", 43 } } };

    static const juce::Rectangle<int> picture1Area;
    static const juce::Rectangle<int> picture2Area;

    /** 1 connected, 0 not found, -1 searching. */
    double getConnectionValue() const noexcept { return connection; }
    int getInspectionNumber() const { return (int) numberSlider.getValue(); }
    const juce::Image& getPicture (int index) const noexcept { return index == 0 ? picture1 : picture2; }

private:
    /** The slider's buttons wear the fill colour; they are made again when the look changes. */
    struct NumberSlider : juce::Slider
    {
        void lookAndFeelChanged() override;
        void colourButtons();
    };

    void showNumber (int number);
    void sendRow (int number);
    void setConnection (double value, bool notesEnabled);

    midi::MidiDeviceManager& devices;
    const juce::File folder;
    double connection = 1.0;
    bool searchStartedHere = false;
    juce::StringArray descriptions;
    std::vector<std::vector<int>> rows;
    juce::Image picture1, picture2;

    juce::TextButton reconnectButton;
    juce::ProgressBar connectionBar { connection };
    juce::TextButton resetButton;
    NumberSlider numberSlider;
    juce::OwnedArray<PushButton> noteButtons;
    juce::TextEditor descriptionBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JIGControlComponent)
};
