#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"

namespace x47263_midi
{
namespace
{
constexpr int inquiryTimeout = 3000;
constexpr int receiveTimeout = 5000;
constexpr int writeTimeout = 3000;
constexpr int currentProgramTimeout = 5000;

using T = AnalyzedInformation;

MidiCommunicationError writeOutcome (const AnalyzedInformation& reply)
{
    switch (reply.type)
    {
        case T::broken: return MidiCommunicationErrorMessageBroken;
        case T::dataLoadError: return MidiCommunicationErrorReceiveNakOnWrite;
        case T::dataLoadCompleted: return MidiCommunicationNoError;
        default: return MidiCommunicationErrorTimeout;
    }
}
} // namespace

MidiCommunicationTask::MidiCommunicationTask()
    : MidiCommunicationTask (midi::MidiDeviceManager::getInstance()->getPort(),
                             midi::MidiDeviceManager::getInstance()->getFamilyCode())
{
}

MidiCommunicationTask::MidiCommunicationTask (CTRVMidi* portToUse, int family) : port (portToUse), familyCode (family)
{
    if (port != nullptr)
        port->addListener (this);
}

MidiCommunicationTask::~MidiCommunicationTask()
{
    if (port != nullptr)
        port->removeListener (this);
}

void MidiCommunicationTask::sysExReceived (CTRVMidi*, const CTRVMidiMessage& message)
{
    receivedMessages.push (message);
}

AnalyzedInformation MidiCommunicationTask::waitForMessage (std::initializer_list<int32_t> acceptedTypes, int timeoutMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);

        if (elapsed > timeoutMilliseconds)
            return {};

        CTRVMidiMessage message;

        if (! receivedMessages.pop (message))
        {
            receivedMessages.waitForPush (timeoutMilliseconds - elapsed + 1);
            continue;
        }

        auto info = analyzeMessage (message, familyCode);

        if (std::find (acceptedTypes.begin(), acceptedTypes.end(), info.type) != acceptedTypes.end())
            return info;
    }
}

void MidiCommunicationTask::sendMessage (const Bytes& message)
{
    if (port != nullptr)
        port->send (message.data(), (int32_t) message.size());
}

MidiCommunicationError DeviceInquiry::execute()
{
    sendMessage (makeIdentityRequest());
    const auto reply = waitForMessage ({ T::identityReply }, inquiryTimeout);

    if (reply.type == T::unrecognised)
        return MidiCommunicationErrorTimeout;

    const auto* bytes = static_cast<const uint8_t*> (reply.data.getData());

    if (bytes[5] != manufacturerId || (bytes[6] | (bytes[7] << 8)) != familyCode)
        return MidiCommunicationErrorTargetDevice;

    channel = bytes[2] & 0x0F;
    return MidiCommunicationNoError;
}

ProgramDataReceiver::ProgramDataReceiver (int ch) : channel (ch) {}
ProgramDataReceiver::ProgramDataReceiver (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError ProgramDataReceiver::execute (int programNumber)
{
    sendMessage (makeProgramDumpRequest (channel, programNumber, familyCode));
    const auto reply = waitForMessage ({ T::broken, T::programDump, T::dataLoadError }, receiveTimeout);

    switch (reply.type)
    {
        case T::broken: return MidiCommunicationErrorMessageBroken;
        case T::dataLoadError: return MidiCommunicationErrorReceiveNakOnReceive;
        case T::programDump:
            program.fill (0);
            std::memcpy (program.data(), reply.data.getData(), std::min (program.size(), reply.data.getSize()));
            return MidiCommunicationNoError;
        default: return MidiCommunicationErrorTimeout;
    }
}

ProgramDataTransmitter::ProgramDataTransmitter (int ch) : channel (ch) {}
ProgramDataTransmitter::ProgramDataTransmitter (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError ProgramDataTransmitter::execute (int programNumber, const ProgramBytes& program)
{
    sendMessage (makeProgramDump (channel, programNumber, program.data(), familyCode));
    return writeOutcome (waitForMessage ({ T::broken, T::dataLoadCompleted, T::dataLoadError }, writeTimeout));
}

CurrentProgramTransmitter::CurrentProgramTransmitter (int ch) : channel (ch) {}
CurrentProgramTransmitter::CurrentProgramTransmitter (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError CurrentProgramTransmitter::execute (const ProgramBytes& program)
{
    sendMessage (makeCurrentProgramDump (channel, program.data(), familyCode));
    return writeOutcome (waitForMessage ({ T::broken, T::dataLoadCompleted, T::dataLoadError }, currentProgramTimeout));
}

GlobalDataReceiver::GlobalDataReceiver (int ch) : channel (ch) {}
GlobalDataReceiver::GlobalDataReceiver (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError GlobalDataReceiver::execute()
{
    sendMessage (makeGlobalDumpRequest (channel, familyCode));
    const auto reply = waitForMessage ({ T::broken, T::globalDump, T::dataLoadError }, receiveTimeout);

    switch (reply.type)
    {
        case T::broken: return MidiCommunicationErrorMessageBroken;
        case T::dataLoadError: return MidiCommunicationErrorReceiveNakOnReceive;
        case T::globalDump:
            globalData = reply.data;
            return MidiCommunicationNoError;
        default: return MidiCommunicationErrorTimeout;
    }
}

GlobalDataTransmitter::GlobalDataTransmitter (int ch) : channel (ch) {}
GlobalDataTransmitter::GlobalDataTransmitter (int ch, CTRVMidi* p, int family) : MidiCommunicationTask (p, family), channel (ch) {}

MidiCommunicationError GlobalDataTransmitter::execute (const GlobalBytes& globalData)
{
    sendMessage (makeGlobalDump (channel, globalData.data(), familyCode));
    return writeOutcome (waitForMessage ({ T::broken, T::dataLoadCompleted, T::dataLoadError }, writeTimeout));
}

void JIGParametersTransmitter::execute (const std::vector<int>& values)
{
    for (size_t k = 0; k < controllers.size(); ++k)
    {
        const auto message = makeControlChange (controllers[k], k < values.size() ? values[k] : 0);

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
