/*
 * Runs the reception, write and edit-buffer processes, the asynchronous transmitter and the device
 * manager against an emulated instrument over JACK. The fixture starts the emulator with a state
 * file, loads that file as the reference and opens the ports by name; a process then runs on its
 * own thread while the test pumps the message loop. Results come from two places: the emulator's
 * "heard" lines tell what went over the wire and in which order, and the state file tells what was
 * stored. The stored slots are judged after stopAndLoad, because the emulator has to end before
 * its file is read.
 */
#include "foundation/CTRVResource.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/LibraryDocument.h"
#include "foundation/SelectedProgramStatus.h"
#include "midi/AsyncCurrentProgramTransmitter.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/JackMidiService.h"
#include "support/JackTestFixture.h"
#include "support/TestSupport.h"
#include "support/VirtualMidiSupport.h"

#include <gtest/gtest.h>

using namespace x47263_midi;
using testing_support::ChildProgram;
using x47263_data::LibraryData;

namespace
{
// The programs come first, 80 bytes each, then 48 bytes of global data: 1120 + 48 = 1168 bytes.
constexpr int stateSize = 14 * 80 + 48;

/** What the emulator keeps: 14 programs and the global data. */
struct EmulatorState
{
    // A file that is missing or has any other size than stateSize gives a state whose arrays are
    // all zero and whose valid flag is false; no partial content is taken over.
    static EmulatorState load (const juce::File& file)
    {
        EmulatorState state;
        juce::MemoryBlock bytes;

        if (file.loadFileAsData (bytes) && bytes.getSize() == (size_t) stateSize)
        {
            const auto* data = static_cast<const uint8_t*> (bytes.getData());

            // Slot n starts at n * 80, so slot 13 covers bytes 1040 to 1119 and the global data
            // follows at 1120.
            for (size_t slot = 0; slot < 14; ++slot)
                std::memcpy (state.programs[slot].data(), data + slot * 80, 80);

            std::memcpy (state.global.data(), data + 14 * 80, 48);
            state.valid = true;
        }

        return state;
    }

    std::array<x47263_data::ProgramBinary, 14> programs {};
    GlobalBytes global {};
    bool valid = false;
};

/** A library whose every slot differs from the emulator's and from the initial program. */
LibraryData makeDistinctLibrary (uint8_t seed)
{
    LibraryData library;

    for (int slot = 0; slot < 14; ++slot)
    {
        auto& program = library.getProgram (slot);

        // The sum is cut to eight bits. With seed 0x40, byte 3 of slot 2 is 64 + 14 + 39 = 117, or
        // 0x75. Two slots differ by a multiple of 7 that is at most 91 at the same byte, so a
        // program stored in the wrong slot cannot compare equal.
        for (size_t i = 0; i < 80; ++i)
            program.getBinary()[i] = (uint8_t) (seed + slot * 7 + i * 13);

        program.getInformation().Programmer = "someone";
    }

    return library;
}

/** The emulator's "heard" lines that are maker messages of one function. */
juce::StringArray heardFunction (const ChildProgram& emulator, const juce::String& function)
{
    juce::StringArray result;

    // After "heard " (6 characters) each byte takes two digits and a space, so byte n starts at
    // column 6 + 3n and columns 24 and 25 hold byte 6, the function. The prefix ends in the middle
    // of the third byte, which leaves its low digit open. Universal messages such as the inquiry
    // begin with F0 7E and are not counted here.
    for (auto& line : juce::StringArray::fromLines (emulator.getOutput()))
        if (line.startsWith ("heard F0 7D 3") && line.substring (24, 26) == function)
            result.add (line);

    return result;
}

/** Records every distinct progress value the observers are shown, and the last texts. */
struct Recorder : midi::MidiCommunicationProcessObserver
{
    // The recorder registers itself here and leaves in its destructor, so it must be declared
    // after the process it watches in order to be destroyed first.
    explicit Recorder (midi::MidiCommunicationProcess& p) : process (p) { process.addListener (this); }
    ~Recorder() override { process.removeListener (this); }

    void communicationProcessChanged() override
    {
        // The comparison is with the latest entry alone: repeated notices of one value are merged,
        // but a bar that went back to an earlier value would show up as an extra entry.
        if (progress.empty() || progress.back() != process.getProgress())
            progress.push_back (process.getProgress());
    }

    midi::MidiCommunicationProcess& process;
    std::vector<float> progress;
};

// Gives each test one emulator, one manager and one state file. Tests that need automatic search
// build the manager themselves instead of calling connect.
struct Processes : testing_support::OnPrivateJackServer
{
    // Starts the emulator on channel 6 with the test's options in front of the fixed ones. Calling
    // it again replaces both the emulator pointer and the reference state, so values needed from
    // an earlier run must be copied first.
    ChildProgram* startInstrument (juce::StringArray options = {})
    {
        options.addArray ({ "--channel", "6", "--state", state.getFullPathName(), "--verbose" });
        emulator = server.startEmulator ("Zundra QX", options);
        // Read before any process runs: this is what a reception has to deliver and what slots
        // that nobody writes must still hold at the end.
        original = EmulatorState::load (state);
        return emulator;
    }

    // Opens the two ports by name with the automatic search off, so that the test starts from a
    // known connection. Each call replaces the manager. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    Connection connect()
    {
        manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::JackMidiService>());
        manager->setIdentificationCodes (zundraFamilyCode, zundraMemberCode);
        manager->setAutoScan (false);
        manager->setPortNames ("Zundra QX - midi_out", "Zundra QX - midi_in");
        EXPECT_TRUE (manager->connectPorts());
        return { manager->getPort(), manager->getFamilyCode() };
    }

    /** Runs the process on a communication thread, pumping the message loop meanwhile. */
    static int runOnThread (midi::MidiCommunicationProcess& process, std::function<void (midi::MidiCommunicationThread&)> whileRunning = {})
    {
        midi::MidiCommunicationThread thread;
        thread.setProcess (&process);
        thread.startThread();
        // The limit of 60 seconds turns a process that hangs into a failed expectation instead of
        // an endless loop.
        const auto end = juce::Time::getMillisecondCounter() + 60000;

        while (thread.isThreadRunning() && juce::Time::getMillisecondCounter() < end)
        {
            testing_support::pumpMessages (5);

            // The hook runs on the test's own thread, about every 5 ms between two pumps, so it
            // can read the emulator's output, stop the emulator or ask the thread to exit while
            // the process is at work.
            if (whileRunning)
                whileRunning (thread);
        }

        EXPECT_FALSE (thread.isThreadRunning()) << "the process did not end";
        // Messages posted just before the thread ended get a last chance to be handled, so that
        // observers are up to date when the caller looks at them.
        testing_support::pumpMessages (20);
        return thread.getResult();
    }

    /** The emulator's slots after it has saved them. */
    EmulatorState stopAndLoad()
    {
        // The manager goes before the emulator, so that it is no longer there to react when the
        // instrument's ports disappear.
        manager.reset();
        emulator->stop();
        return EmulatorState::load (state);
    }

    juce::File state = server.file ("slots.bin");
    ChildProgram* emulator = nullptr;
    EmulatorState original;
    std::unique_ptr<midi::MidiDeviceManager> manager;
};
} // namespace

// Each case starts with a fresh library, so a slot that was not asked for must still hold the
// initial program. The numbers are out of order on purpose: they show that a program is filed by
// its slot and not by its arrival. Bank A has seven programs, so slot 9 is the third of bank B,
// B3.
TEST_F (Processes, ReceivingFillsExactlyTheAskedSlots)
{
    struct Case
    {
        const char* name;
        std::vector<int> numbers; // empty: the whole library
    };

    const Case cases[] {
        { "whole library", {} },
        { "B3, A1, A5 in that order", { 9, 0, 4 } },
    };

    ASSERT_NE (startInstrument(), nullptr);
    const auto connection = connect();

    for (const auto& c : cases)
    {
        LibraryData library;
        std::unique_ptr<midi::MidiCommunicationProcess> process;

        if (c.numbers.empty())
            process = std::make_unique<ReceiveLibraryProcess> (library, connection);
        else
            process = std::make_unique<ReceiveSelectedProgramProcess> (c.numbers, library, connection);

        ASSERT_EQ (runOnThread (*process), MidiCommunicationNoError) << c.name << ": " << process->getStatusMessage();

        for (int slot = 0; slot < 14; ++slot)
        {
            // An empty list means the whole library, so then each slot is expected to come from
            // the instrument.
            const bool asked = c.numbers.empty() || std::find (c.numbers.begin(), c.numbers.end(), slot) != c.numbers.end();
            const auto& expected = asked ? original.programs[(size_t) slot] : x47263_data::getInitialProgram();
            EXPECT_EQ (library.getProgram (slot).getBinary(), expected) << c.name << ", slot " << slot;
        }
    }
}

// Makes two writes to the same emulator, a selection and then a whole library. The second covers
// all 14 slots, so the stored state is compared with the second library alone, while the wire
// order is checked across both.
TEST_F (Processes, WritingStoresExactlyTheWrittenSlotsAndSendsTheGlobalDataBack)
{
    ASSERT_NE (startInstrument(), nullptr);
    const auto connection = connect();
    const auto library = makeDistinctLibrary (0x11);

    WriteSelectedProgramProcess selected ({ 12, 3 }, library, connection);
    ASSERT_EQ (runOnThread (selected), MidiCommunicationNoError) << selected.getStatusMessage();
    // This must be checked before the library write below, which does send a global dump (51).
    EXPECT_TRUE (heardFunction (*emulator, "51").isEmpty()) << "only a library write touches the global data";
    EXPECT_EQ (selected.getStatusMessage(), "2 programs written and read back.");

    WriteLibraryProcess whole (makeDistinctLibrary (0x40), connection);
    Recorder recorder (whole);
    ASSERT_EQ (runOnThread (whole), MidiCommunicationNoError) << whole.getStatusMessage();
    EXPECT_FLOAT_EQ (recorder.progress.back(), 1.0f) << "the bar ends full";
    EXPECT_EQ (whole.getStatusMessage(), "14 programs written and read back.");
    EXPECT_EQ (whole.describeSuccess(), "14 programs written and read back.");
    // The success text follows the current setting and not the run that has ended, so it changes
    // here without another write.
    whole.setVerification (false);
    EXPECT_EQ (whole.describeSuccess(), "14 programs written.");

    // Order on the wire: 14 program dumps, then the global dump request, then the global dump.
    juce::StringArray functions;

    for (auto& line : juce::StringArray::fromLines (emulator->getOutput()))
        if (line.startsWith ("heard F0 7D 3"))
            functions.add (line.substring (24, 26));

    // Each program is asked back (1C) once it is acknowledged.
    juce::StringArray expectedOrder { "4C", "1C", "4C", "1C" };

    // The two pairs above belong to the write of slots 12 and 3. With 14 pairs here and the two
    // global messages below the list has 34 entries. It begins with a dump and not a request
    // because no backup keeper is set, so nothing is read beforehand.
    for (int i = 0; i < 14; ++i)
        expectedOrder.addArray ({ "4C", "1C" });

    expectedOrder.addArray ({ "0E", "51" });
    EXPECT_EQ (functions, expectedOrder);

    const auto after = stopAndLoad();
    ASSERT_TRUE (after.valid);
    // The library written was a temporary; the same seed produces the same bytes again.
    const auto written = makeDistinctLibrary (0x40);

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (after.programs[(size_t) slot], written.getProgram (slot).getBinary()) << slot;

    EXPECT_EQ (after.global, original.global) << "the global data goes back unchanged";
}

TEST_F (Processes, CurrentProgramGoesToTheEditBufferOnly)
{
    ASSERT_NE (startInstrument(), nullptr);
    // The program is copied out, as the library it comes from ends with this statement.
    auto program = makeDistinctLibrary (0x22).getProgram (2);
    TransmitCurrentProgramProcess process (program, connect());
    ASSERT_EQ (runOnThread (process), MidiCommunicationNoError);

    const auto dumps = heardFunction (*emulator, "40");
    ASSERT_EQ (dumps.size(), 1);
    // The whole message is compared, header included, for channel 6, the one startInstrument gives
    // the emulator.
    EXPECT_EQ (dumps[0].fromFirstOccurrenceOf ("heard ", false, false).removeCharacters (" "),
               testing_support::hex (makeCurrentProgramDump (6, program.getBinary().data())));
    EXPECT_EQ (stopAndLoad().programs, original.programs) << "no slot changes";
}

// The refused slot 5 is called A6 in the messages. Slots 0 to 4 were acknowledged before it and
// hold the new programs, slots 5 to 13 keep the old ones, and the global data, which comes after
// the programs, is never reached.
TEST_F (Processes, NegativeAcknowledgeWhileWritingProgram5StopsThere)
{
    ASSERT_NE (startInstrument ({ "--nak-program", "5" }), nullptr);
    const auto library = makeDistinctLibrary (0x33);
    WriteLibraryProcess process (library, connect());

    ASSERT_EQ (runOnThread (process), MidiCommunicationErrorReceiveNakOnWrite);
    EXPECT_EQ (process.getStatusMessage(), localised ("MidiCommunicationErrorReceiveNakOnWrite"));
    // Where it stopped, what went before, the backup, and what to try.
    EXPECT_EQ (process.getDetailMessage(), "Writing A6 failed. Written before it: A1 to A5. No backup was kept. "
                                               + localised ("MidiCommunicationErrorReceiveNakOnWriteDetail"));

    const auto after = stopAndLoad();

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (after.programs[(size_t) slot], slot < 5 ? library.getProgram (slot).getBinary() : original.programs[(size_t) slot]) << slot;

    EXPECT_EQ (after.global, original.global);
}

// With a backup keeper set, the chosen slots are read before the first one is written. Slot 2 can
// be read and slot 5 is refused, so the keeper is not called and even slot 2 stays as it was.
TEST_F (Processes, ABackupThatCannotBeReadStopsTheWriteBeforeAnythingIsWritten)
{
    ASSERT_NE (startInstrument ({ "--nak-program", "5" }), nullptr);
    WriteSelectedProgramProcess process ({ 2, 5, 9 }, makeDistinctLibrary (0x33), connect());
    int backups = 0;
    process.setBackupKeeper ([&backups] (const auto&, const auto&) { ++backups; return true; });

    ASSERT_EQ (runOnThread (process), MidiCommunicationErrorReceiveNakOnReceive);
    EXPECT_EQ (backups, 0);
    EXPECT_EQ (process.getDetailMessage(), "Reading A6 for the backup failed. Nothing was written. No backup was kept. "
                                               + localised ("MidiCommunicationErrorReceiveNakOnReceiveDetail"));
    EXPECT_EQ (stopAndLoad().programs, original.programs);
}

// Each process begins with an inquiry. When it gets no answer, the process has to end with a
// timeout before it asks for or sends a program, and a library meant for reception must equal a
// new one.
TEST_F (Processes, SilentInstrumentFailsAfterTheInquiryWithTheLibraryUnchanged)
{
    ASSERT_NE (startInstrument ({ "--no-reply" }), nullptr);
    const auto connection = connect();
    const auto fresh = LibraryData();
    const auto toWrite = makeDistinctLibrary (0x44);

    struct Case
    {
        const char* name;
        // The process is made inside the loop, so each reception gets a library of its own; the
        // write cases ignore the argument.
        std::function<std::unique_ptr<midi::MidiCommunicationProcess> (LibraryData&)> make;
    };

    const Case cases[] {
        { "receive library", [&] (LibraryData& l) { return std::make_unique<ReceiveLibraryProcess> (l, connection); } },
        { "receive selected", [&] (LibraryData& l) { return std::make_unique<ReceiveSelectedProgramProcess> (std::vector<int> { 1, 2 }, l, connection); } },
        { "write library", [&] (LibraryData&) { return std::make_unique<WriteLibraryProcess> (toWrite, connection); } },
        { "write selected", [&] (LibraryData&) { return std::make_unique<WriteSelectedProgramProcess> (std::vector<int> { 1 }, toWrite, connection); } },
        { "current program", [&] (LibraryData&) { return std::make_unique<TransmitCurrentProgramProcess> (toWrite.getProgram (0), connection); } },
    };

    for (const auto& c : cases)
    {
        LibraryData library;
        auto process = c.make (library);
        EXPECT_EQ (runOnThread (*process), MidiCommunicationErrorTimeout) << c.name;
        EXPECT_EQ (process->getStatusMessage(), localised ("MidiCommunicationErrorTimeout")) << c.name;
        EXPECT_EQ (process->getDetailMessage(), localised ("MidiCommunicationErrorTimeoutDetail")) << c.name;
        EXPECT_EQ (library, fresh) << c.name;
    }

    EXPECT_EQ (heardFunction (*emulator, "1C").size() + heardFunction (*emulator, "4C").size(), 0)
        << "nothing follows an unanswered inquiry";
    EXPECT_EQ (stopAndLoad().programs, original.programs);
}

// With 100 ms per reply a full reception takes at least 1.4 seconds, which leaves the hook ample
// time to see the second request and signal the thread long before the fourteenth.
TEST_F (Processes, CancellingAReceptionStopsBetweenPrograms)
{
    ASSERT_NE (startInstrument ({ "--delay", "100" }), nullptr);
    LibraryData library;
    ReceiveLibraryProcess process (library, connect());

    // Cancel once the instrument has been asked for the second program.
    const auto result = runOnThread (process, [this] (midi::MidiCommunicationThread& thread) {
        if (heardFunction (*emulator, "1C").size() >= 2)
            thread.signalThreadShouldExit();
    });

    EXPECT_EQ (result, MidiCommunicationCanceled);
    EXPECT_EQ (process.getStatusMessage(), localised ("MidiCommunicationCanceled"));
    EXPECT_EQ (process.getDetailMessage(), "") << "a cancellation keeps the detail text, which was empty";
    EXPECT_LT (heardFunction (*emulator, "1C").size(), 14) << "no request after the cancellation";
    EXPECT_LT (process.getProgress(), 1.0f);
}

TEST_F (Processes, ReceptionsShowTheShareOfProgramsReceivedSoFar)
{
    // Each reply comes 150 ms after its request, so every value stays long enough to be seen.
    ASSERT_NE (startInstrument ({ "--delay", "150" }), nullptr);
    const auto connection = connect();
    LibraryData library;

    ReceiveSelectedProgramProcess selected ({ 7, 8, 13 }, library, connection);
    Recorder selectedRecorder (selected);
    ASSERT_EQ (runOnThread (selected), MidiCommunicationNoError);
    // Three programs give four values, the empty bar included. The vectors are compared exactly,
    // without a tolerance, so the process must arrive at the same float quotients as this test.
    EXPECT_EQ (selectedRecorder.progress, (std::vector<float> { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f }));

    ReceiveLibraryProcess whole (library, connection);
    Recorder wholeRecorder (whole);
    ASSERT_EQ (runOnThread (whole), MidiCommunicationNoError);
    std::vector<float> expected;

    // The loop includes both ends, from 0/14 to 14/14, so 15 values are expected.
    for (int received = 0; received <= 14; ++received)
        expected.push_back ((float) received / 14.0f);

    EXPECT_EQ (wholeRecorder.progress, expected);
}

namespace
{
/** The first data byte of each current program dump the emulator heard, in order. */
std::vector<int> editBufferMarks (const ChildProgram& emulator)
{
    // Needs program byte 0 to be below 0x80: SysEx data bytes carry seven bits, so a higher value
    // would not appear whole in byte 8. The marks used here, 0x10 to 0x14, fit.
    std::vector<int> marks;

    for (auto& line : heardFunction (emulator, "40"))
    {
        const auto bytes = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("heard ", false, false), " ", "");
        marks.push_back (bytes[8].getHexValue32()); // byte 7 leads the packed group, byte 8 is program byte 0
    }

    return marks;
}
} // namespace

// Checks that a selection made while a transmission is under way replaces the one that is waiting,
// so a user who steps quickly through programs does not build up a queue. Each program carries its
// slot in its first byte, which the emulator's output then reveals.
TEST_F (Processes, SelectingFiveProgramsQuicklySendsTheFirstAndThenOnlyTheFifth)
{
    ASSERT_NE (startInstrument ({ "--delay", "100" }), nullptr);
    const auto connection = connect();
    AsyncCurrentProgramTransmitter transmitter ([connection] { return connection; });

    auto& document = *x47263_data::LibraryDocument::getInstance();
    ui::SelectedProgramStatus selection;
    x47263_data::CurrentProgramData currentProgram (document, *x47263_data::DataCenter::getInstance(), selection);
    auto* current = &currentProgram;
    current->setHandOver (&transmitter);
    x47263_data::LibraryData library;

    // Slot n gets the mark 0x10 + n, so 0x14 on the wire means slot 4.
    for (int slot = 0; slot < 5; ++slot)
        library.getProgram (slot).getBinary()[0] = (uint8_t) (0x10 + slot);

    document.startOver (library);

    // The first selection is on its way (taken by the thread) before the next four come.
    current->setCurrentProgram (x47263_data::CurrentProgramData::library, -1, 0);
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    // The thread has to take the first program before the next selection; otherwise that selection
    // would replace it and 0x10 would never be sent.
    while (transmitter.isPending() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);

    // The emulator's delay of 100 ms keeps the first transmission busy meanwhile. Slots 1, 2 and 3
    // are each replaced while waiting, and slot 4 is left.
    for (int slot = 1; slot < 5; ++slot)
        current->setCurrentProgram (x47263_data::CurrentProgramData::library, -1, slot);

    // Both conditions are needed: the thread may end before the emulator's output shows the dump,
    // and two dumps alone would not show that the thread has nothing more to send.
    while ((transmitter.isThreadRunning() || editBufferMarks (*emulator).size() < 2) && juce::Time::getMillisecondCounter() < end + 15000)
        testing_support::pumpMessages (10);

    EXPECT_EQ (editBufferMarks (*emulator), (std::vector<int> { 0x10, 0x14 }));

    // While suspended nothing is sent, then or later.
    transmitter.setSuspended (true);
    // Slot 2 would show up as 0x12. Its absence from the final list proves that the selection was
    // dropped and not kept until the suspension ended.
    current->setCurrentProgram (x47263_data::CurrentProgramData::library, -1, 2);
    EXPECT_FALSE (transmitter.isPending());
    transmitter.setSuspended (false);
    current->setCurrentProgram (x47263_data::CurrentProgramData::library, -1, 3);

    while ((transmitter.isThreadRunning() || editBufferMarks (*emulator).size() < 3) && juce::Time::getMillisecondCounter() < end + 30000)
        testing_support::pumpMessages (10);

    EXPECT_EQ (editBufferMarks (*emulator), (std::vector<int> { 0x10, 0x14, 0x13 }));
    current->setHandOver (nullptr);
}

// Disturbed or lost replies must still lead to a complete library. The exception is an instrument
// that answers with the wrong program: its replies are not stored under any slot, the request
// times out and the library keeps its initial programs.
TEST_F (Processes, ReceptionUnderTheFaultsOfARealDesk)
{
    struct Case
    {
        const char* name;
        juce::StringArray options;
        MidiCommunicationError expected;
    };

    const Case cases[] {
        { "every reply twice (thru loop)", { "--duplicate" }, MidiCommunicationNoError },
        { "active sensing inside every reply", { "--sensing" }, MidiCommunicationNoError },
        { "an unfinished dump before every reply", { "--cut-dump" }, MidiCommunicationNoError },
        { "replies 3 and 9 lost", { "--lose-reply", "3", "--lose-reply", "9" }, MidiCommunicationNoError },
        { "switched on 1.5 s after the first request", { "--power-on-after", "1500" }, MidiCommunicationNoError },
        { "answers with the next program", { "--wrong-program" }, MidiCommunicationErrorTimeout },
    };

    for (const auto& c : cases)
    {
        ASSERT_NE (startInstrument (c.options), nullptr) << c.name;
        LibraryData library;
        ReceiveLibraryProcess process (library, connect());

        EXPECT_EQ (runOnThread (process), c.expected) << c.name << ": " << process.getStatusMessage();

        for (int slot = 0; slot < 14; ++slot)
        {
            const auto& expected = c.expected == MidiCommunicationNoError ? original.programs[(size_t) slot] : x47263_data::getInitialProgram();
            EXPECT_EQ (library.getProgram (slot).getBinary(), expected) << c.name << ", slot " << slot;
        }

        // Called for its effect, not its result: the manager and emulator must be gone before the
        // next case starts another instrument with the same port names.
        stopAndLoad();
    }
}

TEST_F (Processes, WritingUnderTheFaultsOfARealDesk)
{
    const juce::StringArray faults[] { { "--duplicate" }, { "--lose-reply", "4" }, { "--duplicate", "--lose-reply", "7", "--sensing" } };

    for (const auto& options : faults)
    {
        ASSERT_NE (startInstrument (options), nullptr) << options.joinIntoString (" ");
        const auto library = makeDistinctLibrary (0x51);
        WriteLibraryProcess process (library, connect());

        EXPECT_EQ (runOnThread (process), MidiCommunicationNoError) << options.joinIntoString (" ") << ": " << process.getStatusMessage();

        const auto after = stopAndLoad();

        for (int slot = 0; slot < 14; ++slot)
            EXPECT_EQ (after.programs[(size_t) slot], library.getProgram (slot).getBinary()) << options.joinIntoString (" ") << ", slot " << slot;

        EXPECT_EQ (after.global, original.global);
        // Each round writes the same library. If the file stayed, the next emulator could start
        // with those programs already in its slots, and a write that stored nothing would pass.
        state.deleteFile();
    }
}

// Stops the emulator while a reception waits for a reply, then starts it again to see whether the
// same manager recovers without a new call to connectPorts.
TEST_F (Processes, UnpluggingDuringAReceptionEndsItWithThePortError)
{
    ASSERT_NE (startInstrument ({ "--delay", "150" }), nullptr);
    LibraryData library;
    ReceiveLibraryProcess process (library, connect());

    auto unplugged = false;
    const auto result = runOnThread (process, [&] (midi::MidiCommunicationThread&) {
        // The hook is called again and again until the thread ends, so the flag makes sure that
        // the emulator is stopped once.
        if (! unplugged && heardFunction (*emulator, "1C").size() >= 3)
        {
            unplugged = true;
            emulator->stop();
        }
    });

    EXPECT_TRUE (unplugged);
    EXPECT_EQ (result, MidiCommunicationErrorPortLost);
    EXPECT_EQ (process.getStatusMessage(), localised ("MidiCommunicationErrorPortLost"));
    EXPECT_FALSE (manager->arePortsOpen());

    // The command discards this half-filled library on failure; what it holds is still
    // never another slot's program.
    for (int slot = 0; slot < 14; ++slot)
    {
        const auto& held = library.getProgram (slot).getBinary();
        EXPECT_TRUE (held == original.programs[(size_t) slot] || held == x47263_data::getInitialProgram()) << slot;
    }

    // Plugged in again under the same name: the named ports open by themselves.
    ASSERT_NE (startInstrument(), nullptr);
    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (! manager->arePortsOpen() && juce::Time::getMillisecondCounter() < end)
        testing_support::pumpMessages (10);

    ASSERT_TRUE (manager->arePortsOpen());
    // The connection is built from the existing manager. Calling connect would create a new one
    // and hide whether this one had reopened its ports by itself.
    ReceiveLibraryProcess again (library, { manager->getPort(), manager->getFamilyCode() });
    EXPECT_EQ (runOnThread (again), MidiCommunicationNoError) << again.getStatusMessage();
    // The last slot is the one that shows the reception ran to its end.
    EXPECT_EQ (library.getProgram (13).getBinary(), original.programs[13]);
}

namespace
{
struct ConnectionRecorder : midi::MidiDeviceManagerListener
{
    void deviceScanStarted() override { ++scansStarted; }
    void connectionStateChanged() override { ++changes; }
    int scansStarted = 0, changes = 0;
};
} // namespace

// Leaves the manager in its automatic mode, without port names, and so does not use connect. One
// manager lives through all the stages, which shows that port changes alone make it search, close
// and connect again.
TEST_F (Processes, AnInstrumentSwitchedOnLaterOrPluggedAgainIsFoundWithoutARestart)
{
    manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::JackMidiService>());
    manager->setIdentificationCodes (zundraFamilyCode, zundraMemberCode);
    ConnectionRecorder recorder;
    manager->addListener (&recorder);

    // The condition is evaluated once more after the loop, so one that is met just as the 15
    // seconds run out still counts.
    const auto waitUntil = [&] (auto&& condition) {
        const auto end = juce::Time::getMillisecondCounter() + 15000;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
            testing_support::pumpMessages (10);

        return condition();
    };

    // Nothing there at start-up: the one search finds nothing.
    EXPECT_FALSE (manager->connectPorts());
    ASSERT_TRUE (waitUntil ([&] { return manager->isScanFinished(); }));
    EXPECT_FALSE (manager->getScanner().isFound());
    EXPECT_EQ (recorder.scansStarted, 1);

    // Switched on: found and connected.
    ASSERT_NE (startInstrument(), nullptr);
    ASSERT_TRUE (waitUntil ([&] { return manager->arePortsOpen(); }));

    // Unplugged: the ports close; plugged in again under another name: connected again.
    emulator->stop();
    // Waiting for the ports to close matters: otherwise the wait for open ports below could be
    // satisfied by the old connection.
    ASSERT_TRUE (waitUntil ([&] { return ! manager->arePortsOpen(); }));
    // Started directly because startInstrument has a fixed name. The state file is the same, so
    // the reference taken at the first start still holds for the comparison at the end.
    emulator = server.startEmulator ("Zundra QX (USB 2)", { "--channel", "6", "--state", state.getFullPathName() });
    ASSERT_NE (emulator, nullptr);
    ASSERT_TRUE (waitUntil ([&] { return manager->arePortsOpen(); }));
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getPort()->getInputIndex()), "Zundra QX (USB 2) - midi_out");

    LibraryData library;
    ReceiveLibraryProcess process (library, { manager->getPort(), manager->getFamilyCode() });
    EXPECT_EQ (runOnThread (process), MidiCommunicationNoError) << process.getStatusMessage();
    EXPECT_EQ (library.getProgram (0).getBinary(), original.programs[0]);
    // The recorder ends with this test body, but the manager belongs to the fixture and outlives
    // it, so the recorder must be removed first.
    manager->removeListener (&recorder);
}

TEST_F (Processes, AnInstrumentBehindAnInterfaceThatAnswersLaterIsFoundByTheNextConnect)
{
    // The ports are there from the start (a MIDI interface); the instrument behind them is
    // switched on only later, which no port event tells.
    ASSERT_NE (startInstrument ({ "--power-on-after", "2500" }), nullptr);
    manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::JackMidiService>());
    manager->setIdentificationCodes (zundraFamilyCode, zundraMemberCode);

    const auto waitForScan = [&] {
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        // Both questions are needed for the second wait, as the finished flag alone could still
        // tell of the earlier search.
        while ((! manager->isScanFinished() || manager->isScanRunning()) && juce::Time::getMillisecondCounter() < end)
            testing_support::pumpMessages (10);
    };

    EXPECT_FALSE (manager->connectPorts());
    waitForScan();
    EXPECT_FALSE (manager->getScanner().isFound());
    EXPECT_FALSE (manager->connectPorts()) << "a fresh answer stands";
    EXPECT_FALSE (manager->isScanRunning());

    // Waits 500 ms beyond the time for which a "not found" answer is kept, so that the next
    // connectPorts starts a new search and does not rely on the old answer.
    juce::Thread::sleep (midi::MidiDeviceManager::notFoundValidMilliseconds + 500);
    EXPECT_FALSE (manager->connectPorts()) << "an old answer is asked again";
    EXPECT_TRUE (manager->isScanRunning());
    waitForScan();
    EXPECT_TRUE (manager->arePortsOpen());
    // The earlier calls returned false even when they started a search, since it runs on in the
    // background; with the ports open the answer is true at once.
    EXPECT_TRUE (manager->connectPorts());
}
