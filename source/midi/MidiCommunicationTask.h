#pragma once

#include "data/ProgramData.h"
#include "midi/CTRVMidi.h"
#include "midi/InstrumentMessages.h"
#include "midi/MidiMessageQueue.h"
#include <atomic>
#include <functional>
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
    MidiCommunicationErrorMessageBroken = 8,
    MidiCommunicationErrorPortLost = 9, ///< the instrument's ports went away during the exchange
    MidiCommunicationErrorVerifyFailed = 10, ///< a written program did not read back as it was sent
    MidiCommunicationErrorBackupNotKept = 11 ///< what a write would replace could not be kept, so nothing was written
};

using GlobalBytes = std::array<uint8_t, globalDataSize>;

/** One request-and-reply exchange with the instrument, run on the calling thread. Every
    SysEx message that arrives while the task exists is queued for it.

    An exchange accepts only the reply that answers its own request (type, channel and
    program number), so duplicates from a MIDI thru loop and left-overs of earlier
    exchanges are never taken for it. A request whose reply does not come is sent again
    (a lost message is not a failure); requests and writes are safe to repeat. */
class MidiCommunicationTask
{
public:
    /** Talks through the device manager's port, with its family code. */
    MidiCommunicationTask();
    MidiCommunicationTask (CTRVMidi* port, int familyCode);
    virtual ~MidiCommunicationTask();

    /** When the flag becomes true, a waiting exchange ends at once with
        MidiCommunicationCanceled. Not owned; may be null. */
    void setAbortFlag (const std::atomic<bool>* flag) noexcept { abortFlag = flag; }

    /** How often an exchange sends its request, and how long it waits for each reply
        before sending again; the last attempt waits for the rest of the exchange's time-out. */
    static constexpr int attemptsPerExchange = 3;
    static constexpr int attemptTimeoutMilliseconds = 1000;

protected:
    using ReplyTest = std::function<bool (const AnalyzedInformation&)>;

    struct Reply
    {
        enum Outcome
        {
            answered,
            timedOut,
            portLost,
            aborted
        };

        Outcome outcome = timedOut;
        AnalyzedInformation information;
    };

    /** Drops what earlier exchanges left in the queue, sends the request and waits up to
        timeoutMilliseconds in all for a message that isReply accepts, sending the request
        again after each attempt's time-out. Replies that carry no program number (the
        acknowledgements) cannot tell which copy of a repeated request they answer, so
        after a repeated request the exchange also takes in the late copies before it returns. */
    Reply exchange (const Bytes& request, const ReplyTest& isReply, int timeoutMilliseconds, bool replyIsUnnumbered);

    /** The error code of an exchange that got no accepted reply. */
    static MidiCommunicationError failureOf (const Reply& reply);

    /** Types that answer a request on the given channel. */
    static ReplyTest replyOfType (std::initializer_list<int32_t> types, int channel);

    /** Requests a dump and waits for it on the channel: isDump tells the dump that answers
        this request. The instrument may refuse instead (a broken-message or load-error reply),
        which ends the exchange with its error. dump is set only when the dump came. */
    MidiCommunicationError receiveDump (const Bytes& request, int channel, const ReplyTest& isDump, juce::MemoryBlock& dump);

    /** Sends data and waits for the instrument to acknowledge it on the channel. */
    MidiCommunicationError writeData (const Bytes& message, int channel, int timeoutMilliseconds);

    CTRVMidi* port = nullptr;
    int familyCode = -1;
    midi::MidiMessageQueue receivedMessages;

private:
    enum class Wait
    {
        message,
        timedOut,
        portLost,
        aborted
    };

    /** Waits until deadline (millisecond counter) for the next queued message. */
    Wait nextMessage (juce::uint32 deadline, CTRVMidiMessage& message);

    const std::atomic<bool>* abortFlag = nullptr;

    /** What the port calls with each SysEx message: a member rather than the task itself, so
        that the MIDI thread never calls into an object whose construction or destruction
        (of a derived task) is under way. */
    struct Inbox : public CTRVMidiListener
    {
        explicit Inbox (midi::MidiMessageQueue& q) : queue (q) {}
        void sysExReceived (CTRVMidi*, const CTRVMidiMessage& message) override { queue.push (message); }
        midi::MidiMessageQueue& queue;
    };

    Inbox inbox { receivedMessages };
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
    const x47263_data::ProgramBinary& getProgramData() const noexcept { return program; }

private:
    int channel;
    x47263_data::ProgramBinary program = x47263_data::getInitialProgram();
};

class ProgramDataTransmitter : public MidiCommunicationTask
{
public:
    explicit ProgramDataTransmitter (int channel);
    ProgramDataTransmitter (int channel, CTRVMidi* port, int familyCode);
    MidiCommunicationError execute (int programNumber, const x47263_data::ProgramBinary& program);

private:
    int channel;
};

class CurrentProgramTransmitter : public MidiCommunicationTask
{
public:
    explicit CurrentProgramTransmitter (int channel);
    CurrentProgramTransmitter (int channel, CTRVMidi* port, int familyCode);
    MidiCommunicationError execute (const x47263_data::ProgramBinary& program);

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
