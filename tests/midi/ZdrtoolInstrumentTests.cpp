/*
 * Runs the zdrtool command-line program as a child process against an emulated instrument on a
 * private JACK server, and checks its exit codes, its printed text and the bytes that end up in
 * files and in the instrument. The fixture starts the emulator on a state file, keeps a copy of
 * that state as the baseline and runs the tool to its end; the tests then compare library files,
 * state file and history folder. Programs are 80 bytes long and numbered from 0: A1 to A7 are
 * slots 0 to 6, B1 to B7 slots 7 to 13. The instrument has to be started before the tool, and a
 * later start through the fixture replaces the baseline.
 */
#include "foundation/CTRVResource.h"
#include "data/LibraryData.h"
#include "file/ProgramFiles.h"
#include "file/SnapshotHistory.h"
#include "midi/MidiCommunicationTask.h"
#include "support/EmulatorState.h"
#include "support/JackTestFixture.h"

#include <gtest/gtest.h>

using testing_support::ChildProgram;

using testing_support::slotIn;

namespace
{
struct ToolRun
{
    int exitCode = -1;
    juce::String output; // standard output and error together
};

// The constructor sets the variable in this test process, so children started later inherit it.
// The base class must already have built the server by then, because the path comes from it.
struct ZdrtoolWithInstrument : testing_support::OnPrivateJackServer
{
    // zdrtool keeps its snapshots beside the server's logs, never in the user's own history.
    ZdrtoolWithInstrument() { setenv ("XDG_DATA_HOME", server.file ("data").getFullPathName().toRawUTF8(), 1); }

    // Must match the path zdrtool derives from XDG_DATA_HOME, which the constructor points at the
    // same "data" folder. If the two drift apart, the snapshot counts and the blocked-history test
    // look in the wrong place.
    juce::File historyFolder() const { return server.file ("data/zundra-qx-librarian/history"); }

    // Looks at the folder itself, not below it, and gives an empty array while the folder does not
    // exist yet.
    juce::Array<juce::File> snapshots() const { return historyFolder().findChildFiles (juce::File::findFiles, false, "*.zdrlib"); }

    /** The arguments with the emulator's ports named, which skips the device search. */
    static juce::StringArray onInstrumentPorts (juce::StringArray arguments)
    {
        // The names are seen from the tool's side: what the instrument sends out is the tool's
        // input, and the reverse. The list was taken by value, so the caller's own arguments stay
        // as they were.
        arguments.addArray ({ "--in", "Zundra QX - midi_out", "--out", "Zundra QX - midi_in" });
        return arguments;
    }

    ChildProgram* startInstrument (juce::StringArray options = {})
    {
        // Every start through this helper uses the same state file, so a second emulator in one
        // test begins from what the first one left there.
        options.addArray ({ "--state", state.getFullPathName(), "--verbose" });
        emulator = server.startEmulator ("Zundra QX", options);
        // The baseline is read here, before any zdrtool run can write to the instrument. Callers
        // check the returned pointer themselves.
        original = loadState();
        return emulator;
    }

    juce::MemoryBlock loadState() const { return testing_support::loadEmulatorState (state); }

    /** Runs zdrtool to its end (it is not a terminal, so progress comes as plain lines). */
    ToolRun zdrtool (const juce::StringArray& arguments)
    {
        juce::StringArray command { ZDRTOOL_PATH };
        command.addArray (arguments);
        // The counter gives each run a log of its own (zdrtool-1.log, zdrtool-2.log), so a second
        // run in the same test does not mix its output with the first.
        auto* child = server.start (command, "zdrtool-" + juce::String (++runs) + ".log");
        ToolRun run;
        // Blocks for up to a minute, and the output is collected afterwards. A test that has to
        // act while the tool is still running must start it through the server instead.
        run.exitCode = child->waitForExit (60000);
        run.output = child->getOutput();
        return run;
    }

    juce::File file (const juce::String& name) const { return server.file (name); }

    static x47263_data::LibraryData readLibrary (const juce::File& f)
    {
        x47263_data::LibraryData library;
        // An EXPECT, because gtest's ASSERT macros return without a value and so do not compile in
        // a function that returns one. After a failed read the test goes on with whatever the
        // library then holds.
        EXPECT_EQ (x47263_file::LibraryFileReader (&library).read (f), 0) << f.getFullPathName();
        return library;
    }

    // Initialised from the server, a member of the base class, which is complete before this
    // initialiser runs.
    juce::File state = server.file ("slots.bin");
    // The emulator last started through startInstrument; those started directly on the server are
    // not recorded here. The fixture does not delete it.
    ChildProgram* emulator = nullptr;
    // What the state file held at the last startInstrument: the 14 programs, then the global data
    // at index 14.
    juce::MemoryBlock original;
    int runs = 0;
};
} // namespace

TEST_F (ZdrtoolWithInstrument, PortsAndScanNameTheInstrumentsEndpoints)
{
    // A second device that has ports but does not reply. Listing the ports must show both devices,
    // while the scan has to settle on the one that answers.
    ASSERT_NE (server.startEmulator ("Silent Box", { "--no-reply" }), nullptr);
    ASSERT_NE (startInstrument(), nullptr);

    const auto ports = zdrtool ({ "ports" });
    EXPECT_EQ (ports.exitCode, 0);
    EXPECT_TRUE (ports.output.contains ("MIDI services: JACK server \"" + server.getName() + "\"")) << ports.output;

    for (const auto* name : { "Zundra QX - midi_out (JACK)", "Silent Box - midi_out (JACK)", "Zundra QX - midi_in (JACK)", "Silent Box - midi_in (JACK)" })
        EXPECT_TRUE (ports.output.contains (name)) << name << "\n" << ports.output;

    const auto scan = zdrtool ({ "scan" });
    EXPECT_EQ (scan.exitCode, 0) << scan.output;
    EXPECT_TRUE (scan.output.contains ("input:  Zundra QX - midi_out (JACK)\n")) << scan.output;
    EXPECT_TRUE (scan.output.contains ("output: Zundra QX - midi_in (JACK)\n")) << scan.output;

    // The connection check names the service, the instrument's ports and two timed exchanges.
    const auto doctor = zdrtool ({ "doctor" });
    EXPECT_EQ (doctor.exitCode, 0) << doctor.output;

    for (const auto* expected : { "  JACK server \"", "input: Zundra QX - midi_out (JACK)\n", "output: Zundra QX - midi_in (JACK)\n",
                                  "Silent Box - midi_in (JACK)\n" })
        EXPECT_TRUE (doctor.output.contains (expected)) << expected << "\n" << doctor.output;

    for (const auto* timed : { "identity request and reply: ", "one program dump (A1): " })
    {
        // Cuts out the text between the label and the end of its line: from "identity request and
        // reply: 3.2 ms" it keeps "3.2 ms", which reads as 3.2. A missing label gives an empty
        // string, which fails the " ms" test, and a time of zero fails too.
        const auto value = doctor.output.fromFirstOccurrenceOf (timed, false, false).upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (value.endsWith (" ms") && value.getDoubleValue() > 0.0) << timed << value << "\n" << doctor.output;
    }
}

TEST_F (ZdrtoolWithInstrument, ScanAndReceiveWithoutAnInstrumentFail)
{
    // An emulator is running, so the failures below come from its answer being turned down and not
    // from an empty server.
    ASSERT_NE (server.startEmulator ("Cousin", { "--foreign-family" }), nullptr);
    const auto target = file ("backup.zdrlib");

    const auto scan = zdrtool ({ "scan" });
    EXPECT_EQ (scan.exitCode, 69);
    EXPECT_TRUE (scan.output.contains ("no instrument answered")) << scan.output;

    const auto doctor = zdrtool ({ "doctor" });
    EXPECT_EQ (doctor.exitCode, 69);
    EXPECT_TRUE (doctor.output.contains ("did not answer the device search\n")) << doctor.output;
    EXPECT_TRUE (doctor.output.contains ("identity request and reply: not run")) << doctor.output;

    const auto receive = zdrtool ({ "receive", target.getFullPathName() });
    EXPECT_EQ (receive.exitCode, 69);
    EXPECT_TRUE (receive.output.contains (localised ("ConnectionErrorNotFoundZundra"))) << receive.output;

    // Naming the ports bypasses the search, so the message is now about opening a port, although
    // the exit code is the same 69.
    const auto manual = zdrtool ({ "receive", target.getFullPathName(), "--in", "Nobody - out", "--out", "Nobody - in" });
    EXPECT_EQ (manual.exitCode, 69);
    EXPECT_TRUE (manual.output.contains (localised ("ConnectionErrorFailedToOpenPort"))) << manual.output;
    EXPECT_FALSE (target.exists());
}

TEST_F (ZdrtoolWithInstrument, ReceiveSavesTheWholeLibraryOrMergesTheListedSlots)
{
    // The tool is not told about channel 9, so the reception succeeds only if it copes with a
    // channel it was not given.
    ASSERT_NE (startInstrument ({ "--channel", "9" }), nullptr);
    const auto target = file ("backup.zdrlib");

    const auto whole = zdrtool ({ "receive", target.getFullPathName() });
    ASSERT_EQ (whole.exitCode, 0) << whole.output;
    EXPECT_TRUE (whole.output.contains ("100% ")) << whole.output;
    auto library = readLibrary (target);

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (std::memcmp (library.getProgram (slot).getBinary().data(), slotIn (original, slot), 80), 0) << slot;

    // Change the instrument's B2 and A3, then fetch only those into the same file.
    x47263_data::LibraryData other;

    // One value per slot, so a program landing in the wrong place shows: A3 is filled with 0x22
    // and B2 with 0x28.
    for (int slot = 0; slot < 14; ++slot)
        other.getProgram (slot).getBinary().fill ((uint8_t) (0x20 + slot));

    const auto otherFile = file ("other.zdrlib");
    ASSERT_EQ (x47263_file::LibraryFileWriter (&other).write (otherFile), 0);
    // Sends two of the fourteen programs, so the instrument now differs from backup.zdrlib in B2
    // and A3 alone.
    ASSERT_EQ (zdrtool ({ "send", otherFile.getFullPathName(), "--slots", "B2,A3" }).exitCode, 0);

    // The lower-case b2, and the order B2 before A3, are deliberate: neither may matter to the
    // slot list.
    const auto some = zdrtool ({ "receive", target.getFullPathName(), "--slots", "b2,A3" });
    ASSERT_EQ (some.exitCode, 0) << some.output;
    const auto merged = readLibrary (target);

    for (int slot = 0; slot < 14; ++slot)
    {
        // B2 is 7 + 1 = 8 and A3 is 2. These two must come from the instrument's new content, the
        // other twelve from the file as it stood before.
        const bool listed = slot == 8 || slot == 2;
        EXPECT_EQ (merged.getProgram (slot).getBinary(), listed ? other.getProgram (slot).getBinary() : library.getProgram (slot).getBinary()) << slot;
    }
}

TEST_F (ZdrtoolWithInstrument, SendWritesTheLibraryAndRewritesTheGlobalData)
{
    ASSERT_NE (startInstrument(), nullptr);
    x47263_data::LibraryData library;

    // The cast wraps the pattern at 256: slot 13, byte 79 gives 143 + 237 = 380, stored as 124.
    // Values above 127, such as 129 at slot 0, byte 43, do not fit a 7-bit SysEx data byte, so the
    // transfer has to encode them and restore them exactly.
    for (int slot = 0; slot < 14; ++slot)
        for (size_t i = 0; i < 80; ++i)
            library.getProgram (slot).getBinary()[i] = (uint8_t) (slot * 11 + i * 3);

    const auto source = file ("mine.zdrlib");
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (source), 0);

    const auto sent = zdrtool ({ "send", source.getFullPathName(), "--in", "Zundra QX - midi_out", "--out", "Zundra QX - midi_in" });
    ASSERT_EQ (sent.exitCode, 0) << sent.output;

    // Read once zdrtool has ended, so the whole exchange is in it. The checks ask whether both
    // messages came, not in which order.
    const auto heard = emulator->getOutput();
    EXPECT_TRUE (heard.contains ("heard F0 7D 30 00 02 45 0E F7")) << "global dump request";
    EXPECT_TRUE (heard.contains ("heard F0 7D 30 00 02 45 51 ")) << "global dump";

    emulator->stop();
    const auto after = loadState();
    // Checked before the slots are compared, since memcmp reads through bare pointers and knows
    // nothing of the block's size.
    ASSERT_EQ (after.getSize(), original.getSize());

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (std::memcmp (slotIn (after, slot), library.getProgram (slot).getBinary().data(), 80), 0) << slot;

    // Index 14 follows the last program and is compared over 48 bytes, not 80. The dump heard
    // above did rewrite this area, so equality means that the same content was written back.
    EXPECT_EQ (std::memcmp (slotIn (after, 14), slotIn (original, 14), 48), 0) << "global data unchanged";
}

// With the history out of reach, what a write would replace cannot be kept: send refuses, with
// verification or without, and sends no program, until it is told --no-backup.
TEST_F (ZdrtoolWithInstrument, SendWritesNothingWithoutItsBackupUnlessTold)
{
    ASSERT_NE (startInstrument(), nullptr);
    // A file where the history folder would be: no snapshot can be written, even by root.
    ASSERT_TRUE (historyFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (historyFolder().replaceWithText ("in the way"));

    x47263_data::LibraryData library;

    for (int slot = 0; slot < 14; ++slot)
        for (size_t i = 0; i < 80; ++i)
            library.getProgram (slot).getBinary()[i] = (uint8_t) (slot * 5 + i * 7);

    const auto source = file ("mine.zdrlib");
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (source), 0);

    for (const auto* verification : { "--verify", "--no-verify" })
    {
        juce::StringArray arguments { "send", source.getFullPathName() };
        // Only --no-verify reaches the command line. The other pass runs with the tool's default,
        // and "--verify" merely labels it in failure messages.
        if (juce::String (verification) == "--no-verify")
            arguments.add (verification);

        const auto refused = zdrtool (onInstrumentPorts (arguments));
        // The tool reports a communication error as 100 plus its number, which keeps these codes
        // apart from 69 for a missing instrument.
        EXPECT_EQ (refused.exitCode, 100 + x47263_midi::MidiCommunicationErrorBackupNotKept) << refused.output;
        EXPECT_TRUE (refused.output.contains ("could not be kept in " + historyFolder().getFullPathName())) << refused.output;
        EXPECT_TRUE (refused.output.contains ("give --no-backup")) << refused.output;
        // Has to come before the --no-backup run, which does send programs to this same emulator.
        EXPECT_FALSE (emulator->getOutput().contains ("heard F0 7D 30 00 02 45 4C")) << verification << ": a program was sent";
    }

    // The history is still blocked and the source file is the same, so the option alone turns the
    // refusal into a write.
    const auto told = zdrtool (onInstrumentPorts ({ "send", source.getFullPathName(), "--no-backup" }));
    ASSERT_EQ (told.exitCode, 0) << told.output;

    emulator->stop();
    const auto after = loadState();

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (std::memcmp (slotIn (after, slot), library.getProgram (slot).getBinary().data(), 80), 0) << slot;
}

TEST_F (ZdrtoolWithInstrument, AFailedOrCancelledReceptionLeavesTheFileAsItWas)
{
    const auto target = file ("kept.zdrlib");
    x47263_data::LibraryData kept;
    // A recognisable text in the file, which is later compared byte for byte, so a rewrite with
    // other content would show.
    kept.getProgram (0).getInformation().Programmer = "keep me";
    ASSERT_EQ (x47263_file::LibraryFileWriter (&kept).write (target), 0);
    juce::MemoryBlock before;
    ASSERT_TRUE (target.loadFileAsData (before));

    struct Case
    {
        const char* name;
        juce::StringArray emulatorOptions;
        bool interrupt;
        int exitCode;
        const char* statusKey;
    };

    // Program numbers in the options count from 0, so 3 is A4. The 200 delay slows the replies,
    // which leaves time to interrupt the reception before it completes.
    const Case cases[] {
        { "silent instrument", { "--no-reply" }, false, 103, "MidiCommunicationErrorTimeout" },
        { "refused program A4", { "--nak-program", "3" }, false, 105, "MidiCommunicationErrorReceiveNakOnReceive" },
        { "Ctrl-C during the reception", { "--delay", "200" }, true, 101, "MidiCommunicationCanceled" },
    };

    for (const auto& c : cases)
    {
        auto* instrument = server.startEmulator ("Zundra QX", c.emulatorOptions);
        ASSERT_NE (instrument, nullptr) << c.name;
        // Started directly because the zdrtool helper would wait for the end and leave no chance
        // to interrupt. The ports are named so that the silent instrument fails in the reception
        // itself, with 103, and not in the device search, with 69.
        auto* tool = server.start ({ ZDRTOOL_PATH, "receive", target.getFullPathName(), "--in", "Zundra QX - midi_out", "--out", "Zundra QX - midi_in" },
                                   juce::String ("receive-") + c.name + ".log");

        if (c.interrupt)
        {
            // Interrupt once the process has begun (its first progress line is out).
            const auto end = juce::Time::getMillisecondCounter() + 10000;

            // Gives up after ten seconds and interrupts anyway; the exit code and the message
            // below then decide the case.
            while (! tool->getOutput().contains ("0% ") && juce::Time::getMillisecondCounter() < end)
                juce::Thread::sleep (10);

            tool->interrupt();
        }

        EXPECT_EQ (tool->waitForExit (30000), c.exitCode) << c.name << "\n" << tool->getOutput() << "\ninstrument:\n" << instrument->getOutput()
                                                            << "\njackd:\n" << server.file ("jackd.log").loadFileAsString().substring (0, 4000);
        EXPECT_TRUE (tool->getOutput().contains (localised (c.statusKey))) << c.name << "\n" << tool->getOutput();

        juce::MemoryBlock after;
        ASSERT_TRUE (target.loadFileAsData (after));
        EXPECT_EQ (after, before) << c.name;
        // No temporary file may be left beside the target either, whichever way the reception
        // ended.
        EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp*").size(), 0) << c.name;
        // Frees the client name "Zundra QX", which the next pass uses again and the tool's port
        // arguments depend on.
        instrument->stop();
    }
}

TEST_F (ZdrtoolWithInstrument, ReceiveOverAThruLoopKeepsEverySlotOrFailsWithoutAFile)
{
    struct Case
    {
        const char* name;
        juce::StringArray options;
        int exitCode;
    };

    // Repeated and lost replies must be absorbed without a wrong slot. Dumps for another program
    // must not be accepted in place of the one requested, so that case ends in a time-out.
    const Case cases[] {
        { "every reply twice, a reply lost", { "--duplicate", "--lose-reply", "6" }, 0 },
        { "dumps for the wrong program", { "--wrong-program" }, 103 },
    };

    for (const auto& c : cases)
    {
        ASSERT_NE (startInstrument (c.options), nullptr) << c.name;
        const auto target = file ("desk.zdrlib");
        // The first case leaves a file here; without the deletion, the second case's check that no
        // file exists would fail on that leftover.
        target.deleteFile();

        const auto run = zdrtool ({ "receive", target.getFullPathName() });
        EXPECT_EQ (run.exitCode, c.exitCode) << c.name << "\n" << run.output;

        if (c.exitCode == 0)
        {
            const auto library = readLibrary (target);

            for (int slot = 0; slot < 14; ++slot)
                EXPECT_EQ (std::memcmp (library.getProgram (slot).getBinary().data(), slotIn (original, slot), 80), 0) << c.name << ", slot " << slot;
        }
        else
        {
            EXPECT_TRUE (run.output.contains (localised ("MidiCommunicationErrorTimeout"))) << run.output;
            EXPECT_FALSE (target.exists()) << c.name;
        }

        emulator->stop();
    }
}

TEST_F (ZdrtoolWithInstrument, WritesKeepWhatTheyReplaceAndReadBackEveryProgram)
{
    // The instrument stores A5 with one byte changed, and acknowledges it all the same.
    ASSERT_NE (startInstrument ({ "--corrupt-program", "4" }), nullptr);

    // Two receptions of the same state leave one snapshot.
    for (int run = 0; run < 2; ++run)
    {
        const auto received = zdrtool (onInstrumentPorts ({ "receive", file ("r.zdrlib").getFullPathName() }));
        ASSERT_EQ (received.exitCode, 0) << received.output;
        // Compares two truths: the "kept" line must appear in the first run and must be absent
        // from the second, which finds the same content already kept.
        EXPECT_EQ (received.output.contains ("kept " + historyFolder().getFullPathName()), run == 0) << received.output;
    }

    ASSERT_EQ (snapshots().size(), 1);

    // Both libraries stay below 256 (at most 2 + 91 + 79 = 172) and differ by one in every byte:
    // A5 starts with 29 for base 1 and with 30 for base 2. A slot left unwritten by the second
    // send therefore shows.
    const auto libraryOf = [] (int base)
    {
        x47263_data::LibraryData library;

        for (int slot = 0; slot < 14; ++slot)
            for (size_t i = 0; i < 80; ++i)
                library.getProgram (slot).getBinary()[i] = (uint8_t) (base + slot * 7 + i);

        return library;
    };

    const auto first = file ("first.zdrlib"), second = file ("second.zdrlib");
    const auto firstLibrary = libraryOf (1), secondLibrary = libraryOf (2);
    ASSERT_EQ (x47263_file::LibraryFileWriter (&firstLibrary).write (first), 0);
    ASSERT_EQ (x47263_file::LibraryFileWriter (&secondLibrary).write (second), 0);

    // Ends with 0 although A5 is stored damaged, because nothing is read back. With --no-backup
    // the snapshot count also stays at one.
    const auto unchecked = zdrtool (onInstrumentPorts ({ "send", first.getFullPathName(), "--no-verify", "--no-backup" }));
    ASSERT_EQ (unchecked.exitCode, 0) << unchecked.output;
    EXPECT_EQ (snapshots().size(), 1);
    // Read while the emulator is still running, so the test relies on the state file being current
    // once zdrtool has ended. It now holds the first library with A5 damaged.
    const auto stateBefore = loadState();

    // Verified: A5 alone fails, every other slot is written, and the exit code says so.
    const auto checked = zdrtool (onInstrumentPorts ({ "send", second.getFullPathName() }));
    EXPECT_EQ (checked.exitCode, 110) << checked.output;
    EXPECT_TRUE (checked.output.contains ("A5 did not read back as written.")) << checked.output;
    EXPECT_TRUE (checked.output.contains ("written and verified: A1 A2 A3 A4 A6 A7 B1 B2 B3 B4 B5 B6 B7\nfailed: A5\n")) << checked.output;

    const auto stateAfter = loadState();

    // Compares the outcome of memcmp with the expectation, so slot 4 must differ just as firmly as
    // the other thirteen must match.
    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (std::memcmp (slotIn (stateAfter, slot), secondLibrary.getProgram (slot).getBinary().data(), 80) == 0, slot != 4) << slot;

    // The backup holds what the instrument had before the write, its damaged A5 included.
    const auto entries = file::SnapshotHistory (historyFolder()).list();
    // Stops the test on a wrong count, because both entries are indexed below. The newest comes
    // first: entry 0 is the backup made by the verified send, entry 1 the earlier reception.
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].kind, "before write");
    file::Snapshot backup;
    ASSERT_EQ (file::SnapshotHistory::read (entries[0].file, backup), 0);

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (std::memcmp (backup.library.getProgram (slot).getBinary().data(), slotIn (stateBefore, slot), 80), 0) << slot;

    // The history and the comparison as a user and a script see them.
    const auto listed = zdrtool ({ "history" });
    EXPECT_EQ (listed.exitCode, 0) << listed.output;
    // The column spacing is part of the expected text, so a change to the table's layout has to be
    // made here too.
    EXPECT_TRUE (listed.output.contains ("before write  14      " + entries[0].file.getFullPathName())) << listed.output;
    EXPECT_TRUE (listed.output.contains ("received      14      " + entries[1].file.getFullPathName())) << listed.output;

    const auto diff = zdrtool ({ "diff", entries[0].file.getFullPathName(), first.getFullPathName(), "--json" });
    // Exit code 1 means that the comparison ran and found differences. The backup was taken after
    // the unchecked send of the first library, so the two files agree everywhere but in the
    // damaged A5: one differing slot, at index 4, with one entry in its list.
    EXPECT_EQ (diff.exitCode, 1) << diff.output;
    // The output holds standard error too, where a debug build of the framework names itself first.
    const auto json = juce::JSON::parse (diff.output.fromFirstOccurrenceOf ("{", true, false));
    ASSERT_TRUE (json.isObject()) << diff.output;
    EXPECT_EQ ((int) json["differing"], 1) << diff.output;
    EXPECT_EQ (json["slots"][4]["otherBytes"].size(), 1) << diff.output;
    EXPECT_EQ ((int) json["slots"][4]["otherBytes"][0], 40) << diff.output;
}
