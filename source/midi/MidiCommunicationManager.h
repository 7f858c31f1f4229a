#pragma once

#include "foundation/Singleton.h"
#include "midi/AsyncCurrentProgramTransmitter.h"
#include "midi/MidiCommunicationProcesses.h"

namespace x47263_midi
{
/** Runs the dialog-driven processes and owns the background transmitter of the current
    program, which it stops before each of them. */
class MidiCommunicationManager : public Singleton<MidiCommunicationManager>,
                                 public juce::DeletedAtShutdown
{
public:
    /** The device manager outlives it. */
    explicit MidiCommunicationManager (midi::MidiDeviceManager& devicesToUse);
    ~MidiCommunicationManager() override = default;

    /** Where the processes talk now; message thread. */
    Connection connection() const { return Connection::of (devices); }

    /** Message thread. Runs the process behind the modal progress dialog and returns once
        it has closed: 0 when the process succeeded, 1 when it failed, was cancelled or the
        ports did not open (the dialog has shown why). Nothing runs while another modal
        dialog is open, or while a background transmission would not end; both give 1. */
    int runProcess (midi::MidiCommunicationProcess& process);

    /** Commands set this around runProcess, so that selections made meanwhile are not sent. */
    void setCurrentProgramTransmissionSuspended (bool shouldBeSuspended) noexcept { transmitter.setSuspended (shouldBeSuspended); }
    bool isCurrentProgramTransmissionSuspended() const noexcept { return transmitter.isSuspended(); }

    AsyncCurrentProgramTransmitter& getTransmitter() noexcept { return transmitter; }

private:
    midi::MidiDeviceManager& devices;
    AsyncCurrentProgramTransmitter transmitter;

    JUCE_DECLARE_NON_COPYABLE (MidiCommunicationManager)
};

/** Suspends the current-program transmission for the lifetime of the object. */
class ScopedTransmissionSuspension
{
public:
    ScopedTransmissionSuspension() { MidiCommunicationManager::getInstance()->setCurrentProgramTransmissionSuspended (true); }
    ~ScopedTransmissionSuspension() { MidiCommunicationManager::getInstance()->setCurrentProgramTransmissionSuspended (false); }

    JUCE_DECLARE_NON_COPYABLE (ScopedTransmissionSuspension)
};
} // namespace x47263_midi
