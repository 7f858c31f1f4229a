/*
 * Reads a file of any supported format into one Programs value, so that a command need not care
 * where the programs came from. readPrograms chooses the reader by format: readSysEx for SysEx
 * files, readImported for MIDI, zip and text, and readArchiveFile for the rest. The first two
 * collect dumps and let placeSysExDumps assign them to library slots. Each path returns 0 on
 * success or a read error code after writing to err, and adds to result rather than clearing it,
 * so callers pass a fresh Programs.
 */
#include "cli/ProgramSources.h"
#include "foundation/CTRVResource.h"
#include "cli/ArchiveFile.h"
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/DumpFiles.h"
#include "file/ProgramImport.h"
#include "file/ProgramListText.h"
#include "file/SysExFile.h"
#include <numeric>
#include <ostream>

namespace zdrtool
{
namespace
{
std::vector<int> allSlots()
{
    std::vector<int> slots (x47263_data::numLibrarySlots);
    std::iota (slots.begin(), slots.end(), 0);
    return slots;
}

int readSysEx (const juce::File& file, const std::vector<int>& slots, Programs& result, std::ostream& err)
{
    x47263_file::SysExFileReader reader;

    if (const auto read = reader.read (file); read != x47263_file::SysExFileReader::Result::ok)
    {
        err << file.getFullPathName() << ": " << englishText (x47263_file::SysExFileReader::getMessageKey (read)) << std::endl;
        return x47263_file::SysExFileReader::getReadErrorCode (read);
    }

    const auto placement = x47263_file::placeSysExDumps (reader.getDumps(), slots);

    // Dumps were read but not one got a slot, which is an error; if at least one is placed, the
    // others are only counted in the notes.
    if (placement.programs.empty())
    {
        err << file.getFullPathName() << ": " << englishText ("ReadErrorInvalidProgramNumber") << std::endl;
        return file::ReadErrorInvalidProgramNumber;
    }

    for (const auto& [slot, program] : placement.programs)
    {
        result.library.getProgram (slot) = program;
        result.slots.push_back (slot);
    }

    // Each note starts with a comma, so the notes can be appended directly to a summary line.
    if (reader.getSkippedMessages() > 0)
        result.notes << ", " << reader.getSkippedMessages() << " other SysEx message(s) skipped";

    if (placement.unplaced > 0)
        result.notes << ", " << placement.unplaced << " dump(s) without a library slot skipped";

    return 0;
}

// Dumps found the way an import finds them, placed as a .syx file's are.
int readImported (const juce::File& file, const std::vector<int>& slots, Programs& result, std::ostream& err)
{
    x47263_file::ProgramImporter importer;
    importer.addPath (file);
    const auto& imported = importer.getResult();

    if (! imported.unreadablePaths.isEmpty())
    {
        err << file.getFullPathName() << ": " << englishText ("ReadErrorOpenFile") << std::endl;
        return file::ReadErrorOpenFile;
    }

    int damaged = 0, skipped = 0;

    for (const auto& source : imported.sources)
    {
        skipped += source.globalDumps + source.foreignMessages;

        // A damaged source is reported and counted but does not stop the read, so the good files
        // in a zip still come through.
        if (source.isDamaged())
        {
            ++damaged;
            err << source.getSourceName() << ": " << englishText (source.problemKey) << std::endl;
        }
    }

    if (imported.programs.empty())
    {
        // The loop above has already printed the text for each damaged source, so only the code is
        // returned here.
        if (damaged > 0)
            return file::ReadErrorFailedToReadProgramBinary;

        err << file.getFullPathName() << ": " << englishText ("SysExErrorNoProgramDumps") << std::endl;
        return file::ReadErrorProgramDataMissing;
    }

    // One dump per imported program, in the same order. placement.dumpOf holds indexes into this
    // list which are used below on imported.programs, so leaving out or reordering an entry here
    // would put the wrong program into a slot.
    std::vector<x47263_file::SysExProgramDump> dumps;

    for (const auto& program : imported.programs)
        dumps.push_back ({ program.programNumber, program.program.getBinary() });

    const auto placement = x47263_file::placeSysExDumps (dumps, slots);

    if (placement.programs.empty())
    {
        err << file.getFullPathName() << ": " << englishText ("ReadErrorInvalidProgramNumber") << std::endl;
        return file::ReadErrorInvalidProgramNumber;
    }

    // Programs from our own files inside an archive keep their author and comment.
    for (const auto& [slot, dump] : placement.dumpOf)
    {
        // Copies the imported program, not the dump's bytes. If dumpOf pairs slot 5 with dump 2,
        // slot 5 gets imported.programs[2].
        result.library.getProgram (slot) = imported.programs[dump].program;
        result.slots.push_back (slot);
    }

    if (skipped > 0)
        result.notes << ", " << skipped << " other SysEx message(s) skipped";

    if (placement.unplaced > 0)
        result.notes << ", " << placement.unplaced << " dump(s) without a library slot skipped";

    if (damaged > 0)
        result.notes << ", " << damaged << " damaged source(s) skipped";

    return 0;
}
} // namespace

// Goes by the name alone and does not open the file. The extension is lower-cased first, so
// BANK.SYX counts as .syx, and the extension constants must therefore be lower case with their
// dot.
Format formatOf (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == x47263_file::libraryFileExtension)
        return Format::library;

    if (extension == x47263_file::programFileExtension)
        return Format::program;

    if (extension == x47263_file::sysExFileExtension)
        return Format::sysEx;

    if (extension == x47263_file::midiFileExtension || extension == ".midi")
        return Format::midiFile;

    if (extension == ".zip")
        return Format::archive;

    if (extension == x47263_file::namesTextExtension)
        return Format::text;

    return extension == x47263_file::csvExtension ? Format::csv : Format::unknown;
}

// Creates a new English resource on each call, which suits the occasional error message.
juce::String englishText (const juce::String& key) { return CTRVResource ("en").getText (key); }

int readPrograms (const juce::File& file, Format format, const std::vector<int>& slots, Programs& result, std::ostream& err)
{
    if (format == Format::sysEx)
        return readSysEx (file, slots, result, err);

    if (format == Format::midiFile || format == Format::archive || format == Format::text)
        return readImported (file, slots, result, err);

    ArchiveFile archive;

    if (const auto code = readArchiveFile (file, archive, err); code != 0)
        return code;

    // The format argument decides what is taken from the archive, so it has to match what the file
    // holds. A single program has no slot, and slots is ignored for it.
    if (format == Format::program)
    {
        result.single = true;
        result.program = archive.program;
    }
    else
    {
        // The whole library is copied whatever slots says; slots only narrows which of its
        // programs result.slots names, and an empty list means all of them.
        result.library = archive.library;
        result.slots = slots.empty() ? allSlots() : slots;
    }

    return 0;
}

} // namespace zdrtool
