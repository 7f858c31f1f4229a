/*
 * Converts between the librarian's own files, SysEx, MIDI files and lists, told apart by
 * extension. The source is read into one Programs value, which holds either a single program
 * without a slot or a library with a list of slots; its single flag decides which half counts.
 * Before writing, runConvert moves a single program into the library when a slot is named or the
 * target is a library, and write then picks the writer for the target format. A failed check
 * returns before the target is touched.
 */
#include "foundation/CTRVResource.h"
#include "cli/ArchiveFile.h"
#include "cli/InstrumentSession.h"
#include "cli/ProgramSources.h"
#include "cli/Subcommand.h"
#include "file/ProgramFiles.h"
#include "file/DumpFiles.h"
#include "file/ProgramListText.h"
#include "file/SysExFile.h"
#include "file/SafeFileWriter.h"
#include <numeric>
#include <ostream>

namespace zdrtool
{
namespace
{
// The dumps a .syx or .mid file gets: numbered ones, or one to the edit buffer for a single program.
juce::MemoryBlock dumpsOf (const Programs& programs)
{
    return programs.single ? x47263_file::makeSysExEditBufferDump (programs.program)
                           : x47263_file::makeSysExProgramDumps (programs.library, programs.slots);
}

std::vector<x47263_file::ProgramListRow> rowsOf (const Programs& programs)
{
    // The row points into programs, so programs must outlive the rows. Its slot part stays empty
    // because a single program has none.
    if (programs.single)
        return { { {}, &programs.program } };

    return x47263_file::programListRows (programs.library, programs.slots);
}

int replaceFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Translated to the write error codes, so write can report each format's failure in the same
    // way.
    return file::toWriteError (file::SafeFileWriter::replaceWithData (file, bytes.getData(), bytes.getSize()));
}

int write (const juce::File& file, Format format, const Programs& programs, std::ostream& err)
{
    int code = 0;

    switch (format)
    {
        case Format::library:
            code = x47263_file::LibraryFileWriter (&programs.library).write (file);
            break;

        case Format::program:
            // front() needs at least one slot; runConvert lets a program file through only with a
            // single program or exactly one slot.
            code = x47263_file::ProgramFileWriter (programs.single ? &programs.program : &programs.library.getProgram (programs.slots.front())).write (file);
            break;

        case Format::sysEx:
            code = x47263_file::writeSysExFile (file, dumpsOf (programs));
            break;

        case Format::midiFile:
            code = replaceFile (file, x47263_file::makeMidiFileOfDumps (dumpsOf (programs)));
            break;

        case Format::text:
        {
            const auto text = x47263_file::makeProgramNamesText (rowsOf (programs));
            // The byte count leaves out the terminating zero, so none ends up in the file.
            code = replaceFile (file, { text.toRawUTF8(), text.getNumBytesAsUTF8() });
            break;
        }

        case Format::csv:
            code = replaceFile (file, x47263_file::makeProgramListCsv (rowsOf (programs)));
            break;

        // runConvert refuses these targets beforehand; the cases complete the switch.
        case Format::archive:
        case Format::unknown:
            break;
    }

    if (code == 0)
        return 0;

    err << file.getFullPathName() << ": " << englishText (file::getWriteErrorKey (code)) << std::endl;
    return exitCannotWrite;
}
} // namespace

int runConvert (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto given = parseArguments (arguments, "convert", { 2, {}, slotsOption }, err);

    if (! given)
        return exitUsage;

    const auto& slots = given->slots;
    const auto hasSlots = given->hasSlots;
    const auto source = given->file (0);
    const auto target = given->file (1);
    const auto from = formatOf (source);
    const auto to = formatOf (target);

    // Not symmetrical: a zip can only be read and a CSV list only written, while text works both
    // ways.
    if (from == Format::unknown || from == Format::csv || to == Format::unknown || to == Format::archive)
    {
        err << "zdrtool convert: IN is a library (.zdrlib), program (.zdrprog), SysEx (.syx), MIDI (.mid), zip (.zip) or hex text (.txt) file;\n"
               "OUT a library, program, SysEx or MIDI file, the names as text (.txt) or a CSV list (.csv); told by their extension"
            << std::endl;
        return exitUsage;
    }

    Programs programs;

    if (const auto code = readPrograms (source, from, slots, programs, err); code != 0)
        return code;

    // A program without a slot takes the one slot --slots names.
    if (programs.single && hasSlots)
    {
        // With --slots naming two slots it would be unclear where the program goes, so exactly one
        // is required.
        if (slots.size() != 1)
        {
            err << "zdrtool convert: a single program goes to one slot" << std::endl;
            return exitUsage;
        }

        programs.library.getProgram (slots.front()) = programs.program;
        programs.slots = slots;
        // From here on it counts as a library program, so a SysEx target gets a numbered dump for
        // the slot and not one to the edit buffer.
        programs.single = false;
    }

    if (programs.single && to == Format::library)
    {
        // A library file needs a slot, so without --slots the program goes into the first one,
        // index 0.
        programs.library.getProgram (0) = programs.program;
        programs.slots = { 0 };
        programs.single = false;
    }

    // Two slots, or none, cannot become one program file. A single program has no slot list to
    // count and passes.
    if (to == Format::program && ! programs.single && programs.slots.size() != 1)
    {
        err << "zdrtool convert: a program file holds one program; " << source.getFileName() << " gives " << (int) programs.slots.size()
            << " (choose one with --slots)" << std::endl;
        return exitUsage;
    }

    if (const auto code = write (target, to, programs, err); code != 0)
        return code;

    // A single program leaves the slot list out of account, so it is counted as 1 here.
    const auto count = programs.single ? 1 : (int) programs.slots.size();
    out << "wrote " << target.getFullPathName() << ": " << count << (count == 1 ? " program" : " programs") << programs.notes << std::endl;
    return 0;
}
} // namespace zdrtool
