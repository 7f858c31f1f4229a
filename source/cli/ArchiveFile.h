#pragma once

#include "data/LibraryData.h"
#include "data/PresetData.h"
#include "file/ZipLibraryFile.h"
#include <iosfwd>

namespace zdrtool
{
enum class FileKind
{
    library,
    program,
    preset
};

/** One user file read the way the librarian reads its kind. */
struct ArchiveFile
{
    FileKind kind = FileKind::library;
    juce::String product;
    int programsInArchive = 0;
    x47263_data::LibraryData library;
    x47263_data::ProgramData program;
    x47263_data::PresetData preset;
};

/** The kind by extension; a name without a known extension by what the archive holds. */
FileKind kindOf (const juce::File& file, const x47263_file::ZipLibraryFileReader& archive);
const char* describeKind (FileKind kind);

/** Reads the file; on failure prints the English text of the read error on err and returns the code. */
int readArchiveFile (const juce::File& file, ArchiveFile& result, std::ostream& err);

/** The start of the commands on one FILE (info, list): takes it and reads it. Returns 0, or
    the command's exit code (wrong usage or the read error) after printing why on err. */
int readFileArgument (const juce::StringArray& arguments, const char* command, juce::File& file, ArchiveFile& result, std::ostream& err);
} // namespace zdrtool
