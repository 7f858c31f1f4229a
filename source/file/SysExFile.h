#pragma once

#include "foundation/RegularFile.h"
#include "data/LibraryData.h"
#include <map>
#include <memory>
#include <vector>

namespace midi
{
class MidiByteParser;
}

/** Raw SysEx files (.syx), the form every MIDI tool reads and writes: the instrument's own
    program dumps back to back, nothing else. The librarian's author and comment texts have
    no place in them. */
namespace x47263_file
{
constexpr const char* sysExFileExtension = ".syx";

/** One program dump found in a file. */
struct SysExProgramDump
{
    static constexpr int editBuffer = -1;

    int programNumber = editBuffer; ///< the slot a numbered dump writes; editBuffer for a current-program dump
    x47263_data::ProgramBinary binary {};
};

/** What a stream of SysEx held: the instrument's program dumps in order, and what else. */
struct SysExContent
{
    std::vector<SysExProgramDump> dumps;
    int globalDumps = 0;
    int otherMessages = 0; ///< other instruments' messages, requests, replies
    bool damaged = false;  ///< one of our dumps is cut short: nothing of the stream may be taken

    int editBufferDumps() const noexcept;
    int numberedDumps() const noexcept { return (int) dumps.size() - editBufferDumps(); }
};

/** Keeps the instrument's dumps among whole SysEx messages, however they were framed. */
class SysExDumpCollector
{
public:
    explicit SysExDumpCollector (SysExContent& target) : content (target) {}

    /** A message from its F0 on; complete when it ended with its F7, not when it was cut short. */
    void take (const juce::uint8* message, size_t length, bool complete);

private:
    SysExContent& content;
};

/** Frames raw bytes into SysEx messages for a collector, as the ports frame what they receive:
    F0 always starts a message, F7 ends it, real-time bytes may sit anywhere, and any other
    status byte cuts the message short. A message cut short, or left open at the end, still
    goes to the collector: it may be a damaged dump. */
class SysExStreamFramer
{
public:
    explicit SysExStreamFramer (SysExDumpCollector& collector);
    ~SysExStreamFramer();

    void add (const void* data, size_t numBytes);

    /** The stream breaks off here: a message in progress is cut short. */
    void interrupt();

private:
    struct Sink;
    std::unique_ptr<Sink> sink;
    std::unique_ptr<midi::MidiByteParser> parser;
};

class SysExFileReader
{
public:
    enum class Result
    {
        ok,
        cannotOpen,
        notRegular, ///< a pipe, device or socket, never read
        tooLarge,
        noProgramDumps, ///< no dump of ours in the file
        truncatedDump   ///< one of our dumps is cut short: the file is damaged and nothing is taken
    };

    /** Far above any bank of SysEx a synthesizer keeps; the file is read whole. */
    static constexpr juce::int64 maximumFileSize = 16 * 1024 * 1024;

    Result read (const juce::File& file);
    Result readData (const void* data, size_t numBytes);

    /** The program dumps, in file order. */
    const std::vector<SysExProgramDump>& getDumps() const noexcept { return content.dumps; }

    /** The SysEx messages that are not program dumps of the instrument: other instruments'
        messages, requests, global dumps. */
    int getSkippedMessages() const noexcept { return content.globalDumps + content.otherMessages; }

    const SysExContent& getContent() const noexcept { return content; }

    /** The localisation key of a result's message. */
    static juce::String getMessageKey (Result result);

    /** The read error code that stands for a result (the tool exits with it). */
    static int getReadErrorCode (Result result);

private:
    SysExContent content;
};

/** Where a file's dumps go in the library, slot by slot (a later dump for the same slot wins),
    with each program's author and comment empty. */
struct SysExPlacement
{
    std::map<int, x47263_data::ProgramData> programs;
    std::map<int, size_t> dumpOf; ///< each placed slot's dump, by its index in the list
    int unplaced = 0; ///< dumps for a program number beyond B7, or edit-buffer dumps beyond B7
};

/** Numbered dumps go to their slot; edit-buffer dumps fill the given slots in order and go on
    in the slots after the last of them (from A1 when none are given). */
SysExPlacement placeSysExDumps (const std::vector<SysExProgramDump>& dumps, const std::vector<int>& slotsForEditBufferDumps);

/** The programs of the given slots as program dumps, each with its program number. */
juce::MemoryBlock makeSysExProgramDumps (const x47263_data::LibraryData& library, const std::vector<int>& slots);

/** One program as a dump to the instrument's edit buffer. */
juce::MemoryBlock makeSysExEditBufferDump (const x47263_data::ProgramData& program);

/** Replaces the file with the bytes through the safe writer. A write error code. */
int writeSysExFile (const juce::File& file, const juce::MemoryBlock& bytes);
} // namespace x47263_file
