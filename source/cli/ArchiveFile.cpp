/*
 * Reads one user file for the command-line tool and reports failures in English. The archive is
 * opened once to settle its kind and basic facts, then read again by the reader for that kind,
 * which fills the matching member of the result. Read errors come back as codes, with 0 for
 * success, so a command can return them as they are.
 */
#include "cli/ArchiveFile.h"
#include "foundation/CTRVResource.h"
#include "cli/Subcommand.h"
#include "file/ProgramFiles.h"
#include "file/SysExFile.h"
#include <ostream>

namespace zdrtool
{
FileKind kindOf (const juce::File& file, const x47263_file::ZipLibraryFileReader& archive)
{
    // Lower case, so LIVE.ZDRLIB counts as a library like live.zdrlib.
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == x47263_file::libraryFileExtension)
        return FileKind::library;

    if (extension == x47263_file::programFileExtension)
        return FileKind::program;

    if (extension == x47263_file::presetFileExtension || extension == x47263_file::importedPresetFileExtension)
        return FileKind::preset;

    // Asked before the program count, so a preset that holds a single program is not taken for a
    // program file.
    if (! archive.getPresetInformation().empty())
        return FileKind::preset;

    // An archive with no programs, or with two or more, counts as a library.
    return archive.getPrograms().size() == 1 ? FileKind::program : FileKind::library;
}

const char* describeKind (FileKind kind)
{
    switch (kind)
    {
        case FileKind::program:
            return "program file";
        case FileKind::preset:
            return "preset file";
        case FileKind::library:
            break;
    }

    return "library file";
}

int readArchiveFile (const juce::File& file, ArchiveFile& result, std::ostream& err)
{
    // SysEx is turned away before the archive reader sees it, so the message can name the convert
    // command.
    if (file.hasFileExtension (x47263_file::sysExFileExtension))
    {
        const CTRVResource english ("en");
        err << file.getFullPathName() << ": " << english.getText (file::getReadErrorKey (file::ReadErrorInvalidType))
            << " Convert a SysEx file first: zdrtool convert " << file.getFileName() << " OUT.zdrlib" << std::endl;
        return file::ReadErrorInvalidType;
    }

    x47263_file::ZipLibraryFileReader archive (file);
    auto code = archive.readArchive();

    if (code == file::ReadErrorNoError)
    {
        // These fields are filled before the second read, so they hold values even when that read
        // fails.
        result.kind = kindOf (file, archive);
        result.product = archive.getProduct();
        result.programsInArchive = (int) archive.getPrograms().size();

        // The same readers the librarian uses, so the tool shows what the program would load.
        switch (result.kind)
        {
            case FileKind::library:
                code = x47263_file::LibraryFileReader (&result.library).read (file);
                break;
            case FileKind::program:
                code = x47263_file::ProgramFileReader (&result.program).read (file);
                break;
            case FileKind::preset:
                code = x47263_file::PresetFileReader (&result.preset).read (file);
                break;
        }
    }

    // Covers both passes: code comes from the archive reader or, if that succeeded, from the
    // reader for the kind.
    if (code != file::ReadErrorNoError)
    {
        const CTRVResource english ("en");
        err << file.getFullPathName() << ": " << english.getText (file::getReadErrorKey (code)) << std::endl;
    }

    return code;
}

int readFileArgument (const juce::StringArray& arguments, const char* command, juce::File& file, ArchiveFile& result, std::ostream& err)
{
    const auto given = parseArguments (arguments, command, { 1 }, err);

    if (! given)
        return exitUsage;

    file = given->file (0);
    return readArchiveFile (file, result, err);
}
} // namespace zdrtool
