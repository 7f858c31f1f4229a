#pragma once

#include "midi/MidiDeviceManager.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** A short line in the header that says whether the instrument is connected, being
    searched for, or not there; it follows the device manager. */
class ConnectionStatusComponent : public juce::Component,
                                  private midi::MidiDeviceManagerListener
{
public:
    using State = midi::MidiDeviceManager::ConnectionState;

    ConnectionStatusComponent();
    ~ConnectionStatusComponent() override;

    State getState() const noexcept { return state; }
    juce::String getText() const;

    void paint (juce::Graphics&) override;

private:
    void deviceScanStarted() override { update(); }
    void deviceScanCompleted() override { update(); }
    void connectionStateChanged() override { update(); }
    void update();

    State state = State::closed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionStatusComponent)
};
