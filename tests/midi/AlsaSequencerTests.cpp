// The port layer, the device manager, the communication processes and zdrtool on a real
// kernel's ALSA sequencer (snd-seq, with snd-seq-dummy's "Midi Through" and snd-virmidi's
// "Virtual Raw MIDI" beside the instruments), against the emulator in its sequencer mode.
// scripts/alsa-vm-test runs them in a virtual machine: the test machines' kernel has no sound.

#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiCommunicationTask.h"
#include "support/SequencerFixture.h"

using namespace x47263_midi;
using namespace testing_support;

TEST_F (OnAlsaSequencer, PortsAndTheSearchFindTheInstrumentAmongDecoys)
{
    ASSERT_NE (startEmulator ("Silent Box", { "--no-reply" }), nullptr);
    ASSERT_NE (startEmulator ("Cousin", { "--foreign-family" }), nullptr);
    ASSERT_NE (startEmulator ("Zundra QX", { "--channel", "7" }), nullptr);
    ASSERT_NE (startEmulator ("Late Cousin", { "--foreign-family", "--delay", "50" }), nullptr);

    const auto ports = zdrtool ({ "ports" });
    EXPECT_EQ (ports.exitCode, 0);
    EXPECT_TRUE (ports.output.contains ("MIDI services: ALSA sequencer")) << ports.output;

    // Every port is both a source and a destination; the system's ports and our own are neither.
    for (const auto* name : { instrumentPort, "Silent Box - Silent Box MIDI 1 (ALSA)", "Cousin - Cousin MIDI 1 (ALSA)", throughPort,
                             "Virtual Raw MIDI 0-0 - VirMIDI 0-0 (ALSA)" })
    {
        EXPECT_TRUE (ports.output.contains (name)) << name << "\n" << ports.output;
        EXPECT_NE (ports.output.indexOf (name), ports.output.lastIndexOf (name)) << name << " is not both a source and a destination\n" << ports.output;
    }

    for (const auto* hidden : { "Announce", "Timer", "zdrtool" })
        EXPECT_FALSE (ports.output.contains (hidden)) << hidden << "\n" << ports.output;

    const auto scan = zdrtool ({ "scan" });
    EXPECT_EQ (scan.exitCode, 0) << scan.output;
    EXPECT_TRUE (scan.output.contains (juce::String ("input:  ") + instrumentPort + "\n")) << scan.output;
    EXPECT_TRUE (scan.output.contains (juce::String ("output: ") + instrumentPort + "\n")) << scan.output;

    auto manager = makeManager();
    EXPECT_EQ (manager->getPort()->getNumSources(), 6) << sourceNames (*manager->getPort()).joinIntoString ("\n");
    searchOnce (*manager);
    ASSERT_TRUE (manager->getScanner().isFound());
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getScanner().getFoundInputIndex()), instrumentPort);
    EXPECT_EQ (manager->getPort()->getDestinationName (manager->getScanner().getFoundOutputIndex()), instrumentPort);
    ASSERT_TRUE (manager->connectPorts());
    DeviceInquiry inquiry (manager->getPort(), zundraFamilyCode);
    EXPECT_EQ (inquiry.execute(), MidiCommunicationNoError);
    EXPECT_EQ (inquiry.getChannel(), 7);
}

// zdrtool finds the instrument, receives its library and writes another one back.
TEST_F (OnAlsaSequencer, LibraryReceptionAndWriteBack)
{
    auto* emulator = startEmulator ("Zundra QX", { "--channel", "9", "--state", state.getFullPathName() });
    ASSERT_NE (emulator, nullptr);
    expectReceptionOfTheEmulatorsSlots();
    expectWriteBack (*emulator, 0x21);
}

// The sequencer cuts replies into events as a USB driver does: SysEx in pieces, real-time
// bytes as events of their own between them. Faults of a real desk on top of that still give
// every slot intact.
TEST_F (OnAlsaSequencer, RepliesCutIntoEventsAndFaultsOfARealDesk)
{
    const juce::StringArray cases[] {
        { "--noise", "--split", "5" },
        { "--duplicate", "--lose-reply", "6", "--sensing" },
    };

    for (const auto& options : cases)
    {
        juce::StringArray arguments { "--state", state.getFullPathName() };
        arguments.addArray (options);
        auto* emulator = startEmulator ("Zundra QX", arguments);
        ASSERT_NE (emulator, nullptr);
        SCOPED_TRACE (options.joinIntoString (" "));
        expectReceptionOfTheEmulatorsSlots ({ "--in", instrumentPort, "--out", instrumentPort });
        emulator->stop();
    }
}

// The reception and write processes against an instrument that answers at DIN speed; they
// print their time against the wire time of the same bytes at 31250 baud (figures, not limits).
TEST_F (OnAlsaSequencer, ProcessesAtDinSpeedAndTheirWireTime)
{
    ASSERT_NE (startEmulator ("Zundra QX", { "--din-speed", "--state", state.getFullPathName() }), nullptr);
    auto manager = connectByName (instrumentPort, instrumentPort);
    ASSERT_NE (manager, nullptr);
    const Connection connection { manager->getPort(), manager->getFamilyCode() };
    const auto original = loadState();

    const auto measure = [&] (const char* what, midi::MidiCommunicationProcess& process) {
        ByteCounter counter;
        manager->getPort()->addListener (&counter);
        const auto start = juce::Time::getHighResolutionTicks();
        const auto result = process.run();
        const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        manager->getPort()->removeListener (&counter);
        const auto wire = (double) (counter.sent + counter.received) / dinBytesPerSecond;
        std::cout << what << " over the ALSA sequencer, replies paced at DIN speed: " << juce::roundToInt (elapsed * 1000.0) << " ms for "
                  << counter.sent << " bytes sent and " << counter.received << " received; DIN wire time " << juce::roundToInt (wire * 1000.0)
                  << " ms; ratio " << juce::String (elapsed / wire, 2) << std::endl;
        return result;
    };

    x47263_data::LibraryData received;
    ReceiveLibraryProcess reception (received, connection);
    ASSERT_EQ (measure ("Library reception", reception), MidiCommunicationNoError);

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (std::memcmp (received.getProgram (slot).getBinary().data(), slotIn (original, slot), 80), 0) << "slot " << slot;

    const auto written = libraryOfPattern (0x40);
    WriteLibraryProcess write (written, connection);
    ASSERT_EQ (measure ("Library write", write), MidiCommunicationNoError);
    manager.reset();
    children.front()->stop();
    const auto after = loadState();

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (std::memcmp (slotIn (after, slot), written.getProgram (slot).getBinary().data(), 80), 0) << "slot " << slot;
}

// Hot-plug: the instrument's client goes and comes back (at the same sequencer address, as a
// USB instrument does); the System Announce port tells the manager, which closes the ports,
// searches again and talks to the new client, not to a subscription that went with the old one.
TEST_F (OnAlsaSequencer, TheInstrumentLeavesAndReturns)
{
    auto* emulator = startEmulator ("Zundra QX", { "--verbose" });
    ASSERT_NE (emulator, nullptr);
    auto manager = makeManager();
    EXPECT_FALSE (manager->connectPorts()) << "automatic mode searches first";
    ASSERT_TRUE (waitForPorts (*manager, true, 10000)) << "the search did not connect the instrument";
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getPort()->getInputIndex()), instrumentPort);

    emulator->stop();
    ASSERT_TRUE (waitForPorts (*manager, false, 5000)) << "the ports stayed open after the instrument left";

    emulator = startEmulator ("Zundra QX", { "--verbose", "--channel", "5" });
    ASSERT_NE (emulator, nullptr);
    ASSERT_TRUE (waitForPorts (*manager, true, 15000)) << "the returning instrument was not connected again";

    DeviceInquiry inquiry (manager->getPort(), zundraFamilyCode);
    EXPECT_EQ (inquiry.execute(), MidiCommunicationNoError);
    EXPECT_EQ (inquiry.getChannel(), 5) << "the reply came from the returned instrument";
    EXPECT_TRUE (emulator->waitForOutput ("heard F0 7E 7F 06 01 F7")) << emulator->getOutput();
}

// Midi Through echoes everything it is sent. Its echo of our own search or inquiry is not an
// instrument; an instrument whose output comes back to its input through it still gives its
// library intact and keeps what is written.
TEST_F (OnAlsaSequencer, AMidiThruLoopIsNotAnInstrument)
{
    ASSERT_NE (startEmulator ("Cousin", { "--foreign-family" }), nullptr);
    {
        auto manager = makeManager();
        searchOnce (*manager);
        EXPECT_FALSE (manager->getScanner().isFound()) << "the echo of the search was taken for an answer";

        auto through = connectByName (throughPort, throughPort);
        ASSERT_NE (through, nullptr);
        EXPECT_EQ (DeviceInquiry (through->getPort(), zundraFamilyCode).execute(), MidiCommunicationErrorTimeout);
    }

    auto* emulator = startEmulator ("Zundra QX", { "--state", state.getFullPathName() });
    ASSERT_NE (emulator, nullptr);
    ASSERT_TRUE (aconnect ("Zundra QX:0", "Midi Through:0"));
    ASSERT_TRUE (aconnect ("Midi Through:0", "Zundra QX:0"));

    const auto scan = zdrtool ({ "scan" });
    EXPECT_EQ (scan.exitCode, 0) << scan.output;
    EXPECT_TRUE (scan.output.contains (juce::String ("input:  ") + instrumentPort + "\n")) << scan.output;
    EXPECT_TRUE (scan.output.contains (juce::String ("output: ") + instrumentPort + "\n")) << scan.output;

    expectReceptionOfTheEmulatorsSlots ({ "--in", instrumentPort, "--out", instrumentPort });
    expectWriteBack (*emulator, 0x33, { "--in", instrumentPort, "--out", instrumentPort });
}

// The largest SysEx the program sends is a program dump (102 bytes); it receives dumps of the
// same size, and its reassembly has no limit of its own: a burst of long messages from another
// client arrives whole, however the sequencer cut it into events.
TEST_F (OnAlsaSequencer, LongSysExPassesIntactBothWays)
{
    SequencerPeer peer;
    ASSERT_TRUE (peer.isOpen());
    CTRVMidi port (std::make_unique<midi::SystemMidiService>());
    ASSERT_TRUE (port.createClient ("Zundra QX Librarian"));
    const auto peerName = juce::String ("SysEx Peer - SysEx Peer MIDI 1 (ALSA)");
    const auto index = indexOf (sourceNames (port), peerName);
    ASSERT_GE (index, 0);
    ASSERT_TRUE (port.openInput (index));
    ASSERT_TRUE (port.openOutput (index));
    MessageCollector collector;
    port.addListener (&collector);

    uint8_t program[80];
    for (size_t i = 0; i < 80; ++i)
        program[i] = (uint8_t) (0x80 | (i * 13));
    const auto dump = makeProgramDump (0, 13, program);
    ASSERT_EQ (dump.size(), 102u);
    ASSERT_TRUE (port.send (dump.data(), (int32_t) dump.size()));

    // Each message goes out whole before the program reads any of it (one CPU in the
    // machine): the sequencer holds it in the program's input pool meanwhile.
    std::vector<std::vector<uint8_t>> sent;
    for (const size_t size : { (size_t) 102, (size_t) 1000, (size_t) 4097, (size_t) 5573, (size_t) 16384, (size_t) 32768 })
    {
        std::vector<uint8_t> message (size);
        message.front() = 0xF0;
        for (size_t i = 1; i + 1 < size; ++i)
            message[i] = (uint8_t) ((i * 7 + size) & 0x7F);
        message.back() = 0xF7;
        sent.push_back (message);
        peer.send (message);

        for (int i = 0; i < 300 && collector.count() < sent.size(); ++i)
            juce::Thread::sleep (10);
    }

    for (int i = 0; i < 300 && peer.heard().size() < dump.size(); ++i)
        juce::Thread::sleep (10);

    EXPECT_TRUE (peer.heard() == dump) << "the program dump left intact: " << peer.heard().size() << " bytes";
    port.removeListener (&collector);
    const std::lock_guard<std::mutex> lock (collector.mutex);
    EXPECT_EQ (collector.messages.size(), sent.size());

    for (const auto& message : sent)
        EXPECT_TRUE (std::find (collector.messages.begin(), collector.messages.end(), message) != collector.messages.end())
            << "a SysEx of " << message.size() << " bytes did not arrive whole";
}

namespace
{
/** Holds the port's reader in its first SysEx progress notice until released, as a program
    that falls behind leaves the sequencer's queue unread; counts the active sensing it hears. */
struct StallingCollector : MessageCollector
{
    void sysExBytesReceived (CTRVMidi*, uint32_t, const uint8_t*) override
    {
        if (! stalled.exchange (true))
        {
            holding.signal();
            release.wait (20000);
        }
    }

    void shortMessageReceived (CTRVMidi*, const CTRVMidiMessage& message) override
    {
        if (message.getLength() == 1 && message.getData()[0] == 0xFE)
            ++sensing;
    }

    std::atomic<bool> stalled { false };
    std::atomic<int> sensing { 0 };
    juce::WaitableEvent holding, release;
};

} // namespace

// When the program falls behind, the kernel's input queue overflows: the kernel empties it
// and says so at the next read. What arrives afterwards never completes a message begun before,
// and a client that left meanwhile, whose announcement went with the queue, is not missed.
TEST_F (OnAlsaSequencer, AnInputOverflowDropsTheMessageInProgressAndLooksAtTheSetupAgain)
{
    SequencerPeer peer;
    ASSERT_TRUE (peer.isOpen());
    auto leaving = std::make_unique<SequencerPeer>();
    CTRVMidi port (std::make_unique<midi::SystemMidiService>());
    ASSERT_TRUE (port.createClient ("Zundra QX Librarian"));
    std::atomic<int> setupChanges { 0 };
    port.setSetupChangeHandler ([&] { ++setupChanges; });
    const auto index = indexOf (sourceNames (port), "SysEx Peer - SysEx Peer MIDI 1 (ALSA)");
    ASSERT_GE (index, 0);
    ASSERT_TRUE (port.openInput (index));
    StallingCollector collector;
    port.addListener (&collector);

    // The start of a message reaches the program, which then reads nothing while far more
    // arrives than the largest input pool holds (2000 cells of 28 bytes), and a client leaves.
    auto start = sysExOfSize (256, 1);
    start.back() = 0x11;
    peer.send (start);
    ASSERT_TRUE (collector.holding.wait (5000)) << "the start of the message never arrived";
    setupChanges = 0;

    for (uint8_t i = 0; i < 64; ++i)
        peer.sendUnbuffered (sysExOfSize (2048, i));

    leaving.reset();
    collector.release.signal();

    // A real-time byte heard afterwards shows that the overflow was read (it would not
    // end a message in progress).
    for (int i = 0; i < 300 && collector.sensing == 0; ++i)
    {
        peer.sendSensing();
        juce::Thread::sleep (10);
    }

    ASSERT_GT (collector.sensing.load(), 0);
    EXPECT_GT (setupChanges.load(), 0) << "the client that left was missed";

    // The end of a message whose start was lost, then a whole one.
    std::vector<uint8_t> end (40, 0x22);
    end.back() = 0xF7;
    peer.send (end);
    const auto whole = sysExOfSize (102, 0x33);
    peer.send (whole);

    for (int i = 0; i < 300 && collector.count() == 0; ++i)
        juce::Thread::sleep (10);

    port.removeListener (&collector);
    const std::lock_guard<std::mutex> lock (collector.mutex);
    ASSERT_FALSE (collector.messages.empty());
    EXPECT_EQ (collector.messages.front().size(), whole.size()) << "a message was pieced together across the overflow";
    EXPECT_EQ (collector.messages, std::vector<std::vector<uint8_t>> { whole });
}
