/*
 * Writes a library or program file to the instrument and reports what became of each slot. The
 * file is read and checked against the options before a session is opened, so wrong usage never
 * reaches the instrument. The kind of file and --slots then pick one of three processes: the edit
 * buffer, selected slots or the whole library. Slot writes can first hand the old contents to a
 * backup keeper, and their outcomes are printed even when the run fails.
 */
#include "cli/ArchiveFile.h"
#include "cli/InstrumentSession.h"
#include "cli/Subcommand.h"
#include "file/SnapshotHistory.h"
#include <ostream>

namespace zdrtool
{
int runSend (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto given = parseArguments (arguments, "send", { 1, { "--no-verify", "--no-backup" }, slotsOption | portOptions }, err);

    if (! given)
        return exitUsage;

    const auto& options = *given;
    const auto& slots = options.slots;
    const bool verify = ! options.has ("--no-verify");
    const bool backup = ! options.has ("--no-backup");
    const auto source = options.file (0);
    ArchiveFile archive;

    if (const auto code = readArchiveFile (source, archive, err); code != 0)
        return code;

    if (archive.kind == FileKind::preset)
    {
        err << "zdrtool send: a preset file is not sent; send a library or program file" << std::endl;
        return exitUsage;
    }

    if (archive.kind == FileKind::program && slots.size() > 1)
    {
        err << "zdrtool send: a program file goes to one slot (or, without --slots, to the edit buffer)" << std::endl;
        return exitUsage;
    }

    InstrumentSession session;

    if (! session.connect (options, err))
        return exitNoInstrument;

    // Exactly one of the two pointers gets set. write has the more specific type because
    // verification, the backup keeper and the slot outcomes belong to slot writes; the edit buffer
    // transfer uses process.
    std::unique_ptr<midi::MidiCommunicationProcess> process;
    std::unique_ptr<x47263_midi::WriteSelectedProgramProcess> write;
    const auto connection = session.getConnection();

    if (archive.kind == FileKind::program && slots.empty())
    {
        process = std::make_unique<x47263_midi::TransmitCurrentProgramProcess> (archive.program, connection);
    }
    else
    {
        // The program is put into its target slot of the archive's library, so the slot writer can
        // take it from there. The list holds that one slot, so no other slot of this library is
        // written.
        if (archive.kind == FileKind::program)
            archive.library.getProgram (slots.front()) = archive.program;

        if (options.hasSlots)
            write = std::make_unique<x47263_midi::WriteSelectedProgramProcess> (slots, archive.library, connection);
        else
            write = std::make_unique<x47263_midi::WriteLibraryProcess> (archive.library, connection);
    }

    juce::String kept;

    if (write != nullptr)
    {
        write->setVerification (verify);

        // The keeper runs during session.run and refers to kept and err, so both must outlive the
        // run. No value from keepBeforeWrite makes it return false; an empty string still counts
        // as success and merely leaves nothing to print.
        if (backup)
            write->setBackupKeeper ([&kept, &err] (const x47263_data::LibraryData& replaced, const std::vector<int>& replacedSlots)
                                    {
                                        // No write without its backup unless the user said so.
                                        const auto keptFile = keepBeforeWrite (replaced, replacedSlots, err);
                                        kept = keptFile.value_or (juce::String());
                                        return keptFile.has_value();
                                    });
    }

    auto& running = write != nullptr ? *write : *process;
    const auto result = session.run (running, out, err);

    // Printed before the result is looked at, so the user learns of the backup even after a failed
    // write.
    if (kept.isNotEmpty())
        out << kept << std::endl;

    // Each slot's end, so a script sees what reached the instrument whatever the result.
    if (write != nullptr)
    {
        using Outcome = x47263_midi::WriteSelectedProgramProcess::SlotOutcome;
        const std::pair<Outcome, const char*> kinds[] { { Outcome::verified, "written and verified" }, { Outcome::written, "written" },
                                                        { Outcome::failed, "failed" }, { Outcome::notReached, "not reached" } };
        // Without --slots these are the 14 indexes of a full library. Names keep the order of this
        // list within each outcome: for --slots B1,A1 with both verified, the line reads "written
        // and verified: B1 A1".
        const auto listed = options.hasSlots ? slots : std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };

        for (const auto& [kind, label] : kinds)
        {
            juce::StringArray names;

            for (auto slot : listed)
                if (write->getSlotOutcome (slot) == kind)
                    names.add (x47263_data::LibraryData::getSlotName (slot));

            if (! names.isEmpty())
                out << label << ": " << names.joinIntoString (" ") << std::endl;
        }
    }

    // This only adds advice; the return below still gives the exit code for the error.
    if (result == x47263_midi::MidiCommunicationErrorBackupNotKept)
        err << "zdrtool send: nothing was sent; give --no-backup to write without keeping what the instrument holds" << std::endl;

    if (result != x47263_midi::MidiCommunicationNoError)
        return exitCommunication + result;

    // The edit buffer transfer is never marked as verified, since --no-verify and --no-backup act
    // on slot writes only.
    out << "sent " << source.getFullPathName() << (write != nullptr && verify ? " (verified)" : "") << std::endl;
    return 0;
}
} // namespace zdrtool
