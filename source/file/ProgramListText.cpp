/*
 * Turns chosen library slots into rows, then rows into plain text or CSV bytes; rows point at
 * programs without copying them, so those programs must outlive the rows.
 */
#include "file/ProgramListText.h"

namespace x47263_file
{
std::vector<ProgramListRow> programListRows (const x47263_data::LibraryData& library, const std::vector<int>& slots)
{
    std::vector<ProgramListRow> rows;

    for (auto slot : slots)
        rows.push_back ({ x47263_data::LibraryData::getSlotName (slot), &library.getProgram (slot) });

    return rows;
}

juce::String makeProgramNamesText (const std::vector<ProgramListRow>& rows)
{
    juce::String text;

    // An empty slot drops its separating space too, so the line starts with the name.
    for (const auto& row : rows)
        text << (row.slot.isEmpty() ? juce::String() : row.slot + " ") << row.program->getName() << "\n";

    return text;
}

juce::String csvField (const juce::String& text)
{
    if (! text.containsAnyOf (",\"\r\n"))
        return text;

    // Inner quotes are doubled before the outer pair goes on: say "hi" becomes "say ""hi""".
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

juce::MemoryBlock makeProgramListCsv (const std::vector<ProgramListRow>& rows)
{
    juce::String text ("Slot,Name,Author,Comment\r\n");

    for (const auto& row : rows)
        text << row.slot << "," << csvField (row.program->getName()) << "," << csvField (row.program->getInformation().Programmer) << ","
             << csvField (row.program->getInformation().Comment) << "\r\n";

    juce::MemoryBlock bytes ("\xEF\xBB\xBF", 3);
    // The byte count leaves out the terminating null, so none ends up in the file.
    bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return bytes;
}
} // namespace x47263_file
