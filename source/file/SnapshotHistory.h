#pragma once

#include "data/LibraryData.h"
#include <juce_core/juce_core.h>
#include <vector>

namespace file
{
/** The kinds of snapshot, as their file names and library information spell them. */
namespace SnapshotKind
{
constexpr const char* received = "received";
constexpr const char* beforeWrite = "before write";
} // namespace SnapshotKind

/** One file in the history folder, as its name tells it. */
struct SnapshotEntry
{
    juce::File file;
    juce::Time time;   ///< local date and time from the name; 0 when the name does not give one
    juce::String kind; ///< from the name; empty when the name is not a snapshot's
    int sequence = 1;  ///< the number after the kind of a later snapshot within the same second
};

/** What a snapshot holds: a library whose listed slots came from the instrument. */
struct Snapshot
{
    x47263_data::LibraryData library;
    std::vector<int> slots; ///< ascending; the other slots hold nothing of the instrument's
    juce::String kind;
};

/** The instrument's earlier states: ordinary library files in one folder, read-only, named
    by local date, time and kind ("2026-12-16 10-42-07 received.zdrlib"). The program adds
    files and never changes or removes one. */
class SnapshotHistory
{
public:
    explicit SnapshotHistory (juce::File folder);

    const juce::File& getFolder() const noexcept { return folder; }

    /** Every library file in the folder, newest first, from the names alone (no file is opened). */
    std::vector<SnapshotEntry> list() const;

    enum class Outcome
    {
        written,
        unchanged, ///< the newest snapshot holds the same programs in the same slots
        failed
    };

    /** Keeps the listed slots (none listed: all 14) of the library as a snapshot of the kind taken at the time, unless
        the newest one holds the same. The file appears complete, with mode 0444, or not at all. */
    Outcome add (const x47263_data::LibraryData& library, std::vector<int> slots, const juce::String& kind,
                 juce::Time when = juce::Time::getCurrentTime(), juce::File* writtenFile = nullptr) const;

    /** Reads a snapshot or any library file (which then holds all 14 slots); a ReadError value. */
    static int read (const juce::File& file, Snapshot& snapshot);

    /** The slots of the newer snapshot whose programs differ from the older one's, or that the
        older one does not hold. */
    static std::vector<int> differingSlots (const Snapshot& newer, const Snapshot& older);

    /** "2026-12-16 10-42-07 received.zdrlib" */
    static juce::String fileNameFor (juce::Time when, const juce::String& kind);

    /** Reads a snapshot's file name; false for any other name. */
    static bool parseFileName (const juce::String& fileName, juce::Time& when, juce::String& kind, int* sequence = nullptr);

    /** "A1,B3" and back; an empty or unreadable text gives every slot. */
    static juce::String slotListText (const std::vector<int>& slots);
    static std::vector<int> parseSlotListText (const juce::String& text);

private:
    juce::File folder;
};
} // namespace file
