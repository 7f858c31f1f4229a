#include "midi/MidiCommunicationProcesses.h"
#include "foundation/CTRVResource.h"
#include "midi/MidiDeviceManager.h"
#include <numeric>

namespace x47263_midi
{
namespace
{
// A received program carries only the instrument's bytes; the librarian's texts start empty.
void storeReceivedProgram (x47263_data::LibraryData& library, int programNumber, const x47263_data::ProgramBinary& bytes)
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

Connection Connection::of (midi::MidiDeviceManager& manager)
{
    return { manager.getPort(), manager.getFamilyCode() };
}

InstrumentCommunicationProcess::InstrumentCommunicationProcess (const char* title, const char* status, Connection c)
    : connection (c), statusKey (status), titleKey (title)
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

WriteSelectedProgramProcess::SlotOutcome WriteSelectedProgramProcess::getSlotOutcome (int slot) const noexcept
{
    return slot >= 0 && slot < (int) outcomes.size() ? outcomes[(size_t) slot] : SlotOutcome::notReached;
}

juce::String WriteSelectedProgramProcess::slotListForUser (const std::vector<int>& slots)
{
    juce::String text;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (i > 0)
            text << localised (i + 1 == slots.size() ? "CommonListLastSeparator" : "CommonListSeparator");

        text << x47263_data::LibraryData::getSlotName (slots[i]);
    }

    return text;
}

juce::String WriteSelectedProgramProcess::slotRangesForUser (const std::vector<int>& slots)
{
    std::vector<juce::String> parts;

    for (size_t i = 0; i < slots.size();)
    {
        auto end = i + 1;

        while (end < slots.size() && slots[end] == slots[end - 1] + 1)
            ++end;

        if (end - i >= 3)
        {
            parts.push_back (localised ("CommonSlotRange")
                                 .replace ("%1", x47263_data::LibraryData::getSlotName (slots[i]))
                                 .replace ("%2", x47263_data::LibraryData::getSlotName (slots[end - 1])));
        }
        else
        {
            for (auto k = i; k < end; ++k)
                parts.push_back (x47263_data::LibraryData::getSlotName (slots[k]));
        }

        i = end;
    }

    juce::String text;

    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            text << localised (i + 1 == parts.size() ? "CommonListLastSeparator" : "CommonListSeparator");

        text << parts[i];
    }

    return text;
}

juce::String WriteSelectedProgramProcess::describeSuccess() const
{
    const auto count = (int) numbers.size();
    const auto* key = verify ? (count == 1 ? textKey ("TransferOneWrittenAndReadBack") : textKey ("TransferWrittenAndReadBack"))
                             : (count == 1 ? textKey ("TransferOneWritten") : textKey ("TransferWritten"));
    return localised (key).replace ("%1", juce::String (count));
}

MidiCommunicationError WriteSelectedProgramProcess::reportSuccess()
{
    setProgress (1.0f);
    setStatusMessage (describeSuccess());
    setDetailMessage ({});
    return MidiCommunicationNoError;
}

MidiCommunicationError WriteSelectedProgramProcess::reportWriteFailure (MidiCommunicationError code, int slot, bool readingBackup)
{
    report (code);
    setDetailMessage (describeFailure (code, slot, readingBackup));
    return code;
}

juce::String WriteSelectedProgramProcess::describeFailure (MidiCommunicationError code, int slot, bool readingBackup) const
{
    std::vector<int> written;

    for (auto n : numbers)
        if (outcomes[(size_t) n] == SlotOutcome::written || outcomes[(size_t) n] == SlotOutcome::verified)
            written.push_back (n);

    juce::StringArray lines;

    if (code == MidiCommunicationErrorVerifyFailed)
        lines.add (localised ("MidiCommunicationErrorVerifyFailedDetail").replace ("%s", slotListForUser (failedSlots)));
    else if (slot >= 0)
        lines.add (localised (readingBackup ? textKey ("TransferFailedReadingBackup") : textKey ("TransferFailedAt"))
                       .replace ("%1", x47263_data::LibraryData::getSlotName (slot)));

    if (written.empty())
        lines.add (localised ("TransferNothingWritten"));
    else
        lines.add (localised (slot >= 0 ? textKey ("TransferWrittenBefore") : textKey ("TransferWrittenAll")).replace ("%1", slotRangesForUser (written)));

    lines.add (localised (backupKept ? textKey ("TransferBackupKept") : textKey ("TransferNoBackup")));
    lines.add (code == MidiCommunicationErrorVerifyFailed ? localised ("TransferVerifyAdvice") : localised (getDetailKey (code)));
    return lines.joinIntoString (" ");
}

void WriteSelectedProgramProcess::setStepProgress (size_t step)
{
    const auto steps = numbers.size() * (backupKeeper ? 2 : 1);
    setProgress (steps > 0 ? (float) step / (float) steps : 0.0f);
}

MidiCommunicationError WriteSelectedProgramProcess::runSteps (int channel)
{
    if (const auto error = writePrograms (channel); error != MidiCommunicationNoError)
        return error;

    if (const auto error = reportVerification(); error != MidiCommunicationNoError)
        return error;

    return reportSuccess();
}

MidiCommunicationError WriteSelectedProgramProcess::writePrograms (int channel)
{
    outcomes.fill (SlotOutcome::notReached);
    failedSlots.clear();
    backupKept = false;

    ProgramDataReceiver receiver (channel, connection.port, connection.familyCode);
    receiver.setAbortFlag (connection.abort);
    const auto count = numbers.size();
    size_t step = 0;

    if (backupKeeper)
    {
        setStatusMessage (localised ("CommunicationProcessBackupBeforeWrite"));
        x47263_data::LibraryData replaced;

        for (size_t i = 0; i < count && ! isCancelled(); ++i)
        {
            if (const auto error = receiver.execute (numbers[i]); error != MidiCommunicationNoError)
                return reportWriteFailure (error, numbers[i], true);

            storeReceivedProgram (replaced, numbers[i], receiver.getProgramData());
            setStepProgress (step++);
        }

        if (isCancelled())
            return reportCancellation();

        // No write without its backup: nothing has been sent yet.
        if (! backupKeeper (replaced, numbers))
            return report (MidiCommunicationErrorBackupNotKept);

        backupKept = true;
        setStatusMessage (localised (statusKey));
    }

    ProgramDataTransmitter transmitter (channel, connection.port, connection.familyCode);
    transmitter.setAbortFlag (connection.abort);

    for (size_t i = 0; i < count && ! isCancelled(); ++i)
    {
        const auto slot = numbers[i];
        const auto& sent = library.getProgram (slot).getBinary();

        if (const auto error = transmitter.execute (slot, sent); error != MidiCommunicationNoError)
        {
            outcomes[(size_t) slot] = SlotOutcome::failed;
            return reportWriteFailure (error, slot, false);
        }

        outcomes[(size_t) slot] = SlotOutcome::written;

        if (verify)
        {
            // The whole record is compared: it is opaque to us, and the instrument is not
            // known to change any byte of it on its own.
            if (const auto error = receiver.execute (slot); error != MidiCommunicationNoError)
                return reportWriteFailure (error, slot, false);

            const bool same = receiver.getProgramData() == sent;
            outcomes[(size_t) slot] = same ? SlotOutcome::verified : SlotOutcome::failed;

            if (! same)
                failedSlots.push_back (slot);
        }

        setStepProgress (step++);
    }

    return isCancelled() ? reportCancellation() : MidiCommunicationNoError;
}

MidiCommunicationError WriteSelectedProgramProcess::reportVerification()
{
    if (failedSlots.empty())
        return MidiCommunicationNoError;

    // Every program went out: the slots that differ are named, with the backup line and the advice.
    return reportWriteFailure (MidiCommunicationErrorVerifyFailed, -1, false);
}

WriteLibraryProcess::WriteLibraryProcess (const x47263_data::LibraryData& libraryToWrite, Connection c)
    : WriteSelectedProgramProcess (textKey ("ConnectionWriteLibraryTitle"), textKey ("CommunicationProcessWriteLibrary"), allSlots(),
                                   libraryToWrite, c)
{
}

MidiCommunicationError WriteLibraryProcess::runSteps (int channel)
{
    if (const auto error = writePrograms (channel); error != MidiCommunicationNoError)
        return error;

    // The instrument's global data goes back unchanged, as the last step of every library write.
    GlobalDataReceiver globalReceiver (channel, connection.port, connection.familyCode);
    globalReceiver.setAbortFlag (connection.abort);

    if (const auto error = globalReceiver.execute(); error != MidiCommunicationNoError)
        return reportWriteFailure (error, -1, false);

    if (isCancelled())
        return reportCancellation();

    GlobalBytes global {};
    const auto& received = globalReceiver.getGlobalData();
    std::memcpy (global.data(), received.getData(), std::min (global.size(), received.getSize()));

    GlobalDataTransmitter globalTransmitter (channel, connection.port, connection.familyCode);
    globalTransmitter.setAbortFlag (connection.abort);

    if (const auto error = globalTransmitter.execute (global); error != MidiCommunicationNoError)
        return reportWriteFailure (error, -1, false);

    if (isCancelled())
        return reportCancellation();

    if (const auto error = reportVerification(); error != MidiCommunicationNoError)
        return error;

    return reportSuccess();
}
} // namespace x47263_midi
