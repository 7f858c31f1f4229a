#pragma once

#include "data/ProgramData.h"
#include "midi/CTRVMidi.h"
#include "midi/InstrumentMessages.h"
#include "midi/MidiMessageQueue.h"
#include <initializer_list>

namespace x47263_midi
{
enum MidiCommunicationError : int32_t
{
    MidiCommunicationNoError = 0,
    MidiCommunicationCanceled = 1,
    MidiCommunicationErrorFailedToOpenDialog = 2,
    MidiCommunicationErrorTimeout = 3,
    MidiCommunicationErrorTargetDevice = 4,
    MidiCommunicationErrorReceiveNakOnReceive = 5,
    MidiCommunicationErrorReceiveNakOnWrite = 6,
    MidiCommunicationErrorReceiveWriteError = 7,
    MidiCommunicationErrorMessageBroken = 8
};

using ProgramBytes = std::array<uint8_t, programDataSize>;
using GlobalBytes = std::array<uint8_t, globalDataSize>;

/** One request-and-reply exchange with the instrument, run on the calling thread. Every
    SysEx message that arrives while the task exists is queued for it. */
class MidiCommunicationTask : public CTRVMidiListener
{
public:
    /** Talks through the device manager's port, with its family code. */
    MidiCommunicationTask();
    MidiCommunicationTask (CTRVMidi* port, int familyCode);
    ~MidiCommunicationTask() override;

    void sysExReceived (CTRVMidi*, const CTRVMidiMessage& message) override;

    /** The first queued message of an accepted type, waiting up to timeoutMilliseconds for
        one; unrecognised when none came. Messages of other types are dropped. The wait
        sleeps until a message is queued. */
    AnalyzedInformation waitForMessage (std::initializer_list<int32_t> acceptedTypes, int timeoutMilliseconds);

protected:
    void sendMessage (const Bytes& message);

    CTRVMidi* port = nullptr;
    int familyCode = -1;
    midi::MidiMessageQueue receivedMessages;
};

class DeviceInquiry : public MidiCommunicationTask
{
public:
    using MidiCommunicationTask::MidiCommunicationTask;
    MidiCommunicationError execute();
    int getChannel() const noexcept { return channel; }

private:
    int channel = 0;
};

class ProgramDataReceiver : public MidiCommunicationTask
{
public:
    explicit ProgramDataReceiver (int channel);
    ProgramDataReceiver (int channel, CTRVMidi* port, int familyCode);
    MidiCommunicationError execute (int programNumber);

    /** The 80 program bytes received last (the initial program before that). */
    const ProgramBytes& getProgramData() const noexcept { return program; }

private:
    int channel;
    ProgramBytes program = x47263_data::getInitialProgram();
};

class ProgramDataTransmitter : public MidiCommunicationTask
{
public:
    explicit ProgramDataTransmitter (int channel);
    ProgramDataTransmitter (int channel, CTRVMidi* port, int familyCode);
    MidiCommunicationError execute (int programNumber, const ProgramBytes& program);

private:
    int channel;
};

class CurrentProgramTransmitter : public MidiCommunicationTask
{
public:
    explicit CurrentProgramTransmitter (int channel);
    CurrentProgramTransmitter (int channel, CTRVMidi* port, int familyCode);
    MidiCommunicationError execute (const ProgramBytes& program);

private:
    int channel;
};

class GlobalDataReceiver : public MidiCommunicationTask
{
public:
    explicit GlobalDataReceiver (int channel);
    GlobalDataReceiver (int channel, CTRVMidi* port, int familyCode);
    MidiCommunicationError execute();

    /** The 48 global bytes; empty until a dump was received. */
    const juce::MemoryBlock& getGlobalData() const noexcept { return globalData; }

private:
    int channel;
    juce::MemoryBlock globalData;
};

class GlobalDataTransmitter : public MidiCommunicationTask
{
public:
    explicit GlobalDataTransmitter (int channel);
    GlobalDataTransmitter (int channel, CTRVMidi* port, int familyCode);
    MidiCommunicationError execute (const GlobalBytes& globalData);

private:
    int channel;
};

/** Sends the inspection parameters as control changes; never waits. */
class JIGParametersTransmitter : public MidiCommunicationTask
{
public:
    using MidiCommunicationTask::MidiCommunicationTask;

    /** The k-th value goes with the k-th controller; a shorter row sends 0 for the rest.
        Stops at the first message the port fails to send. */
    void execute (const std::vector<int>& values);

private:
    std::vector<int> controllers { jigControllerNumbers().begin(), jigControllerNumbers().end() };
};

/** Sends one note on or off on channel 0; never waits. */
class NoteTransmitter : public MidiCommunicationTask
{
public:
    using MidiCommunicationTask::MidiCommunicationTask;
    void execute (bool on, int noteNumber);

private:
    int channel = 0;
};
} // namespace x47263_midi
