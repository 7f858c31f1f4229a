#include "cli/ArchiveFile.h"
#include "cli/InstrumentSession.h"
#include "cli/Subcommand.h"
#include <ostream>

namespace zdrtool
{
int runSend (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    ConnectionOptions options;

    if (! parseConnectionOptions (arguments, "send", options, err))
        return exitUsage;

    std::vector<int> slots;

    if (options.positional.size() != 1 || (options.hasSlots && ! parseSlotList (options.slots, slots)))
    {
        err << "usage: zdrtool send FILE [--slots A1,B3,...] [--in NAME --out NAME]" << std::endl;
        return exitUsage;
    }

    const auto source = juce::File::getCurrentWorkingDirectory().getChildFile (options.positional[0]);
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

    std::unique_ptr<midi::MidiCommunicationProcess> process;
    const auto connection = session.getConnection();

    if (archive.kind == FileKind::program)
    {
        if (slots.empty())
            process = std::make_unique<x47263_midi::TransmitCurrentProgramProcess> (archive.program, connection);
        else
        {
            archive.library.getProgram (slots.front()) = archive.program;
            process = std::make_unique<x47263_midi::WriteSelectedProgramProcess> (slots, archive.library, connection);
        }
    }
    else if (options.hasSlots)
    {
        process = std::make_unique<x47263_midi::WriteSelectedProgramProcess> (slots, archive.library, connection);
    }
    else
    {
        process = std::make_unique<x47263_midi::WriteLibraryProcess> (archive.library, connection);
    }

    if (const auto result = session.run (*process, out, err); result != x47263_midi::MidiCommunicationNoError)
        return exitCommunication + result;

    out << "sent " << source.getFullPathName() << std::endl;
    return 0;
}
} // namespace zdrtool
