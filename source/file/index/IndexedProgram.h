#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace file::index
{
/** One program the index knows, and where it lives. */
struct IndexedProgram
{
    juce::File file;
    int position = 0;              ///< 0-based: library slot (0..13 = A1..B7) or program number in a preset/syx file
    juce::String positionLabel;    ///< "A1".."B7" for libraries, history and a .syx of numbered dumps, "1".."N" for presets and other .syx, "" for a .zdrprog
    juce::String name, author, comment;
    juce::String kind;             ///< "library", "program", "preset", "syx", "history"
    juce::String fingerprint;      ///< hex of the sound hash (the 80-byte record without its name)
};

struct SearchResults
{
    std::vector<IndexedProgram> rows;
    int total = 0;
};

/** Copies of one sound (sameSound), or programs sharing a name with different sounds. */
struct DuplicateGroup
{
    bool sameSound = true;
    std::vector<IndexedProgram> copies;
};

struct IndexProgress
{
    int filesDone = 0, filesTotal = 0, unreadable = 0;
    bool upToDate = false;
    int filesRead = 0; ///< of the files done, those read because they were new or changed
    juce::String problem; ///< why the pass could not store everything it read; empty when it did
};
} // namespace file::index
