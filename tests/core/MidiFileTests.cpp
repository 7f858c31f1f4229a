/*
 * Builds Standard MIDI Files in memory from a library's program dumps and checks what
 * readMidiFileDumps gets out of them. A table of cases covers ways of storing SysEx and ways a
 * file may be broken, and one loop compares the outcome with the library. A second test writes a
 * file, has the Python library mido read it and write another, and reads that one back. The last
 * test passes a dump written as hex text through readHexTextDumps. Programs are compared by their
 * binary, which has to equal that of the library slot.
 */
#include "file/DumpFiles.h"
#include "support/MidiFileFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace midi_file_fixtures;
using Result = file::StandardMidiFileReader::Result;
using testing_support::TemporaryFolder;
using x47263_file::SysExProgramDump;

namespace
{
// The defaults describe a readable file without programs, so a case for an error names just its
// result. The fields after result are compared when the result is ok, and slots only when damaged
// is false as well.
struct Case
{
    const char* name;
    Bytes file;
    Result result = Result::ok;
    std::vector<int> slots {}; ///< the library slots whose programs come out, in order
    bool editBuffer = false;   ///< as edit-buffer dumps rather than numbered ones
    // Counts SysEx messages that are not our dumps. Notes and meta events do not count, so the
    // mixed case expects 14, one for each dump.
    int otherMessages = 0;
    int globalDumps = 0;
    // Set when the file's structure can be read but a SysEx message in it is broken, so the result
    // is still ok.
    bool damaged = false;
};

// Both ends are included: slotRange (0, 13) gives 14 slots. A first above last gives none.
std::vector<int> slotRange (int first, int last)
{
    std::vector<int> slots;

    for (int s = first; s <= last; ++s)
        slots.push_back (s);

    return slots;
}

std::vector<Case> midiFileCases (const x47263_data::LibraryData& library)
{
    std::vector<Bytes> dumps;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        dumps.push_back (programDump (library, slot));

    // An F0 event's own status byte stands for the dump's first byte, so the event's data begins
    // at index 1 and runs to the F7.
    const auto afterF0 = [&] (int slot) { return slice (dumps[(size_t) slot], 1, dumps[(size_t) slot].size()); };

    std::vector<Bytes> whole, split, escaped, withNotes, first7, last7;

    for (int s = 0; s < 14; ++s)
    {
        const auto& dump = dumps[(size_t) s];
        whole.push_back (f0Event (s == 0 ? 0 : 83, afterF0 (s)));

        // An empty F0 packet, a last packet of only the F7, and cuts in between.
        const size_t cut1 = s == 0 ? 1 : 1 + (size_t) s * 5;
        // For s = 5, cut1 is 26 and cut2 is 51, so the three packets hold bytes 1 to 25, 26 to 50
        // and 51 to 101 of the 102. At s = 0 cut1 is 1, which empties the F0 packet; at s = 13
        // cut2 is 101, which leaves just the F7 for the last.
        const size_t cut2 = s == 13 ? dump.size() - 1 : cut1 + 20 + (size_t) s;
        split.push_back (f0Event (10, slice (dump, 1, cut1)));
        split.push_back (f7Event (5, slice (dump, cut1, cut2)));
        split.push_back (f7Event (200, slice (dump, cut2, dump.size())));

        // An F7 escape carries raw bytes, so the dumps keep their F0 here. Even s takes the pair s
        // and s + 1, so seven escapes hold all 14 dumps.
        if (s % 2 == 0)
            escaped.push_back (f7Event (40, join ({ dump, dumps[(size_t) s + 1] })));

        withNotes.push_back (channelEvent (0, 0x90, { 0x3C, 0x64 }));
        withNotes.push_back (channelEvent (10, 0, { 0x3E, 0x64 })); // running status
        withNotes.push_back (metaEvent (0, 0x01, { 'p', 'a', 't', 'c', 'h' }));
        withNotes.push_back (f0Event (0, afterF0 (s)));
        withNotes.push_back (f0Event (0, { 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7 })); // another maker's
        // Meta and SysEx events cancel running status, so the status byte is written again before
        // the next event may leave it out.
        withNotes.push_back (channelEvent (30, 0x80, { 0x3C, 0x40 }));
        withNotes.push_back (channelEvent (0, 0, { 0x3E, 0x40 }));
        withNotes.push_back (channelEvent (0, 0xC0, { 0x05 }));

        (s < 7 ? first7 : last7).push_back (f0Event (100, afterF0 (s)));
    }

    const auto tempo = track ({ metaEvent (0, 0x51, { 0x07, 0xA1, 0x20 }) });
    const auto allWhole = midiFile (0, { track (whole) });

    std::vector<Bytes> editBuffers;
    // The order is not ascending, so the case fails if programs come out sorted instead of in file
    // order.
    for (int s : { 4, 9, 2 })
        editBuffers.push_back (f0Event (0, slice (editBufferDump (library.getProgram (s)), 1, 100)));
    const uint8_t global[x47263_midi::globalDataSize] = { 1, 2, 3 };
    const auto globalDump = x47263_midi::makeGlobalDump (0, global);
    editBuffers.push_back (f0Event (0, slice (globalDump, 1, globalDump.size())));

    // Bytes 1 to 59 of dump 3, with no F7. The last case puts bytes 60 to 101 in a second track,
    // where they must not complete the message.
    const auto dumpWithoutEnd = slice (dumps[3], 1, 60);

    // The values after the slots are, in order, editBuffer, otherMessages, globalDumps and
    // damaged. Among the broken files, quantity (500) announces 500 bytes where 19 follow, 0x81
    // 0x82 0x83 0x84 still has the continue bit set in the fourth byte, the last a quantity may
    // have, and 0x3C comes with no earlier status byte to run on.
    return {
        { "whole F0 events", allWhole, Result::ok, slotRange (0, 13) },
        { "F0 packets continued by F7 packets with delta times", midiFile (0, { track (split) }), Result::ok, slotRange (0, 13) },
        { "F7 escapes holding two whole dumps each", midiFile (0, { track (escaped) }), Result::ok, slotRange (0, 13) },
        { "notes in running status, meta events and another maker's SysEx between dumps", midiFile (0, { track (withNotes) }), Result::ok,
          slotRange (0, 13), false, 14 },
        { "format 1: a tempo track, then two tracks of seven", midiFile (1, { tempo, track (first7), track (last7) }), Result::ok, slotRange (0, 13) },
        { "format 2: two sequences", midiFile (2, { track (first7), track (last7) }), Result::ok, slotRange (0, 13) },
        { "edit-buffer dumps and a global dump", midiFile (0, { track (editBuffers) }), Result::ok, { 4, 9, 2 }, true, 0, 1 },
        { "a track of another chunk kind is skipped", join ({ midiFile (0, {}, 1), join ({ { 'X', 'f', 'I', 'n', 0, 0, 0, 2, 9, 9 } }), track (first7) }),
          Result::ok, slotRange (0, 6) },

        // Damaged files: a clear error, or dumps that may not be taken.
        { "cut short", slice (allWhole, 0, allWhole.size() - 30), Result::cutShort },
        { "a track chunk longer than the file", join ({ midiFile (0, {}, 1), { 'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0x00 } }), Result::cutShort },
        { "an event ends past its track", midiFile (0, { track ({ whole[0], join ({ { 0x00, 0xF0 }, quantity (500), slice (dumps[1], 1, 20) }) }, false) }),
          Result::lengthPastEnd },
        { "a delta time that never ends", midiFile (0, { track ({ whole[0], { 0x81, 0x82, 0x83, 0x84, 0x05, 0xF0, 0x01, 0xF7 } }) }), Result::endlessQuantity },
        { "fewer tracks than the header says", midiFile (1, { track (first7) }, 3), Result::missingTracks },
        { "a track count of 65535", midiFile (1, { track (first7) }, 65535), Result::missingTracks },
        { "running status with nothing to run on", midiFile (0, { track ({ { 0x00, 0x3C, 0x64 }, whole[0] }) }), Result::undefinedEvent },
        { "format 3", midiFile (3, { track (first7) }), Result::unsupportedFormat },
        { "a .syx file's bytes", join (dumps), Result::notAMidiFile },
        { "an F0 packet the track never continues", midiFile (0, { track ({ whole[0], f0Event (0, dumpWithoutEnd) }) }), Result::ok, {}, false, 0, 0, true },
        { "an F0 packet followed by another F0 event", midiFile (0, { track ({ f0Event (0, dumpWithoutEnd), whole[5] }) }), Result::ok, {}, false, 0, 0, true },
        { "a continuation in another track", midiFile (1, { track ({ f0Event (0, dumpWithoutEnd) }), track ({ f7Event (0, slice (dumps[3], 60, 102)) }) }),
          Result::ok, {}, false, 0, 0, true },
    };
}
} // namespace

TEST (MidiFile, EveryWayOfStoringSysExGivesTheProgramsOrAClearError)
{
    const auto library = distinctLibrary();

    for (const auto& c : midiFileCases (library))
    {
        SCOPED_TRACE (c.name);
        x47263_file::SysExContent content;
        ASSERT_EQ (x47263_file::readMidiFileDumps (c.file.data(), c.file.size(), content), c.result);
        EXPECT_FALSE (file::StandardMidiFileReader::getMessageKey (c.result).isEmpty());

        if (c.result != Result::ok)
            continue;

        EXPECT_EQ (content.damaged, c.damaged);
        EXPECT_EQ (content.otherMessages, c.otherMessages);
        EXPECT_EQ (content.globalDumps, c.globalDumps);

        if (c.damaged)
            continue;

        ASSERT_EQ (content.dumps.size(), c.slots.size());

        for (size_t i = 0; i < c.slots.size(); ++i)
        {
            // An edit-buffer dump has no slot number and reports a constant; its program is still
            // compared with the slot it was made from.
            EXPECT_EQ (content.dumps[i].programNumber, c.editBuffer ? SysExProgramDump::editBuffer : c.slots[i]) << i;
            EXPECT_TRUE (content.dumps[i].binary == library.getProgram (c.slots[i]).getBinary()) << i;
        }
    }
}

// Our file, read back by us and by mido (Debian's python3-mido, in Debian's own Python); and a
// file mido writes, read by us.
TEST (MidiFile, OurFileReadsBackAndPassesMidoWithTheDumpsSpacedForACable)
{
    const auto library = distinctLibrary (3);
    // The dumps lie end to end, 102 bytes each, and the comparison with mido's bytes below relies
    // on that.
    const auto dumps = x47263_file::makeSysExProgramDumps (library, slotRange (0, 13));
    const auto written = x47263_file::makeMidiFileOfDumps (dumps);

    x47263_file::SysExContent content;
    ASSERT_EQ (x47263_file::readMidiFileDumps (written.getData(), written.getSize(), content), Result::ok);
    ASSERT_EQ (content.dumps.size(), 14u);

    for (int slot = 0; slot < 14; ++slot)
    {
        EXPECT_EQ (content.dumps[(size_t) slot].programNumber, slot);
        EXPECT_TRUE (content.dumps[(size_t) slot].binary == library.getProgram (slot).getBinary());
    }

    TemporaryFolder folder;
    ASSERT_TRUE ((folder / "ours.mid").replaceWithData (written.getData(), written.getSize()));
    ASSERT_TRUE ((folder / "dumps.syx").replaceWithData (dumps.getData(), dumps.getSize()));

    // Prints, for our file, each SysEx message's start in seconds and its bytes; then writes a
    // file of its own with notes around the same dumps.
    const char* script = R"py(
import json, sys, mido
ours = mido.MidiFile(sys.argv[1])
now, found = 0.0, []
for message in ours:
    now += message.time
    if message.type == 'sysex':
        found.append({'start': now, 'bytes': message.bin().hex()})
raw = open(sys.argv[2], 'rb').read()
theirs = mido.MidiFile(type=1)
notes, dumps = mido.MidiTrack(), mido.MidiTrack()
theirs.tracks += [notes, dumps]
notes.append(mido.Message('note_on', note=60, velocity=90, time=0))
notes.append(mido.Message('note_off', note=60, time=480))
for chunk in raw.split(b'\xf7')[:-1]:
    dumps.append(mido.Message('sysex', data=chunk[1:], time=96))
    dumps.append(mido.Message('program_change', program=3, time=0))
theirs.save(sys.argv[3])
print(json.dumps(found))
)py";

    // While iterating over a file mido gives times in seconds, so their sum is a message's start.
    // Splitting at F7 works since data bytes are below 0x80; the empty piece after the last F7 is
    // dropped, and chunk[1:] removes the F0 because mido adds both framing bytes itself.
    juce::ChildProcess python;
    ASSERT_TRUE (python.start (juce::StringArray { "/usr/bin/python3", "-c", script, (folder / "ours.mid").getFullPathName(),
                                                   (folder / "dumps.syx").getFullPathName(), (folder / "theirs.mid").getFullPathName() }));
    // The output is read to its end before the wait, since a child blocked on a full pipe would
    // not exit.
    const auto output = python.readAllProcessOutput();
    ASSERT_TRUE (python.waitForProcessToFinish (60000));
    ASSERT_EQ (python.getExitCode(), 0u) << output;

    // Text printed ahead of the JSON is skipped; when no line break comes before the bracket, the
    // whole output is parsed.
    const auto found = juce::JSON::parse (output.fromLastOccurrenceOf ("\n[", true, false).trim());
    ASSERT_TRUE (found.isArray()) << output;
    ASSERT_EQ (found.size(), 14);

    const auto* dumpBytes = static_cast<const uint8_t*> (dumps.getData());

    for (int i = 0; i < 14; ++i)
    {
        const auto& message = found[i];
        EXPECT_EQ (message["bytes"].toString(), juce::String::toHexString (dumpBytes + i * 102, 102, 0)) << i;

        // Each dump starts after the one before has passed a 31250-baud cable, plus 50 ms.
        if (i > 0)
        {
            // A byte takes ten bits on the cable, so 102 bytes need 1020 / 31250 = 0.03264 s; with
            // the pause, starts lie at least 0.08264 s apart.
            EXPECT_GE ((double) message["start"] - (double) found[i - 1]["start"], 102 * 10 / 31250.0 + 0.050) << i;
        }
    }

    juce::MemoryBlock theirs;
    ASSERT_TRUE ((folder / "theirs.mid").loadFileAsData (theirs));
    x47263_file::SysExContent fromMido;
    ASSERT_EQ (x47263_file::readMidiFileDumps (theirs.getData(), theirs.getSize(), fromMido), Result::ok);
    ASSERT_EQ (fromMido.dumps.size(), 14u);
    EXPECT_TRUE (fromMido.dumps[13].binary == library.getProgram (13).getBinary());
}

TEST (HexText, DumpsWrittenAsTextEveryWayForumsShowThem)
{
    const auto library = distinctLibrary (5);
    const auto dump = programDump (library, 6);

    // The separator follows the last byte too. A perLine of 0 means no line breaks; with 16,
    // breaks come after bytes 16, 32 and so on, and the last 6 of the 102 bytes get none.
    const auto write = [&] (const char* separator, bool prefix, bool lower, int perLine)
    {
        juce::String text;

        for (size_t i = 0; i < dump.size(); ++i)
        {
            auto digits = juce::String::toHexString ((int) dump[i]).paddedLeft ('0', 2);
            text << (prefix ? "0x" : "") << (lower ? digits : digits.toUpperCase()) << separator;

            if (perLine > 0 && i % (size_t) perLine == (size_t) perLine - 1)
                text << "\r\n";
        }

        return text;
    };

    struct TextCase
    {
        const char* name;
        juce::String text;
        int dumps;
        bool damaged;
    };

    // With one byte a line, the line break alone separates the bytes. The inserted "be" is itself
    // two hex digits, and Fade, cafe, add and bed consist of hex letters, so such words must not
    // be taken for a dump.
    const TextCase cases[] = {
        { "spaces, upper case", write (" ", false, false, 0), 1, false },
        { "commas and 0x, lines of 16", "const uint8_t patch[] = { " + write (", ", true, false, 16) + "};", 1, false },
        { "lower case, one byte a line", write ("", false, true, 1), 1, false },
        { "prose around two dumps", "Try this one:\n" + write (" ", false, false, 12) + "\nor this, darker:\n" + write (",", true, true, 8) + "\nEnjoy!", 2,
          false },
        { "a word inside the dump", write (" ", false, false, 0).replace ("4C ", "4C be careful ", false), 0, true },
        { "prose only", "Fade the cafe sign, then add a bed.", 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        x47263_file::SysExContent content;
        x47263_file::readHexTextDumps (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8(), content);
        EXPECT_EQ (content.damaged, c.damaged);
        ASSERT_EQ ((int) content.dumps.size(), c.dumps);

        for (const auto& found : content.dumps)
        {
            EXPECT_EQ (found.programNumber, 6);
            EXPECT_TRUE (found.binary == library.getProgram (6).getBinary());
        }
    }
}
