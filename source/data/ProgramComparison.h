#pragma once

#include "data/LibraryData.h"

namespace x47263_data
{
/** How one program differs from another: the fields the program table shows, by name, and the
    other bytes of the record, by offset. */
struct ProgramComparison
{
    struct Field
    {
        const char* name; ///< as the table's column says it ("Name", "VCO1", ...)
        juce::String before, after;
        bool differs() const { return before != after; }
    };

    std::vector<Field> fields;
    std::vector<int> otherBytes; ///< offsets outside the shown fields whose bytes differ

    bool differs() const;

    static ProgramComparison of (const ProgramData& before, const ProgramData& after);
};

/** One slot of two libraries side by side. */
struct SlotComparison
{
    int slot = 0;
    juce::String nameBefore, nameAfter;
    bool differs = false; ///< any byte of the record
};

std::vector<SlotComparison> compareLibraries (const LibraryData& before, const LibraryData& after);
} // namespace x47263_data
