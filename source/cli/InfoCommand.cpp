/*
 * Prints what one file is, its product and its number of programs. readFileArgument checks the
 * arguments and loads the file, and its non-zero code is returned before anything goes to out.
 */
#include "cli/ArchiveFile.h"
#include "cli/Subcommand.h"
#include <ostream>

namespace zdrtool
{
int runInfo (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    juce::File file;
    ArchiveFile archive;

    if (const auto code = readFileArgument (arguments, "info", file, archive, err); code != 0)
        return code;

    out << "File:      " << file.getFullPathName() << "\n"
        << "Kind:      " << describeKind (archive.kind) << "\n"
        << "Product:   " << archive.product << "\n"
        << "Programs:  " << archive.programsInArchive << "\n";

    // The preset member is read for this kind alone; for the others the common lines above are the
    // whole output.
    if (archive.kind == FileKind::preset)
    {
        const auto& info = archive.preset.getInformation();
        out << "DataID:    " << info.DataID << "\n"
            << "Name:      " << info.Name << "\n"
            << "Author:    " << info.Author << "\n"
            << "Copyright: " << info.Copyright << "\n"
            << "Date:      " << info.Date << "\n"
            << "Prefix:    " << info.Prefix << "\n"
            << "Version:   " << info.Version << "\n"
            << "NumOfProg: " << info.NumOfProg << "\n";
    }

    out.flush();
    return 0;
}
} // namespace zdrtool
