/*
 * Turns raw SysEx bytes into program dumps, decides which library slot a dump lands in, and builds
 * dumps again for writing. Reading runs from the framer, which cuts the stream into messages, to
 * the collector, which classifies them and fills a SysExContent it holds by reference. The framer
 * has to be interrupted after the last bytes, so that a message still open is judged too. One
 * damaged dump makes the reader drop the whole set, whereas placement merely counts the dumps that
 * fit no slot.
 */
#include "file/SysExFile.h"
#include "foundation/CTRVResource.h"
#include "file/SafeFileWriter.h"
#include "midi/InstrumentMessages.h"
#include "midi/MidiByteParser.h"
#include <limits>

namespace x47263_file
{
namespace
{
// Files carry no channel; the instrument's own default is the one every tool expects.
constexpr int fileChannel = 0;

} // namespace

int SysExContent::editBufferDumps() const noexcept
{
    return (int) std::count_if (dumps.begin(), dumps.end(), [] (const SysExProgramDump& d) { return d.programNumber == SysExProgramDump::editBuffer; });
}

void SysExDumpCollector::take (const juce::uint8* message, size_t length, bool complete)
{
    using Info = x47263_midi::AnalyzedInformation;
    const auto info = x47263_midi::analyzeMessage (message, length, x47263_midi::zundraFamilyCode);

    // A dump of ours cut short (or without its end byte) would give a wrong program. Cut right
    // after its function byte, it is too short for the classifier: the header tells.
    const bool isDump = info.type == Info::programDump || info.type == Info::currentProgramDump || info.type == Info::globalDump;
    // The length test comes first, which keeps the reads up to message[6] inside the message. The
    // mask lets any low nibble of the third byte pass, and the family code is put together high
    // byte first: bytes 01 and 44 compare as 0x0144.
    const bool cutAfterItsHeader = ! complete && length == 7 && message[1] == x47263_midi::manufacturerId
                                && (message[2] & 0xF0) == 0x30 && ((message[4] << 8) | message[5]) == x47263_midi::zundraFamilyCode
                                && (message[6] == 0x4C || message[6] == 0x40 || message[6] == 0x51);

    // Damage is ruled out before anything is counted or copied, so a shortened dump never reaches
    // the copy below. A cut message that is neither broken nor one of our dumps counts among the
    // other messages.
    if (info.type == Info::broken || (isDump && ! complete) || cutAfterItsHeader)
    {
        // Dumps taken earlier stay in the content here; readData() discards them once it sees the
        // flag.
        content.damaged = true;
        return;
    }

    if (info.type == Info::globalDump)
    {
        ++content.globalDumps;
        return;
    }

    if (info.type != Info::programDump && info.type != Info::currentProgramDump)
    {
        ++content.otherMessages;
        return;
    }

    SysExProgramDump dump;
    dump.programNumber = info.type == Info::programDump ? (int) info.value : SysExProgramDump::editBuffer;
    // The array's size sets the copy length, so info.data must hold at least that many bytes.
    std::copy_n (static_cast<const juce::uint8*> (info.data.getData()), dump.binary.size(), dump.binary.begin());
    content.dumps.push_back (dump);
}

//==============================================================================
struct SysExStreamFramer::Sink final : midi::MidiByteParser::Sink
{
    explicit Sink (SysExDumpCollector& c) : collector (c) {}

    void shortMessage (const uint8_t*, uint32_t) override {}
    void sysExBytes (uint32_t, const uint8_t*) override {}
    // Both endings lead to the same collector and differ only in the flag; the partial bytes can
    // be ignored because the whole message is passed at the end.
    void sysExCompleted (uint32_t, const uint8_t*, const uint8_t* message, uint32_t length) override { collector.take (message, length, true); }
    void sysExDropped (const uint8_t* message, uint32_t length) override { collector.take (message, length, false); }

    SysExDumpCollector& collector;
};

// No size limit: the stream's own source bounds its messages.
SysExStreamFramer::SysExStreamFramer (SysExDumpCollector& collector)
    : sink (std::make_unique<Sink> (collector)), parser (std::make_unique<midi::MidiByteParser> (*sink, std::numeric_limits<size_t>::max()))
{
}

// Defined here because the header only declares Sink and MidiByteParser, and unique_ptr needs the
// complete types to delete them.
SysExStreamFramer::~SysExStreamFramer() = default;

void SysExStreamFramer::add (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    size_t done = 0;

    // Whole messages, what files mostly hold, go straight to the collector; the rest (a message
    // split between runs, real-time bytes inside one, bytes between messages) through the parser.
    while (done < numBytes && bytes[done] == 0xF0 && ! parser->isInSysEx())
    {
        auto end = done + 1;

        while (end < numBytes && bytes[end] < 0x80)
            ++end;

        // Leaving without moving done hands the message to the parser from its F0 on. F0 01 F8 02
        // F7, for example, stops at the F8 and takes that way.
        if (end == numBytes || bytes[end] != 0xF7)
            break;

        sink->collector.take (bytes + done, end + 1 - done, true);
        done = end + 1;
    }

    // From here on the parser gets all the remaining bytes, whole messages included, and keeps its
    // state for the next add().
    while (done < numBytes)
    {
        // The parser counts in int, so a larger block goes in as several runs instead of being
        // narrowed.
        const auto run = std::min (numBytes - done, (size_t) std::numeric_limits<int>::max());
        parser->parse (bytes + done, (int) run);
        done += run;
    }
}

void SysExStreamFramer::interrupt() { parser->finish(); }

//==============================================================================
SysExFileReader::Result SysExFileReader::read (const juce::File& file)
{
    // Emptied before loading, so a file that fails to load leaves no dumps of an earlier one.
    content = {};
    juce::MemoryBlock data;
    const auto loaded = file::loadRegularFile (file, maximumFileSize, data);

    if (! loaded.ok())
        return loaded.tooLarge ? Result::tooLarge : loaded.outcome == file::OpenOutcome::notRegular ? Result::notRegular : Result::cannotOpen;

    return readData (data.getData(), data.getSize());
}

SysExFileReader::Result SysExFileReader::readData (const void* data, size_t numBytes)
{
    content = {};
    SysExDumpCollector collector (content);

    {
        SysExStreamFramer framer (collector);
        framer.add (data, numBytes);
        // Must precede the check of the damaged flag: a dump without its F7 at the end of the data
        // is reported only now.
        framer.interrupt();
    }

    if (content.damaged)
    {
        // Only the dumps go; the counters and the flag stay readable through getContent().
        content.dumps.clear();
        return Result::truncatedDump;
    }

    return content.dumps.empty() ? Result::noProgramDumps : Result::ok;
}

juce::String SysExFileReader::getMessageKey (Result result)
{
    switch (result)
    {
        case Result::ok: return textKey ("ReadErrorNoError");
        case Result::cannotOpen: return textKey ("ReadErrorOpenFile");
        case Result::notRegular: return textKey ("ReadErrorNotRegularFile");
        case Result::tooLarge: return textKey ("SysExErrorFileTooLarge");
        case Result::noProgramDumps: return textKey ("SysExErrorNoProgramDumps");
        case Result::truncatedDump: return textKey ("SysExErrorTruncatedDump");
    }

    return textKey ("ReadErrorReadData");
}

int SysExFileReader::getReadErrorCode (Result result)
{
    switch (result)
    {
        case Result::ok: return file::ReadErrorNoError;
        case Result::cannotOpen: return file::ReadErrorOpenFile;
        case Result::notRegular: return file::ReadErrorNotRegularFile;
        // Shares its code with the fallback below, so the exit code is less exact than the message
        // key.
        case Result::tooLarge: return file::ReadErrorReadData;
        case Result::noProgramDumps: return file::ReadErrorProgramDataMissing;
        case Result::truncatedDump: return file::ReadErrorFailedToReadProgramBinary;
    }

    return file::ReadErrorReadData;
}

//==============================================================================
SysExPlacement placeSysExDumps (const std::vector<SysExProgramDump>& dumps, const std::vector<int>& slotsForEditBufferDumps)
{
    std::vector<int> targets;

    // Slots out of range and repeats are dropped, the order of the rest is kept: 3, 3, -1, 5
    // becomes 3, 5.
    for (auto slot : slotsForEditBufferDumps)
        if (slot >= 0 && slot < x47263_data::numLibrarySlots && std::find (targets.begin(), targets.end(), slot) == targets.end())
            targets.push_back (slot);

    SysExPlacement placement;
    size_t nextTarget = 0;
    // Counts on from the last slot listed, not the highest. With targets 3 and 5, three
    // edit-buffer dumps go to 3, 5 and 6; without targets they go to 0, 1 and 2.
    int nextFollowing = targets.empty() ? 0 : targets.back() + 1;

    for (size_t i = 0; i < dumps.size(); ++i)
    {
        const auto& dump = dumps[i];
        int slot = dump.programNumber;

        if (slot == SysExProgramDump::editBuffer)
            slot = nextTarget < targets.size() ? targets[nextTarget++] : nextFollowing++;

        // Also catches nextFollowing once it has run past the last slot.
        if (slot < 0 || slot >= x47263_data::numLibrarySlots)
        {
            ++placement.unplaced;
            continue;
        }

        x47263_data::ProgramData program;
        program.getBinary() = dump.binary;
        // Assignment replaces an earlier dump for the slot, and both maps are written together, so
        // they hold the same keys.
        placement.programs[slot] = program;
        placement.dumpOf[slot] = i;
    }

    return placement;
}

juce::MemoryBlock makeSysExProgramDumps (const x47263_data::LibraryData& library, const std::vector<int>& slots)
{
    juce::MemoryBlock bytes;

    for (auto slot : slots)
    {
        // The slot both selects the program and becomes the number in the dump, so it must be
        // valid for the library.
        const auto dump = x47263_midi::makeProgramDump (fileChannel, slot, library.getProgram (slot).getBinary().data());
        bytes.append (dump.data(), dump.size());
    }

    return bytes;
}

juce::MemoryBlock makeSysExEditBufferDump (const x47263_data::ProgramData& program)
{
    // No program number goes in, so reading the dump back yields an editBuffer one.
    const auto dump = x47263_midi::makeCurrentProgramDump (fileChannel, program.getBinary().data());
    return { dump.data(), dump.size() };
}

int writeSysExFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return file::toWriteError (file::SafeFileWriter::replaceWithData (file, bytes.getData(), bytes.getSize()));
}
} // namespace x47263_file
