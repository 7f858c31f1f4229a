#pragma once

#include "data/LibraryData.h"
#include <iosfwd>

namespace zdrtool
{
/** The file formats that hold programs, told by the extension. */
enum class Format
{
    unknown,
    library,
    program,
    sysEx,
    midiFile,
    archive, ///< read only: a zip of any of these
    text,    ///< read as hex dumps, written as the program names
    csv      ///< written only
};

Format formatOf (const juce::File& file);

/** What was read: one program without a slot, or programs in library slots. */
struct Programs
{
    bool single = false;
    x47263_data::ProgramData program;
    x47263_data::LibraryData library;
    std::vector<int> slots;
    juce::String notes; ///< what was left out, for a summary line
};

/** Reads a library, program, SysEx, MIDI, archive or hex text file; slots (when given) pick a library's slots or place a
    SysEx file's dumps. On failure prints the English text of the error on err and returns its code. */
int readPrograms (const juce::File& file, Format format, const std::vector<int>& slots, Programs& result, std::ostream& err);

/** The English text of a localisation key, whatever the user's language. */
juce::String englishText (const juce::String& key);
} // namespace zdrtool
