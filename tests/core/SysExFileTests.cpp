/*
 * Checks the reading, writing and placing of .syx files that hold program dumps. The data comes
 * from a patterned library turned into dump bytes, which the tests join, cut or alter to build
 * whole files in memory. The reader yields dumps in file order, and placeSysExDumps then maps them
 * to slots: numbered dumps by their own number, edit-buffer dumps by the given slots. A file with
 * foreign messages still reads, with a count of those skipped, while one damaged dump of this
 * instrument makes the reader give back nothing.
 */
#include "file/ProgramFiles.h"
#include "file/SysExFile.h"
#include "midi/InstrumentMessages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::TemporaryFolder;
using x47263_data::LibraryData;
using x47263_data::ProgramData;
using x47263_file::SysExFileReader;
using x47263_file::SysExProgramDump;
using Bytes = std::vector<juce::uint8>;
using Result = SysExFileReader::Result;

namespace
{
/** Every byte value appears, top bits included, and no two slots are alike. */
LibraryData makeLibrary()
{
    LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
    {
        auto& program = library.getProgram (slot);
        // 101 is odd, so the first bytes of the 14 slots, slot * 101 modulo 256, all differ. Byte
        // 3 of slot 2 is (202 + 111) & 0xFF = 57.
        for (size_t i = 0; i < program.getBinary().size(); ++i)
            program.getBinary()[i] = (juce::uint8) ((slot * 101 + (int) i * 37) & 0xFF);
        // The author is set to show later that it does not survive a .syx file.
        program.getInformation().Programmer = "author " + juce::String (slot);
    }

    return library;
}

Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return { data, data + block.getSize() };
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

Bytes programDump (const LibraryData& library, int slot) { return toBytes (x47263_file::makeSysExProgramDumps (library, { slot })); }
Bytes editBufferDump (const ProgramData& program) { return toBytes (x47263_file::makeSysExEditBufferDump (program)); }
// The count must not exceed the size of the message, since the end iterator is computed without a
// check.
Bytes firstBytes (const Bytes& message, size_t count) { return { message.begin(), message.begin() + (std::ptrdiff_t) count }; }

Result readBytes (SysExFileReader& reader, const Bytes& bytes) { return reader.readData (bytes.data(), bytes.size()); }

std::vector<int> slotsOf (const x47263_file::SysExPlacement& placement)
{
    std::vector<int> slots;
    for (const auto& entry : placement.programs)
        slots.push_back (entry.first);
    return slots;
}
} // namespace

TEST (SysExFile, LibraryRoundTripsThroughAFileWithItsProgramNumbers)
{
    TemporaryFolder folder;
    const auto library = makeLibrary();
    const std::vector<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    const auto bytes = x47263_file::makeSysExProgramDumps (library, all);

    // The instrument's own program dumps, 102 bytes each, back to back.
    ASSERT_EQ (bytes.getSize(), 14u * 102u);
    const auto raw = toBytes (bytes);
    for (int slot = 0; slot < 14; ++slot)
    {
        // Of the nine header bytes, the one at index 7 is the program number, equal to the slot
        // here. The dump for slot 3 starts at 306 and its end byte 0xF7 is at 407.
        const Bytes header (raw.begin() + slot * 102, raw.begin() + slot * 102 + 9);
        EXPECT_EQ (header, (Bytes { 0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x4C, (juce::uint8) slot, 0x00 })) << slot;
        EXPECT_EQ (raw[(size_t) slot * 102 + 101], 0xF7);
    }

    const auto file = folder / "bank.syx";
    ASSERT_EQ (x47263_file::writeSysExFile (file, bytes), file::WriteErrorNoError);

    SysExFileReader reader;
    ASSERT_EQ (reader.read (file), Result::ok);
    EXPECT_EQ (reader.getSkippedMessages(), 0);
    ASSERT_EQ (reader.getDumps().size(), 14u);

    const auto placement = x47263_file::placeSysExDumps (reader.getDumps(), { 5 });
    EXPECT_EQ (placement.unplaced, 0);
    ASSERT_EQ (slotsOf (placement), all) << "numbered dumps ignore the selection";

    for (int slot = 0; slot < 14; ++slot)
    {
        EXPECT_EQ (placement.programs.at (slot).getBinary(), library.getProgram (slot).getBinary()) << slot;
        EXPECT_TRUE (placement.programs.at (slot).getInformation().Programmer.isEmpty()) << "a .syx file carries no author";
    }

    // Writing the read programs again gives the same bytes.
    LibraryData again;
    for (const auto& [slot, program] : placement.programs)
        again.getProgram (slot) = program;
    EXPECT_EQ (x47263_file::makeSysExProgramDumps (again, all), bytes);
}

TEST (SysExFile, SelectedSlotsKeepTheirNumbers)
{
    const auto library = makeLibrary();
    const auto bytes = x47263_file::makeSysExProgramDumps (library, { 9, 2 });

    SysExFileReader reader;
    ASSERT_EQ (reader.readData (bytes.getData(), bytes.getSize()), Result::ok);
    // No slots are given for placing, so the numbers in the dumps alone decide, whatever order
    // they were asked for in.
    const auto placement = x47263_file::placeSysExDumps (reader.getDumps(), {});
    ASSERT_EQ (slotsOf (placement), (std::vector<int> { 2, 9 }));
    EXPECT_EQ (placement.programs.at (2).getBinary(), library.getProgram (2).getBinary());
    EXPECT_EQ (placement.programs.at (9).getBinary(), library.getProgram (9).getBinary());
}

TEST (SysExFile, EditBufferDumpsFillTheGivenSlotsThenTheFollowingOnes)
{
    const auto library = makeLibrary();
    // An edit-buffer dump has no program number, so it is two bytes shorter than a program dump,
    // 100 against 102, and its seventh byte is 0x40 instead of 0x4C.
    const auto one = editBufferDump (library.getProgram (4));
    ASSERT_EQ (one.size(), 100u);
    EXPECT_EQ (firstBytes (one, 7), (Bytes { 0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x40 }));

    // Dumps are dealt out to the given slots in the order given, not sorted, then go on after the
    // last of them. With slot 12 given and three dumps, two land in 12 and 13 and the third, due
    // for 14, counts as unplaced.
    const struct
    {
        const char* name;
        int dumps;
        std::vector<int> given;
        std::vector<int> slots;
        int unplaced;
    } cases[] = {
        { "nothing given: from A1", 3, {}, { 0, 1, 2 }, 0 },
        { "one slot", 1, { 5 }, { 5 }, 0 },
        { "one slot, more dumps: the following slots", 3, { 5 }, { 5, 6, 7 }, 0 },
        { "several slots in order, then after the last", 4, { 3, 10 }, { 3, 10, 11, 12 }, 0 },
        { "no room after B7", 3, { 12 }, { 12, 13 }, 1 },
        { "more than fourteen", 16, {}, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }, 2 },
        { "fewer dumps than slots", 1, { 8, 2 }, { 8 }, 0 },
    };

    for (const auto& c : cases)
    {
        Bytes file;
        // Programs repeat after 14, so in the sixteen-dump case dumps 14 and 15 hold programs 0
        // and 1.
        for (int i = 0; i < c.dumps; ++i)
            file = concat ({ file, editBufferDump (library.getProgram (i % 14)) });

        SysExFileReader reader;
        ASSERT_EQ (readBytes (reader, file), Result::ok) << c.name;
        ASSERT_EQ ((int) reader.getDumps().size(), c.dumps) << c.name;
        EXPECT_EQ (reader.getDumps().front().programNumber, SysExProgramDump::editBuffer);

        const auto placement = x47263_file::placeSysExDumps (reader.getDumps(), c.given);
        EXPECT_EQ (placement.unplaced, c.unplaced) << c.name;
        ASSERT_EQ (slotsOf (placement), c.slots) << c.name;

        // The n-th dump of the file lands in the n-th target slot.
        std::vector<int> targets = c.given;
        // Works out the targets apart from the code under test. For 3, 10 and four dumps it
        // appends 11 and 12; for 8, 2 and one dump it appends nothing.
        for (int next = targets.empty() ? 0 : targets.back() + 1; (int) targets.size() < c.dumps; ++next)
            targets.push_back (next);
        // Stops at the first target past slot 13, because such a dump has no entry for at() to
        // find.
        for (int i = 0; i < c.dumps && targets[(size_t) i] < 14; ++i)
            EXPECT_EQ (placement.programs.at (targets[(size_t) i]).getBinary(), library.getProgram (i % 14).getBinary()) << c.name << " dump " << i;
    }
}

TEST (SysExFile, OtherMessagesAreSkippedAndCounted)
{
    const auto library = makeLibrary();
    const auto dump3 = programDump (library, 3);
    const auto dump7 = programDump (library, 7);

    const Bytes otherMaker { 0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7 };
    const Bytes identityReply { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x7D, 0x45, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7 };
    const auto request = x47263_midi::makeProgramDumpRequest (0, 3);
    const Bytes global48 (48, 0x5A);
    const auto globalDump = x47263_midi::makeGlobalDump (0, global48.data());
    // The program itself is valid; the value passed last, 0x0123, is what makes this dump another
    // family's and keeps it out.
    const auto otherFamily = x47263_midi::makeProgramDump (0, 4, library.getProgram (4).getBinary().data(), 0x0123);
    const Bytes noteOn { 0x90, 0x40, 0x7F };

    // Real-time bytes may sit inside a dump; they are not part of it.
    auto withClock = dump7;
    // 0xF8 and 0xFE are MIDI real-time bytes, which may come between any two bytes of a message.
    // The dump is now 104 bytes long but must read as if it had 102.
    withClock.insert (withClock.begin() + 50, { 0xF8, 0xFE });

    // The skipped count is of SysEx messages, not bytes: the note-on and the stray bytes with a
    // lone 0xF7 add nothing, while a foreign message broken off by the next 0xF0 counts as one.
    const struct
    {
        const char* name;
        Bytes file;
        int skipped;
    } cases[] = {
        { "another maker's message", concat ({ otherMaker, dump3, dump7 }), 1 },
        { "replies, requests and global data", concat ({ identityReply, dump3, Bytes (request.begin(), request.end()), Bytes (globalDump.begin(), globalDump.end()), dump7 }), 3 },
        { "another family's dump", concat ({ dump3, Bytes (otherFamily.begin(), otherFamily.end()), dump7 }), 1 },
        { "short messages and stray bytes between", concat ({ noteOn, dump3, { 0x12, 0x34, 0xF7 }, dump7 }), 0 },
        { "real-time bytes inside a dump", concat ({ dump3, withClock }), 0 },
        { "an interrupted foreign message", concat ({ firstBytes (otherMaker, 5), dump3, dump7 }), 1 },
    };

    for (const auto& c : cases)
    {
        SysExFileReader reader;
        ASSERT_EQ (readBytes (reader, c.file), Result::ok) << c.name;
        EXPECT_EQ (reader.getSkippedMessages(), c.skipped) << c.name;
        ASSERT_EQ (reader.getDumps().size(), 2u) << c.name;
        EXPECT_EQ (reader.getDumps()[0].programNumber, 3) << c.name;
        EXPECT_EQ (reader.getDumps()[1].programNumber, 7) << c.name;
        EXPECT_EQ (reader.getDumps()[0].binary, library.getProgram (3).getBinary()) << c.name;
        EXPECT_EQ (reader.getDumps()[1].binary, library.getProgram (7).getBinary()) << c.name;
    }
}

TEST (SysExFile, ADamagedDumpRejectsTheWholeFile)
{
    const auto library = makeLibrary();
    const auto dump3 = programDump (library, 3);
    const auto dump7 = programDump (library, 7);
    const auto edit = editBufferDump (library.getProgram (1));
    const Bytes global48 (48, 0x11);
    const auto global = x47263_midi::makeGlobalDump (0, global48.data());

    // 100 bytes and the end byte make 101, one short of a whole dump, though the message is
    // properly closed.
    auto shortButEnded = firstBytes (dump7, 100);
    shortButEnded.push_back (0xF7);
    auto statusInside = dump7;
    // 0x90 is a status byte but not a real-time one, so inside a dump it means damage.
    statusInside[60] = 0x90;

    // A foreign message broken off is skipped, but a cut global or edit-buffer dump of this
    // instrument counts as damage just like a cut program dump.
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        { "end byte missing at the end of the file", concat ({ dump3, firstBytes (dump7, 101) }) },
        { "long enough, but never ended", concat ({ dump3, firstBytes (dump7, 101), { 0x00 } }) },
        { "long enough, then the next message", concat ({ firstBytes (dump3, 101), { 0x00 }, dump7 }) },
        { "cut short by the next dump", concat ({ firstBytes (dump3, 60), dump7 }) },
        { "ended early (101 bytes)", concat ({ dump3, shortButEnded }) },
        { "a status byte inside", concat ({ dump3, statusInside }) },
        { "edit-buffer dump cut short", concat ({ dump3, firstBytes (edit, 40) }) },
        { "global dump cut short", concat ({ dump3, firstBytes (Bytes (global.begin(), global.end()), 30), dump7 }) },
    };

    for (const auto& c : cases)
    {
        SysExFileReader reader;
        EXPECT_EQ (readBytes (reader, c.file), Result::truncatedDump) << c.name;
        // Intact dumps in the same file are withheld too, so a caller cannot take half a bank by
        // mistake.
        EXPECT_TRUE (reader.getDumps().empty()) << c.name;
    }
}

TEST (SysExFile, FilesWithoutOurDumpsAreClearErrors)
{
    TemporaryFolder folder;
    (folder / "empty.syx").create();
    (folder / "text.syx").replaceWithText ("not sysex at all");
    (folder / "foreign.syx").replaceWithData ("\xF0\x41\x10\x42\x12\xF7", 6);
    (folder / "folder.syx").createDirectory();

    {
        // Sparse: the size alone turns it away.
        juce::FileOutputStream out (folder / "huge.syx");
        ASSERT_TRUE (out.openedOk());
        // One byte written at the limit makes the file one byte larger than allowed. The end of
        // the block closes the stream, so the size is set before the loop reads the file.
        out.setPosition (SysExFileReader::maximumFileSize);
        out.writeByte (0);
    }

    const struct
    {
        const char* name;
        Result result;
        int readError;
    } cases[] = {
        { "empty.syx", Result::noProgramDumps, file::ReadErrorProgramDataMissing },
        { "text.syx", Result::noProgramDumps, file::ReadErrorProgramDataMissing },
        { "foreign.syx", Result::noProgramDumps, file::ReadErrorProgramDataMissing },
        { "missing.syx", Result::cannotOpen, file::ReadErrorOpenFile },
        { "folder.syx", Result::cannotOpen, file::ReadErrorOpenFile },
        { "huge.syx", Result::tooLarge, file::ReadErrorReadData },
    };

    for (const auto& c : cases)
    {
        SysExFileReader reader;
        const auto result = reader.read (folder / c.name);
        EXPECT_EQ (result, c.result) << c.name;
        EXPECT_TRUE (reader.getDumps().empty()) << c.name;
        EXPECT_EQ (SysExFileReader::getReadErrorCode (result), c.readError) << c.name;
        EXPECT_TRUE (SysExFileReader::getMessageKey (result).isNotEmpty()) << c.name;
    }
}

TEST (SysExFile, NumbersBeyondTheLibraryAreNotPlaced)
{
    const auto library = makeLibrary();
    // 14 is the first number past the last slot, 13. 300 does not fit in one 7-bit MIDI data byte,
    // so it also checks that the number is put together from more than one.
    const auto beyond = x47263_midi::makeProgramDump (0, 14, library.getProgram (0).getBinary().data());
    const auto far = x47263_midi::makeProgramDump (0, 300, library.getProgram (1).getBinary().data());
    const auto file = concat ({ Bytes (beyond.begin(), beyond.end()), programDump (library, 13), Bytes (far.begin(), far.end()) });

    SysExFileReader reader;
    ASSERT_EQ (readBytes (reader, file), Result::ok);
    ASSERT_EQ (reader.getDumps().size(), 3u);
    EXPECT_EQ (reader.getDumps()[2].programNumber, 300);

    const auto placement = x47263_file::placeSysExDumps (reader.getDumps(), {});
    // Reading accepts the numbers and keeps all three dumps; it is placing that leaves 14 and 300
    // out.
    EXPECT_EQ (placement.unplaced, 2);
    EXPECT_EQ (slotsOf (placement), (std::vector<int> { 13 }));
}

TEST (SysExFile, AFailedWriteLeavesTheOldFile)
{
    TemporaryFolder folder;
    const auto library = makeLibrary();
    const auto target = folder / "kept.syx";
    target.replaceWithText ("old content");

    {
        // Three dumps are 306 bytes, above the limit of 200, so the write must fail. The limit
        // ends with the block, before the checks.
        testing_support::ScopedFileSizeLimit limit (200);
        EXPECT_EQ (x47263_file::writeSysExFile (target, x47263_file::makeSysExProgramDumps (library, { 0, 1, 2 })), file::WriteErrorWriteData);
    }

    EXPECT_EQ (target.loadFileAsString(), "old content");
    // The one visible entry is kept.syx itself; the next search covers names starting with a dot,
    // which this one leaves out.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file stays";
    // The missing folder is not created for the write, so even an empty block fails with the open
    // error.
    EXPECT_EQ (x47263_file::writeSysExFile (folder / "no-such-folder/x.syx", {}), file::WriteErrorOpenFile);
}
