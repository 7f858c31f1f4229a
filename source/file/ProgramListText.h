#pragma once

#include "data/LibraryData.h"
#include <vector>

/** Programs as lists for people: the names as plain text, and slot, name, author and comment
    as CSV, for printing or a set list. */
namespace x47263_file
{
constexpr const char* namesTextExtension = ".txt";
constexpr const char* csvExtension = ".csv";

struct ProgramListRow
{
    juce::String slot; ///< "A1".."B7"; empty for a program without a slot
    const x47263_data::ProgramData* program;
};

/** The rows of a library's slots, in the order given. */
std::vector<ProgramListRow> programListRows (const x47263_data::LibraryData& library, const std::vector<int>& slots);

/** One line a program: "A1 Soft Triangle" (the name alone without a slot). */
juce::String makeProgramNamesText (const std::vector<ProgramListRow>& rows);

/** "Slot,Name,Author,Comment" and a row a program, quoted where a field needs it, lines ending
    in CR LF, in UTF-8 with a byte order mark: spreadsheet programs then read Japanese right. */
juce::MemoryBlock makeProgramListCsv (const std::vector<ProgramListRow>& rows);

/** A field as CSV writes it: in double quotes, its own doubled, when it holds a comma, a quote or a line break. */
juce::String csvField (const juce::String& text);
} // namespace x47263_file
