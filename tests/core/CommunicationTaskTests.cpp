/*
 * Runs the MIDI communication tasks against a scripted instrument in a virtual MIDI world. A test
 * sets switches on the instrument, calls execute on a task and checks the error code, the data
 * kept, and often the exact messages the instrument heard. The instrument keeps its switches
 * between table rows, so loops put them back before each setUp. Time-outs and repeated requests
 * run in real time, so delays in the scripts are chosen relative to the waits of the tasks.
 */
#include "midi/MidiCommunicationTask.h"
#include "support/VirtualMidiSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <future>

using namespace x47263_midi;
using testing_support::hex;
using testing_support::ScriptedInstrument;

namespace
{
// Members are built in the order declared: the world has to come first, since both the instrument
// and the service behind the port are made from it.
struct Tasks : testing::Test
{
    Tasks()
    {
        // Lets the world settle after the instrument was added, before ports are opened by index.
        // It is the only device, so index 0 is right in both directions.
        world->flush();
        EXPECT_TRUE (port.createClient ("MidiDevice"));
        EXPECT_TRUE (port.openInput (0));
        EXPECT_TRUE (port.openOutput (0));
    }

    x47263_data::ProgramBinary someProgram() const
    {
        x47263_data::ProgramBinary program {};

        // The values run down from 0xFF: byte 0 is 0xFF, byte 1 is 0xFE. Bytes above 0x7F cannot
        // stand as they are inside a SysEx message, so a comparison after a transfer also covers
        // their encoding.
        for (size_t i = 0; i < program.size(); ++i)
            program[i] = (uint8_t) (0xFF - i);

        return program;
    }

    std::shared_ptr<midi::VirtualMidiWorld> world = midi::VirtualMidiWorld::create();
    ScriptedInstrument instrument { *world };
    CTRVMidi port { world->createService() };
    CTRVMidi* p = &port;
    const int family = zundraFamilyCode;
};
} // namespace

// Only the family decides: another member code is accepted, and the channel then comes from the
// reply. A reply with the wrong family gives an error of its own instead of a time-out, and the
// channel stays 0.
TEST_F (Tasks, DeviceInquiryOutcomes)
{
    struct Case
    {
        const char* name;
        int family, member, channel;
        MidiCommunicationError expected;
    };

    const Case cases[] {
        { "the instrument", zundraFamilyCode, zundraMemberCode, 5, MidiCommunicationNoError },
        { "any member code", zundraFamilyCode, 0x0011, 9, MidiCommunicationNoError },
        { "same maker, other family", 0x0246, zundraMemberCode, 5, MidiCommunicationErrorTargetDevice },
    };

    for (const auto& c : cases)
    {
        instrument.family = c.family;
        instrument.member = c.member;
        instrument.channel = c.channel;

        DeviceInquiry inquiry (p, family);
        EXPECT_EQ (inquiry.execute(), c.expected) << c.name;

        if (c.expected == MidiCommunicationNoError)
            EXPECT_EQ (inquiry.getChannel(), c.channel) << c.name;
        else
            EXPECT_EQ (inquiry.getChannel(), 0) << c.name;
    }
}

// Both receivers go through one dump exchange: each case runs the program and the global one.
TEST_F (Tasks, ReceiverOutcomes)
{
    struct Case
    {
        const char* name;
        std::function<void (ScriptedInstrument&)> setUp;
        MidiCommunicationError expected;
    };

    const Case cases[] {
        { "dump", [] (auto&) {}, MidiCommunicationNoError },
        { "dump split into 7-byte packets", [] (auto& i) { i.splitEvery = 7; }, MidiCommunicationNoError },
        { "unrelated messages first are dropped", [] (auto& i) { i.unrelatedFirst = true; }, MidiCommunicationNoError },
        { "negative acknowledge",
          [] (auto& i) {
              // 4 is the program asked for below. The global dump has no program number and
              // therefore needs its own switch.
              i.nakProgram = 4;
              i.nakGlobal = true;
          },
          MidiCommunicationErrorReceiveNakOnReceive },
        { "dump a byte short (101 and 62 bytes)", [] (auto& i) { i.shortDumps = true; }, MidiCommunicationErrorMessageBroken },
    };

    for (const auto& c : cases)
    {
        // One instrument serves all rows, so without this reset the 7-byte splitting of the second
        // row would carry on into the later ones. The -1 matches no program.
        instrument.splitEvery = 0;
        instrument.unrelatedFirst = false;
        instrument.nakProgram = -1;
        instrument.nakGlobal = false;
        instrument.shortDumps = false;
        c.setUp (instrument);

        ProgramDataReceiver receiver (5, p, family);
        EXPECT_EQ (receiver.execute (4), c.expected) << c.name;

        // After a failure the receiver holds the initial program, not part of a broken dump, so
        // callers have to look at the result of execute before using the data.
        if (c.expected == MidiCommunicationNoError)
            EXPECT_EQ (receiver.getProgramData(), instrument.programs[4]) << c.name;
        else
            EXPECT_EQ (receiver.getProgramData(), x47263_data::getInitialProgram()) << c.name;

        GlobalDataReceiver globalReceiver (5, p, family);
        EXPECT_EQ (globalReceiver.getGlobalData().getSize(), 0u);
        EXPECT_EQ (globalReceiver.execute(), c.expected) << c.name;

        if (c.expected == MidiCommunicationNoError)
        {
            // This has to be an ASSERT: the next check reads 48 bytes through a raw pointer and
            // must not run on a smaller block.
            ASSERT_EQ (globalReceiver.getGlobalData().getSize(), 48u) << c.name;
            EXPECT_EQ (hex (static_cast<const uint8_t*> (globalReceiver.getGlobalData().getData()), 48), hex (instrument.global.data(), 48))
                << c.name;
        }
        else
        {
            EXPECT_EQ (globalReceiver.getGlobalData().getSize(), 0u) << c.name;
        }

        const auto heard = instrument.takeHeard();
        // One request for each receiver, in failing rows too: a refusal or a broken dump ends the
        // exchange without asking again. The 4 passed to execute shows up in the first request.
        ASSERT_EQ (heard.size(), 2u) << c.name;
        EXPECT_EQ (hex (heard[0]), "F07D350002451C0400F7") << c.name;
        EXPECT_EQ (hex (heard[1]), "F07D350002450EF7") << c.name;
    }
}

// Each execute has to replace the record of the one before, since the same receiver is used for
// all 14 programs.
TEST_F (Tasks, ProgramDataReceiverKeepsOneRecordForSeveralExchanges)
{
    ProgramDataReceiver receiver (5, p, family);

    for (int program = 0; program < 14; ++program)
    {
        ASSERT_EQ (receiver.execute (program), MidiCommunicationNoError);
        EXPECT_EQ (receiver.getProgramData(), instrument.programs[(size_t) program]);
    }
}

TEST_F (Tasks, WritingOutcomes)
{
    struct Case
    {
        const char* name;
        std::function<void (ScriptedInstrument&)> setUp;
        MidiCommunicationError expected;
    };

    const Case cases[] {
        { "acknowledged", [] (auto&) {}, MidiCommunicationNoError },
        { "negative acknowledge", [] (auto& i) { i.nakProgram = 2; }, MidiCommunicationErrorReceiveNakOnWrite },
        { "broken reply", [] (auto& i) { i.brokenAcknowledge = true; }, MidiCommunicationErrorMessageBroken },
        { "unrelated messages first are dropped", [] (auto& i) { i.unrelatedFirst = true; }, MidiCommunicationNoError },
    };

    const auto program = someProgram();
    GlobalBytes global {};
    global.fill (0x99);

    for (const auto& c : cases)
    {
        instrument.nakProgram = -1;
        instrument.brokenAcknowledge = false;
        instrument.unrelatedFirst = false;
        c.setUp (instrument);

        ProgramDataTransmitter transmitter (5, p, family);
        EXPECT_EQ (transmitter.execute (2, program), c.expected) << c.name;

        // The switch refuses program 2 only. The current program and the global data are not
        // addressed by that number, so in the refusal row they are expected to be acknowledged.
        // The other outcomes are the same for all three transmitters.
        const auto nakOnlyForPrograms = c.expected == MidiCommunicationErrorReceiveNakOnWrite ? MidiCommunicationNoError : c.expected;

        CurrentProgramTransmitter current (5, p, family);
        EXPECT_EQ (current.execute (program), nakOnlyForPrograms) << c.name;

        GlobalDataTransmitter globalTransmitter (5, p, family);
        EXPECT_EQ (globalTransmitter.execute (global), nakOnlyForPrograms) << c.name;

        const auto heard = instrument.takeHeard();
        // Three writes, three messages: a refused or broken reply does not make a transmitter send
        // again.
        ASSERT_EQ (heard.size(), 3u) << c.name;
        EXPECT_EQ (hex (heard[0]), hex (makeProgramDump (5, 2, program.data()))) << c.name;
        EXPECT_EQ (hex (heard[1]), hex (makeCurrentProgramDump (5, program.data()))) << c.name;
        EXPECT_EQ (hex (heard[2]), hex (makeGlobalDump (5, global.data()))) << c.name;
    }

    EXPECT_EQ (instrument.programs[2], program) << "the instrument kept what was written";
}

TEST_F (Tasks, SilentInstrumentTimesOutAfterEachTasksOwnTime)
{
    instrument.silent = true;
    const auto program = someProgram();
    const GlobalBytes global {};

    // Starts a task on a thread of its own and gives back its result with the time it took. The
    // clock is read inside that thread, so the order in which the futures are collected below does
    // not distort the figures. The tasks refer to locals of this test, which therefore has to wait
    // for every future before it ends.
    const auto timed = [] (auto&& run) {
        return std::async (std::launch::async, [run] {
            const auto start = juce::Time::getMillisecondCounter();
            const auto result = run();
            return std::make_pair (result, (int) (juce::Time::getMillisecondCounter() - start));
        });
    };

    // All at once, so the whole table costs the longest time-out.
    auto inquiry = timed ([&] { return DeviceInquiry (p, family).execute(); });
    auto receive = timed ([&] { return ProgramDataReceiver (5, p, family).execute (0); });
    auto write = timed ([&] { return ProgramDataTransmitter (5, p, family).execute (0, program); });
    auto current = timed ([&] { return CurrentProgramTransmitter (5, p, family).execute (program); });
    auto globalReceive = timed ([&] { return GlobalDataReceiver (5, p, family).execute(); });
    auto globalWrite = timed ([&] { return GlobalDataTransmitter (5, p, family).execute (global); });

    // Futures cannot be copied, so the table points to them. One after the other the waits would
    // add up to 24 seconds; together they take about 5.
    const std::pair<std::future<std::pair<MidiCommunicationError, int>>*, int> expectations[] {
        { &inquiry, 3000 }, { &receive, 5000 }, { &write, 3000 }, { &current, 5000 }, { &globalReceive, 5000 }, { &globalWrite, 3000 },
    };

    for (auto& [future, timeout] : expectations)
    {
        const auto [result, elapsed] = future->get();
        EXPECT_EQ (result, MidiCommunicationErrorTimeout);
        // Only the lower bound is checked, as a busy machine may make a wait longer but must not
        // make it shorter.
        EXPECT_GE (elapsed, timeout);
    }
}

TEST_F (Tasks, WhatEarlierExchangesLeftIsDroppedBeforeTheRequest)
{
    ProgramDataTransmitter transmitter (5, p, family);
    instrument.device->emit ({ 0xF0, 0x7D, 0x35, 0x00, 0x02, 0x45, 0x24, 0xF7 }); // a stale negative acknowledge
    // The stale message has to have arrived before execute starts. If it were taken as the reply,
    // the result would be MidiCommunicationErrorReceiveNakOnWrite.
    world->flush();

    EXPECT_EQ (transmitter.execute (0, someProgram()), MidiCommunicationNoError);
}

TEST_F (Tasks, ProgramDumpsAreTakenOnlyForTheProgramAsked)
{
    // Builds a test for the exact request bytes of one program, used both to script the delays and
    // to count the requests afterwards.
    const auto isRequestFor = [] (int program) {
        return [program] (const std::vector<uint8_t>& m) { return hex (m) == hex (makeProgramDumpRequest (5, program)); };
    };

    struct Case
    {
        const char* name;
        std::function<void (ScriptedInstrument&)> setUp;
        MidiCommunicationError expected;
        size_t requestsFor4; // how often program 4 was asked for
    };

    // The replyDelay function gets the message and how many times it has been heard, counting from
    // 1. It returns the delay in milliseconds, or -1 for no reply at all. With 1300 the request
    // for program 4 is repeated before its first reply comes, hence two requests in that row.
    const Case cases[] {
        { "first reply to the request lost", [&] (auto& i) { i.replyDelay = [r = isRequestFor (4)] (auto& m, int n) { return r (m) && n == 1 ? -1 : 0; }; },
          MidiCommunicationNoError, 2 },
        { "late dump for the program before arrives first", [] (auto& i) { i.staleDumpFirst = true; }, MidiCommunicationNoError, 1 },
        { "every reply twice", [] (auto& i) { i.duplicateReplies = true; }, MidiCommunicationNoError, 1 },
        { "reply late, after the request went again", [&] (auto& i) { i.replyDelay = [r = isRequestFor (4)] (auto& m, int n) { return r (m) && n == 1 ? 1300 : 0; }; },
          MidiCommunicationNoError, 2 },
    };

    for (const auto& c : cases)
    {
        instrument.replyDelay = nullptr;
        instrument.staleDumpFirst = false;
        instrument.duplicateReplies = false;
        // The counts have to start afresh for each row, or n == 1 would no longer hold for the
        // first request for program 4.
        instrument.timesHeardByRequest.clear();
        c.setUp (instrument);

        // The same receiver for a run of programs, as a library reception uses it: what
        // one exchange leaves behind must not be taken by the next.
        ProgramDataReceiver receiver (5, p, family);

        // Program 3 comes before the disturbed program 4, and 5 and 6 come after it, so that a
        // leftover dump of 4 can turn up while another program is being awaited.
        for (int program = 3; program <= 6; ++program)
        {
            ASSERT_EQ (receiver.execute (program), c.expected) << c.name << ", program " << program;
            EXPECT_EQ (receiver.getProgramData(), instrument.programs[(size_t) program]) << c.name << ", program " << program;
        }

        const auto heard = instrument.takeHeard();
        const auto requestsFor4 = (size_t) std::count_if (heard.begin(), heard.end(), isRequestFor (4));
        EXPECT_EQ (requestsFor4, c.requestsFor4) << c.name;
    }
}

TEST_F (Tasks, ADumpForAnotherProgramIsNeverStored)
{
    // The instrument answers every request with the dump of the next program.
    instrument.device->onReceive = [this] (midi::VirtualMidiWorld::Device& d, const std::vector<uint8_t>& m) {
        const auto info = analyzeMessage (m.data(), m.size(), zundraFamilyCode);

        // A request for program 2 gets a well-formed dump of program 3, so only the number inside
        // tells that it is the wrong one. Such a dump is passed over and the wait goes on, which
        // is why the result is a time-out and not a broken message.
        if (info.type == AnalyzedInformation::programDumpRequest)
            d.emit (makeProgramDump (5, info.value + 1, instrument.programs[(size_t) info.value + 1].data()));
        else
            instrument.answer (d, m);
    };

    ProgramDataReceiver receiver (5, p, family);
    EXPECT_EQ (receiver.execute (2), MidiCommunicationErrorTimeout);
    EXPECT_EQ (receiver.getProgramData(), x47263_data::getInitialProgram());
}

TEST_F (Tasks, ALateAcknowledgeDoesNotCountForTheNextWrite)
{
    // The first acknowledge of program 3 comes after the request went again; program 4
    // is refused, a little late. Without care, the stale acknowledge would pass for 4's.
    instrument.nakProgram = 4;
    const auto program = someProgram();
    const auto write3 = hex (makeProgramDump (5, 3, program.data()));
    const auto write4 = hex (makeProgramDump (5, 4, program.data()));
    // The repeated write of program 3 is acknowledged without delay, so that exchange ends while
    // its first acknowledge is still on the way. Holding back the refusal of program 4 by 400 ms
    // gives the old acknowledge time to come in first.
    instrument.replyDelay = [=] (const std::vector<uint8_t>& m, int n) {
        if (hex (m) == write3 && n == 1)
            return 1300;

        return hex (m) == write4 ? 400 : 0;
    };

    ProgramDataTransmitter transmitter (5, p, family);
    EXPECT_EQ (transmitter.execute (3, program), MidiCommunicationNoError);
    EXPECT_EQ (transmitter.execute (4, program), MidiCommunicationErrorReceiveNakOnWrite);
}

TEST_F (Tasks, ALostIdentityReplyIsAskedForAgain)
{
    // Six bytes with 0x7E in second place are the MIDI identity request. Its first sending gets no
    // reply and the second is answered, so two messages are heard in the end. The size is tested
    // first, which keeps m[1] within the message.
    instrument.replyDelay = [] (const std::vector<uint8_t>& m, int n) { return m.size() == 6 && m[1] == 0x7E && n == 1 ? -1 : 0; };

    DeviceInquiry inquiry (p, family);
    EXPECT_EQ (inquiry.execute(), MidiCommunicationNoError);
    EXPECT_EQ (inquiry.getChannel(), 5);
    EXPECT_EQ (instrument.takeHeard().size(), 2u);
}

TEST_F (Tasks, AWaitEndsWhenThePortsCloseOrTheExchangeIsAborted)
{
    instrument.silent = true;

    {
        // The receiver is given a pointer to the flag, so the flag is declared first and outlives
        // it.
        std::atomic<bool> abort { false };
        GlobalDataReceiver receiver (5, p, family);
        receiver.setAbortFlag (&abort);
        auto result = std::async (std::launch::async, [&] { return receiver.execute(); });
        // Gives the other thread time to enter its wait. 200 ms is far below the 5000 ms time-out
        // of this task, so a cancelled result can only come from the flag.
        juce::Thread::sleep (200);
        abort = true;
        EXPECT_EQ (result.get(), MidiCommunicationCanceled);
    }

    GlobalDataReceiver receiver (5, p, family);
    auto result = std::async (std::launch::async, [&] { return receiver.execute(); });
    juce::Thread::sleep (200);
    // No abort flag is set on this receiver: closing the input from this thread has to end the
    // wait by itself.
    port.closeInput();
    EXPECT_EQ (result.get(), MidiCommunicationErrorPortLost);

    port.closeOutput();
    EXPECT_EQ (ProgramDataTransmitter (5, p, family).execute (0, someProgram()), MidiCommunicationErrorPortLost)
        << "nothing can be sent without ports";
}

TEST_F (Tasks, ShortMessageTasksSendWithoutWaiting)
{
    JIGParametersTransmitter jig (p, family);
    jig.execute ({ 1, 2, 3 });
    NoteTransmitter note (p, family);
    note.execute (true, 60);
    note.execute (false, 60);
    world->flush();

    const auto heard = instrument.takeHeard();
    ASSERT_EQ (heard.size(), 29u);

    // Three values were given for 27 controllers, and the rest are sent as 0: k = 2 expects 3, k =
    // 3 expects 0. With the two notes that makes 29 messages.
    for (size_t k = 0; k < 27; ++k)
    {
        const auto expected = makeControlChange (jigControllerNumbers()[k], k < 3 ? (int) k + 1 : 0);
        EXPECT_EQ (hex (heard[k]), hex (expected.data(), 3)) << k;
    }

    // Note 60 is 0x3C. Releasing it sends a real note-off, status 0x80, and not a note-on with
    // velocity 0.
    EXPECT_EQ (hex (heard[27]), "903C7F");
    EXPECT_EQ (hex (heard[28]), "803C7F");

    port.closeOutput();
    JIGParametersTransmitter unconnected (p, family);
    // Without an output the call simply has no effect; this task returns no error code to look at.
    unconnected.execute ({ 5 });
    world->flush();
    EXPECT_TRUE (instrument.takeHeard().empty());
}
