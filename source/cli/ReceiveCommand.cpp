#include "foundation/CTRVResource.h"
#include "cli/InstrumentSession.h"
#include "cli/Subcommand.h"
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/SnapshotHistory.h"
#include <ostream>

namespace zdrtool
{
int runReceive (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto given = parseArguments (arguments, "receive",
                                       { 1, {}, slotsOption | portOptions, "OUT.zdrlib [--slots A1,B3,...] [--in NAME --out NAME]" }, err);

    if (! given)
        return exitUsage;

    const auto& options = *given;
    const auto& slots = options.slots;
    const auto target = options.file (0);
    x47263_data::LibraryData library;

    // Received slots go into the existing library, as in the librarian; a file that does
    // not read is left alone rather than replaced by a mostly empty one.
    if (options.hasSlots && target.existsAsFile())
    {
        if (const auto code = x47263_file::LibraryFileReader (&library).read (target); code != file::ReadErrorNoError)
        {
            err << target.getFullPathName() << ": " << localised (file::getReadErrorKey (code)) << std::endl;
            return code;
        }
    }

    InstrumentSession session;

    if (! session.connect (options, err))
        return exitNoInstrument;

    // The process fills a copy, so a failure leaves nothing half received.
    auto received = library;
    std::unique_ptr<midi::MidiCommunicationProcess> process;

    if (options.hasSlots)
        process = std::make_unique<x47263_midi::ReceiveSelectedProgramProcess> (slots, received, session.getConnection());
    else
        process = std::make_unique<x47263_midi::ReceiveLibraryProcess> (received, session.getConnection());

    if (const auto result = session.run (*process, out, err); result != x47263_midi::MidiCommunicationNoError)
        return exitCommunication + result;

    // Only the slots that came from the instrument go into the history.
    const auto kept = keepInHistory (received, options.hasSlots ? slots : std::vector<int> {}, file::SnapshotKind::received, err);

    if (const auto code = x47263_file::LibraryFileWriter (&received).write (target); code != file::WriteErrorNoError)
    {
        err << target.getFullPathName() << ": " << localised (file::getWriteErrorKey (code)) << std::endl;
        return exitCannotWrite;
    }

    out << "wrote " << target.getFullPathName() << std::endl;

    if (kept.isNotEmpty())
        out << kept << std::endl;

    return 0;
}
} // namespace zdrtool
