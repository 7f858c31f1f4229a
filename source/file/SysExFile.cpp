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

SysExFileReader::Result SysExFileReader::read (const juce::File& file)
{
    dumps.clear();
    skipped = 0;

    juce::FileInputStream in (file);

    if (file.isDirectory() || ! in.openedOk())
        return Result::cannotOpen;

    if (in.getTotalLength() > maximumFileSize)
        return Result::tooLarge;

    juce::MemoryBlock data;

    if (in.readIntoMemoryBlock (data, maximumFileSize + 1) > (size_t) maximumFileSize)
        return Result::tooLarge;

    return readData (data.getData(), data.getSize());
}

SysExFileReader::Result SysExFileReader::readData (const void* data, size_t numBytes)
{
    dumps.clear();
    skipped = 0;
    truncated = false;

    // Framed as the ports frame what they receive: F0 always starts a message, F7 ends it,
    // real-time bytes may sit anywhere, and any other status byte cuts the message short.
    // A message cut short, or left open at the end, still counts: it may be a damaged dump.
    struct MessageSink final : midi::MidiByteParser::Sink
    {
        explicit MessageSink (SysExFileReader& r) : reader (r) {}

        void shortMessage (const uint8_t*, uint32_t) override {}
        void sysExBytes (uint32_t, const uint8_t*) override {}

        void sysExCompleted (uint32_t, const uint8_t*, const uint8_t* message, uint32_t length) override
        {
            reader.takeMessage (message, length, true);
        }

        void sysExDropped (const uint8_t* message, uint32_t length) override { reader.takeMessage (message, length, false); }

        SysExFileReader& reader;
    } sink (*this);

    // No size limit: the file's own size bounds its messages.
    midi::MidiByteParser parser (sink, std::numeric_limits<size_t>::max());
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t done = 0; done < numBytes;)
    {
        const auto run = std::min (numBytes - done, (size_t) std::numeric_limits<int>::max());
        parser.parse (bytes + done, (int) run);
        done += run;
    }

    parser.finish();

    if (truncated)
    {
        dumps.clear();
        return Result::truncatedDump;
    }

    return dumps.empty() ? Result::noProgramDumps : Result::ok;
}

void SysExFileReader::takeMessage (const juce::uint8* message, size_t length, bool complete)
{
    using Info = x47263_midi::AnalyzedInformation;
    const auto info = x47263_midi::analyzeMessage (message, length, x47263_midi::zundraFamilyCode);

    // A dump of ours cut short (or without its end byte) would give a wrong program.
    const bool isDump = info.type == Info::programDump || info.type == Info::currentProgramDump || info.type == Info::globalDump;

    if (info.type == Info::broken || (isDump && ! complete))
    {
        truncated = true;
        return;
    }

    if (info.type != Info::programDump && info.type != Info::currentProgramDump)
    {
        ++skipped;
        return;
    }

    SysExProgramDump dump;
    dump.programNumber = info.type == Info::programDump ? (int) info.value : SysExProgramDump::editBuffer;
    std::copy_n (static_cast<const juce::uint8*> (info.data.getData()), dump.binary.size(), dump.binary.begin());
    dumps.push_back (dump);
}

juce::String SysExFileReader::getMessageKey (Result result)
{
    switch (result)
    {
        case Result::ok: return textKey ("ReadErrorNoError");
        case Result::cannotOpen: return textKey ("ReadErrorOpenFile");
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

    for (auto slot : slotsForEditBufferDumps)
        if (slot >= 0 && slot < x47263_data::numLibrarySlots && std::find (targets.begin(), targets.end(), slot) == targets.end())
            targets.push_back (slot);

    SysExPlacement placement;
    size_t nextTarget = 0;
    int nextFollowing = targets.empty() ? 0 : targets.back() + 1;

    for (const auto& dump : dumps)
    {
        int slot = dump.programNumber;

        if (slot == SysExProgramDump::editBuffer)
            slot = nextTarget < targets.size() ? targets[nextTarget++] : nextFollowing++;

        if (slot < 0 || slot >= x47263_data::numLibrarySlots)
        {
            ++placement.unplaced;
            continue;
        }

        x47263_data::ProgramData program;
        program.getBinary() = dump.binary;
        placement.programs[slot] = program;
    }

    return placement;
}

juce::MemoryBlock makeSysExProgramDumps (const x47263_data::LibraryData& library, const std::vector<int>& slots)
{
    juce::MemoryBlock bytes;

    for (auto slot : slots)
    {
        const auto dump = x47263_midi::makeProgramDump (fileChannel, slot, library.getProgram (slot).getBinary().data());
        bytes.append (dump.data(), dump.size());
    }

    return bytes;
}

juce::MemoryBlock makeSysExEditBufferDump (const x47263_data::ProgramData& program)
{
    const auto dump = x47263_midi::makeCurrentProgramDump (fileChannel, program.getBinary().data());
    return { dump.data(), dump.size() };
}

int writeSysExFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return file::toWriteError (file::SafeFileWriter::replaceWithData (file, bytes.getData(), bytes.getSize()));
}
} // namespace x47263_file
