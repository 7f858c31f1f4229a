#include "midi/MidiCommunicationProcesses.h"
#include "application/CTRVResource.h"
#include "midi/MidiDeviceManager.h"
#include <numeric>

namespace x47263_midi
{
namespace
{
// A received program carries only the instrument's bytes; the librarian's texts start empty.
void storeReceivedProgram (x47263_data::LibraryData& library, int programNumber, const ProgramBytes& bytes)
{
    auto& slot = library.getProgram (programNumber);
    slot.getBinary() = bytes;
    slot.getInformation() = {};
}

std::vector<int> allSlots()
{
    std::vector<int> slots ((size_t) x47263_data::numLibrarySlots);
    std::iota (slots.begin(), slots.end(), 0);
    return slots;
}
} // namespace

Connection Connection::ofDeviceManager()
{
    auto* manager = midi::MidiDeviceManager::getInstance();
    return { manager->getPort(), manager->getFamilyCode() };
}

InstrumentCommunicationProcess::InstrumentCommunicationProcess (const char* title, const char* status, Connection c)
    : connection (c), titleKey (title), statusKey (status)
{
}

juce::String InstrumentCommunicationProcess::getTitle() const
{
    return localised (titleKey);
}

MidiCommunicationError InstrumentCommunicationProcess::run()
{
    setProgress (0.0f);
    setStatusMessage (localised (statusKey));
    setDetailMessage ({});

    const CTRVMidi::ScopedTransfer transfer (connection.port);
    DeviceInquiry inquiry (connection.port, connection.familyCode);
    inquiry.setAbortFlag (connection.abort);

    if (const auto error = inquiry.execute(); error != MidiCommunicationNoError)
        return report (error);

    return runSteps (inquiry.getChannel());
}

ReceiveSelectedProgramProcess::ReceiveSelectedProgramProcess (std::vector<int> programNumbers, x47263_data::LibraryData& libraryToFill, Connection c)
    : ReceiveSelectedProgramProcess (textKey ("ConnectionReceiveSelectedProgramTitle"), textKey ("CommunicationProcessReceiveSelectedProgram"),
                                     std::move (programNumbers), libraryToFill, c)
{
}

ReceiveSelectedProgramProcess::ReceiveSelectedProgramProcess (const char* title, const char* status, std::vector<int> programNumbers,
                                                              x47263_data::LibraryData& libraryToFill, Connection c)
    : InstrumentCommunicationProcess (title, status, c), numbers (std::move (programNumbers)), library (libraryToFill)
{
}

ReceiveLibraryProcess::ReceiveLibraryProcess (x47263_data::LibraryData& libraryToFill, Connection c)
    : ReceiveSelectedProgramProcess (textKey ("ConnectionReceiveLibraryTitle"), textKey ("CommunicationProcessReceiveLibrary"),
                                     allSlots(), libraryToFill, c)
{
}

MidiCommunicationError ReceiveSelectedProgramProcess::runSteps (int channel)
{
    ProgramDataReceiver receiver (channel, connection.port, connection.familyCode);
    receiver.setAbortFlag (connection.abort);
    const auto count = numbers.size();

    for (size_t i = 0; i < count && ! isCancelled(); ++i)
    {
        if (const auto error = receiver.execute (numbers[i]); error != MidiCommunicationNoError)
            return report (error);

        storeReceivedProgram (library, numbers[i], receiver.getProgramData());
        // The programs received so far: a bar that stays still reads as a hang.
        setProgress ((float) (i + 1) / (float) count);
    }

    return isCancelled() ? reportCancellation() : MidiCommunicationNoError;
}

TransmitCurrentProgramProcess::TransmitCurrentProgramProcess (const x47263_data::ProgramData& programToSend, Connection c)
    : InstrumentCommunicationProcess (textKey ("ConnectionTransmitCurrentProgramTitle"),
                                      textKey ("CommunicationProcessTransmitCurrentProgram"), c),
      program (programToSend)
{
}

MidiCommunicationError TransmitCurrentProgramProcess::runSteps (int channel)
{
    CurrentProgramTransmitter transmitter (channel, connection.port, connection.familyCode);
    transmitter.setAbortFlag (connection.abort);

    if (const auto error = transmitter.execute (program.getBinary()); error != MidiCommunicationNoError)
        return report (error);

    return MidiCommunicationNoError;
}

WriteSelectedProgramProcess::WriteSelectedProgramProcess (std::vector<int> programNumbers, const x47263_data::LibraryData& libraryToWrite, Connection c)
    : WriteSelectedProgramProcess (textKey ("ConnectionWriteSelectedProgramTitle"), textKey ("CommunicationProcessWriteSelectedProgram"),
                                   std::move (programNumbers), libraryToWrite, c)
{
}

WriteSelectedProgramProcess::WriteSelectedProgramProcess (const char* title, const char* status, std::vector<int> programNumbers,
                                                          const x47263_data::LibraryData& libraryToWrite, Connection c)
    : InstrumentCommunicationProcess (title, status, c), numbers (std::move (programNumbers)), library (libraryToWrite)
{
}

MidiCommunicationError WriteSelectedProgramProcess::runSteps (int channel)
{
    ProgramDataTransmitter transmitter (channel, connection.port, connection.familyCode);
    transmitter.setAbortFlag (connection.abort);
    const auto count = numbers.size();

    for (size_t i = 0; i < count && ! isCancelled(); ++i)
    {
        if (const auto error = transmitter.execute (numbers[i], library.getProgram (numbers[i]).getBinary()); error != MidiCommunicationNoError)
            return report (error);

        setProgress ((float) i / (float) count);
    }

    return isCancelled() ? reportCancellation() : MidiCommunicationNoError;
}

WriteLibraryProcess::WriteLibraryProcess (const x47263_data::LibraryData& libraryToWrite, Connection c)
    : WriteSelectedProgramProcess (textKey ("ConnectionWriteLibraryTitle"), textKey ("CommunicationProcessWriteLibrary"), allSlots(),
                                   libraryToWrite, c)
{
}

MidiCommunicationError WriteLibraryProcess::runSteps (int channel)
{
    if (const auto error = WriteSelectedProgramProcess::runSteps (channel); error != MidiCommunicationNoError)
        return error;

    // The instrument's global data goes back unchanged, as the last step of every library write.
    GlobalDataReceiver globalReceiver (channel, connection.port, connection.familyCode);
    globalReceiver.setAbortFlag (connection.abort);

    if (const auto error = globalReceiver.execute(); error != MidiCommunicationNoError)
        return report (error);

    if (isCancelled())
        return reportCancellation();

    GlobalBytes global {};
    const auto& received = globalReceiver.getGlobalData();
    std::memcpy (global.data(), received.getData(), std::min (global.size(), received.getSize()));

    GlobalDataTransmitter globalTransmitter (channel, connection.port, connection.familyCode);
    globalTransmitter.setAbortFlag (connection.abort);

    if (const auto error = globalTransmitter.execute (global); error != MidiCommunicationNoError)
        return report (error);

    return isCancelled() ? reportCancellation() : MidiCommunicationNoError;
}
} // namespace x47263_midi
