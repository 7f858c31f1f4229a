#pragma once

#include "midi/MidiDeviceManager.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** A short line in the header that says whether the instrument is connected, being
    searched for, or not there; it follows the device manager. */
class ConnectionStatusComponent : public juce::Component,
                                  private midi::MidiDeviceManagerListener,
                                  private juce::Timer
{
public:
    using State = midi::MidiDeviceManager::ConnectionState;

    ConnectionStatusComponent();
    ~ConnectionStatusComponent() override;

    State getState() const noexcept { return state; }
    juce::String getText() const;

    void paint (juce::Graphics&) override;

    /** What a transfer did ("14 programs written and read back."), shown in place of the
        connection for a few seconds; an empty text goes back to the connection at once. */
    void showOutcome (const juce::String& text);
    juce::String getOutcome() const { return outcome; }

    static constexpr int outcomeMilliseconds = 8000;

private:
    void deviceScanStarted() override { update(); }
    void deviceScanCompleted() override { update(); }
    void connectionStateChanged() override { update(); }
    void update();
    void timerCallback() override;

    juce::String outcome;

    State state = State::closed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionStatusComponent)
};
