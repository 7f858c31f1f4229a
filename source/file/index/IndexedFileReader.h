#pragma once

#include "data/ProgramData.h"
#include <functional>

namespace file::index
{
/** The kinds of file the index reads, by the names it stores. */
namespace Kind
{
constexpr const char* library = "library";
constexpr const char* program = "program";
constexpr const char* preset = "preset";
constexpr const char* sysEx = "syx";
constexpr const char* history = "history";
constexpr const char* midiFile = "mid";
constexpr const char* archive = "zip";
constexpr const char* hexText = "txt";
} // namespace Kind

/** The kind of an ordinary file by its extension; empty for a file the index does not read. */
juce::String kindForExtension (const juce::File& file);

using ProgramVisitor = std::function<void (int position, const juce::String& label, const x47263_data::ProgramData&)>;

/** Reads a file of the kind with the librarian's own readers and their bounds, and hands over
    each program it holds in order. False (and nothing handed over) when it does not read. */
bool readProgramsOf (const juce::File& file, const juce::String& kind, const ProgramVisitor& visit);
} // namespace file::index
