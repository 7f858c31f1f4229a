/*
 * Runs request-and-reply exchanges with the instrument on the calling thread, while the port's
 * listener callback fills a queue with the SysEx messages that arrive. The waiting tasks build a
 * request and a test for its answer, then pass both to the shared exchange loop, which sends,
 * waits, filters and repeats. Its outcome is then turned into an error code, and received data is
 * kept only on success. Control changes and notes bypass the loop and go straight to the port.
 */
#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"

namespace x47263_midi
{
namespace
{
// Limits for a whole exchange, not for one attempt. Unanswered requests go out at about 0, 1000
// and 2000 ms, so a limit of 3000 leaves the last attempt about 1 second and a limit of 5000 about
// 3 seconds.
constexpr int inquiryTimeout = 3000;
constexpr int receiveTimeout = 5000;
constexpr int writeTimeout = 3000;
constexpr int currentProgramTimeout = 5000;

// How long a wait may go without looking at the port and the abort flag.
constexpr int pollMilliseconds = 50;

// Beyond the spacing of the repeated requests, for the late copies of their replies.
constexpr int lateCopyMarginMilliseconds = 200;

using T = AnalyzedInformation;

bool hasPassed (juce::uint32 deadline)
{
    // The signed difference stays right when the 32-bit counter wraps: with the counter at
    // 0xFFFFFFFB and a deadline of 5, it is -10, so the deadline is still ahead. A plain
    // comparison would call it passed.
    return (int32_t) (juce::Time::getMillisecondCounter() - deadline) >= 0;
}
} // namespace

// Port and family code are read once, here; a family code set in the manager later does not reach
// an existing task.
MidiCommunicationTask::MidiCommunicationTask()
    : MidiCommunicationTask (midi::MidiDeviceManager::getInstance()->getPort(),
                             midi::MidiDeviceManager::getInstance()->getFamilyCode())
{
}

MidiCommunicationTask::MidiCommunicationTask (CTRVMidi* portToUse, int family) : port (portToUse), familyCode (family)
{
    // A task without a port can still be built; its exchanges then end with portLost.
    if (port != nullptr)
        port->addListener (&inbox);
}

MidiCommunicationTask::~MidiCommunicationTask()
{
    // Must come before the members are destroyed, because the port's callback pushes into the
    // queue through the inbox.
    if (port != nullptr)
        port->removeListener (&inbox);
}

MidiCommunicationTask::Wait MidiCommunicationTask::nextMessage (juce::uint32 deadline, CTRVMidiMessage& message)
{
    for (;;)
    {
        // The queue is looked at first, so a message that has already arrived is still delivered
        // when the abort flag is set, the port is gone or the deadline has passed.
        if (receivedMessages.pop (message))
            return Wait::message;

        if (abortFlag != nullptr && abortFlag->load())
            return Wait::aborted;

        if (port == nullptr || ! port->isConnected())
            return Wait::portLost;

        if (hasPassed (deadline))
            return Wait::timedOut;

        const auto left = (int) (deadline - juce::Time::getMillisecondCounter());
        // Waits in slices, so that an abort or a lost port is noticed within about 50 ms: 120 ms
        // left gives waits of 50, 50 and 20. The lower limit of 1 covers a deadline that passes
        // between the check above and the subtraction.
        receivedMessages.waitForPush (juce::jlimit (1, pollMilliseconds, left));
    }
}

MidiCommunicationTask::Reply MidiCommunicationTask::exchange (const Bytes& request, const ReplyTest& isReply,
                                                              int timeoutMilliseconds, bool replyIsUnnumbered)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    juce::uint32 firstSent = 0, lastSent = 0;
    Reply reply;

    // With a time-out of zero the deadline has passed already, so nothing is sent and the outcome
    // is timedOut.
    for (int attempt = 0; attempt < attemptsPerExchange && ! hasPassed (end); ++attempt)
    {
        // Has to precede the send; clearing afterwards could throw away a quick reply.
        receivedMessages.clear();

        if (port == nullptr || ! port->send (request.data(), (int32_t) request.size()))
        {
            reply.outcome = Reply::portLost;
            return reply;
        }

        lastSent = juce::Time::getMillisecondCounter();

        if (attempt == 0)
            firstSent = lastSent;

        // The last attempt waits for whatever is left of the exchange's time-out.
        auto attemptEnd = end;
        const auto attemptTimeoutEnd = lastSent + (juce::uint32) attemptTimeoutMilliseconds;

        // An attempt never outlasts the exchange: with a time-out of 800 ms, the first attempt
        // already waits until the end and no second one follows.
        if (attempt + 1 < attemptsPerExchange && (int32_t) (attemptTimeoutEnd - end) < 0)
            attemptEnd = attemptTimeoutEnd;

        for (;;)
        {
            CTRVMidiMessage message;
            const auto wait = nextMessage (attemptEnd, message);

            if (wait == Wait::portLost || wait == Wait::aborted)
            {
                reply.outcome = wait == Wait::portLost ? Reply::portLost : Reply::aborted;
                return reply;
            }

            if (wait == Wait::timedOut)
                break;

            auto information = analyzeMessage (message, familyCode);

            // Unrelated messages are dropped without moving attemptEnd, so a stream of them cannot
            // prolong the wait.
            if (! isReply (information))
                continue;

            if (replyIsUnnumbered && attempt > 0)
            {
                // Each copy of the request may still be answered; those answers must not
                // count for the next exchange.
                const auto lateCopiesEnd = juce::Time::getMillisecondCounter() + (lastSent - firstSent) + lateCopyMarginMilliseconds;

                // Sent at 0 and 1000 ms and answered at 1100, the exchange keeps reading until
                // 2300, even if that is past its own time-out. A lost port or an abort ends the
                // reading early, but the accepted reply still counts.
                while (nextMessage (lateCopiesEnd, message) == Wait::message)
                    ;
            }

            reply.outcome = Reply::answered;
            reply.information = std::move (information);
            return reply;
        }
    }

    reply.outcome = Reply::timedOut;
    return reply;
}

// Only for exchanges that were not answered; anything but a lost port or an abort becomes a
// time-out.
MidiCommunicationError MidiCommunicationTask::failureOf (const Reply& reply)
{
    switch (reply.outcome)
    {
        case Reply::portLost: return MidiCommunicationErrorPortLost;
        case Reply::aborted: return MidiCommunicationCanceled;
        default: return MidiCommunicationErrorTimeout;
    }
}

MidiCommunicationTask::ReplyTest MidiCommunicationTask::replyOfType (std::initializer_list<int32_t> types, int channel)
{
    // The types are copied into a vector because the array behind an initializer_list does not
    // outlive the call, while the returned test does.
    return [accepted = std::vector<int32_t> (types), channel] (const AnalyzedInformation& information) {
        return information.channel == channel && std::find (accepted.begin(), accepted.end(), information.type) != accepted.end();
    };
}

namespace
{
/** What an accepted reply means: the awaited data or acknowledgement, or the instrument's refusal. */
MidiCommunicationError outcomeOf (const AnalyzedInformation& reply, MidiCommunicationError onLoadError)
{
    // The default relies on the reply having passed the exchange's test, so whatever is neither
    // broken nor a load error is the awaited answer.
    switch (reply.type)
    {
        case T::broken: return MidiCommunicationErrorMessageBroken;
        case T::dataLoadError: return onLoadError;
        default: return MidiCommunicationNoError;
    }
}
} // namespace

MidiCommunicationError MidiCommunicationTask::receiveDump (const Bytes& request, int channel, const ReplyTest& isDump,
                                                           juce::MemoryBlock& dump)
{
    // Refusals are matched by channel alone, without asking isDump. Capturing isDump by reference
    // is fine because the exchange finishes before this function returns.
    const auto isReply = [&isDump, channel] (const AnalyzedInformation& information) {
        return information.channel == channel
               && (information.type == T::broken || information.type == T::dataLoadError || isDump (information));
    };

    const auto reply = exchange (request, isReply, receiveTimeout, false);

    if (reply.outcome != Reply::answered)
        return failureOf (reply);

    const auto result = outcomeOf (reply.information, MidiCommunicationErrorReceiveNakOnReceive);

    if (result == MidiCommunicationNoError)
        dump = reply.information.data;

    return result;
}

MidiCommunicationError MidiCommunicationTask::writeData (const Bytes& message, int channel, int timeoutMilliseconds)
{
    // A refusal is an answer too, so a refused write is not sent again; only silence causes a
    // repeat.
    const auto reply =
        exchange (message, replyOfType ({ T::broken, T::dataLoadCompleted, T::dataLoadError }, channel), timeoutMilliseconds, true);
    return reply.outcome == Reply::answered ? outcomeOf (reply.information, MidiCommunicationErrorReceiveNakOnWrite) : failureOf (reply);
}

MidiCommunicationError DeviceInquiry::execute()
{
    // Identity replies are matched with channel -1, since the instrument's channel is what this
    // exchange has yet to find out.
    const auto reply = exchange (makeIdentityRequest(), replyOfType ({ T::identityReply }, -1), inquiryTimeout, false);

    if (reply.outcome != Reply::answered)
        return failureOf (reply);

    const auto* bytes = static_cast<const uint8_t*> (reply.information.data.getData());

    // The family code arrives low byte first: 0x34, 0x01 gives 0x0134. The first identity reply
    // decides, so one from a different device ends the inquiry with an error.
    if (bytes[5] != manufacturerId || (bytes[6] | (bytes[7] << 8)) != familyCode)
        return MidiCommunicationErrorTargetDevice;

    // Set only after the identity matched; until then getChannel returns its earlier value, 0 at
    // first.
    channel = bytes[2] & 0x0F;
    return MidiCommunicationNoError;
}

ProgramDataReceiver::ProgramDataReceiver (int ch) : channel (ch) {}
ProgramDataReceiver::ProgramDataReceiver (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError ProgramDataReceiver::execute (int programNumber)
{
    // A dump is taken only for the program asked for: a second copy of the previous one,
    // or a dump for another slot, is never stored here.
    const auto isDump = [programNumber] (const AnalyzedInformation& information) {
        return information.type == T::programDump && information.value == programNumber;
    };

    juce::MemoryBlock dump;
    const auto result = receiveDump (makeProgramDumpRequest (channel, programNumber, familyCode), channel, isDump, dump);

    if (result == MidiCommunicationNoError)
    {
        // Zeroed first so that a dump shorter than the program leaves zeros at the end, not bytes
        // of the previous program; a longer one is cut off. After a failure the previous program
        // stays untouched.
        program.fill (0);
        std::memcpy (program.data(), dump.getData(), std::min (program.size(), dump.getSize()));
    }

    return result;
}

ProgramDataTransmitter::ProgramDataTransmitter (int ch) : channel (ch) {}
ProgramDataTransmitter::ProgramDataTransmitter (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError ProgramDataTransmitter::execute (int programNumber, const x47263_data::ProgramBinary& program)
{
    // Success means that the instrument acknowledged the data; nothing is read back here.
    return writeData (makeProgramDump (channel, programNumber, program.data(), familyCode), channel, writeTimeout);
}

CurrentProgramTransmitter::CurrentProgramTransmitter (int ch) : channel (ch) {}
CurrentProgramTransmitter::CurrentProgramTransmitter (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError CurrentProgramTransmitter::execute (const x47263_data::ProgramBinary& program)
{
    return writeData (makeCurrentProgramDump (channel, program.data(), familyCode), channel, currentProgramTimeout);
}

GlobalDataReceiver::GlobalDataReceiver (int ch) : channel (ch) {}
GlobalDataReceiver::GlobalDataReceiver (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError GlobalDataReceiver::execute()
{
    // After a failure globalData keeps the dump received before, if there was one.
    return receiveDump (makeGlobalDumpRequest (channel, familyCode), channel, replyOfType ({ T::globalDump }, channel), globalData);
}

GlobalDataTransmitter::GlobalDataTransmitter (int ch) : channel (ch) {}
GlobalDataTransmitter::GlobalDataTransmitter (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError GlobalDataTransmitter::execute (const GlobalBytes& globalData)
{
    return writeData (makeGlobalDump (channel, globalData.data(), familyCode), channel, writeTimeout);
}

void JIGParametersTransmitter::execute (const std::vector<int>& values)
{
    // The controllers set the number of messages, so surplus values are ignored.
    for (size_t k = 0; k < controllers.size(); ++k)
    {
        const auto message = makeControlChange (controllers[k], k < values.size() ? values[k] : 0);

        // Messages sent before a failure are not taken back, and the caller is not told.
        if (port == nullptr || ! port->send (message.data(), (int32_t) message.size()))
            return;
    }
}

void NoteTransmitter::execute (bool on, int noteNumber)
{
    const auto message = makeNoteMessage (on, noteNumber, channel);

    if (port != nullptr)
        port->send (message.data(), (int32_t) message.size());
}
} // namespace x47263_midi
