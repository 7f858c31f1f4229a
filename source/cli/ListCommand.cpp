/*
 * Prints a table of the programs in one file, one line each, whatever kind of file it is.
 * readFileArgument fills the archive, and its kind selects both the member to read and the form of
 * the slot column: slot names, a dash or running numbers.
 */
#include "cli/ArchiveFile.h"
#include "cli/Subcommand.h"
#include <ostream>

namespace zdrtool
{
namespace
{
void printRow (std::ostream& out, const juce::String& slot, const x47263_data::ProgramData& program)
{
    // The widths must match the header line in runList. Text longer than its cell is not cut and
    // shifts the rest of the row.
    const auto cell = [] (const juce::String& text, int width) { return text.paddedRight (' ', width); };
    out << cell (slot, 6) << cell (program.getName(), 18) << cell (program.getVco1ModeText(), 8) << cell (program.getVco2ModeText(), 8)
        << cell (program.getScaleText(), 7) << cell (program.getRepeatText(), 9) << program.getInformation().Programmer << "\n";
}
} // namespace

int runList (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    juce::File file;
    ArchiveFile archive;

    if (const auto code = readFileArgument (arguments, "list", file, archive, err); code != 0)
        return code;

    out << "Slot  Name              VCO1    VCO2    Scale  Repeat   Author\n";

    switch (archive.kind)
    {
        case FileKind::library:
            for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
                printRow (out, x47263_data::LibraryData::getSlotName (slot), archive.library.getProgram (slot));
            break;

        case FileKind::program:
            printRow (out, "-", archive.program);
            break;

        case FileKind::preset:
        {
            const auto count = archive.preset.getInformation().shownProgramCount();

            // Numbers start at 1 and have three digits, so index 0 is shown as "001" while
            // getProgram still takes 0.
            for (int i = 0; i < count; ++i)
                printRow (out, juce::String (i + 1).paddedLeft ('0', 3), archive.preset.getProgram (i));
            break;
        }
    }

    out.flush();
    return 0;
}
} // namespace zdrtool
