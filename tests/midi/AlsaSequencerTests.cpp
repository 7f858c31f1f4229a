// The port layer, the device manager, the communication processes and zdrtool on a real
// kernel's ALSA sequencer (snd-seq, with snd-seq-dummy's "Midi Through" and snd-virmidi's
// "Virtual Raw MIDI" beside the instruments), against the emulator in its sequencer mode.
// scripts/alsa-vm-test runs them in a virtual machine: the test machines' kernel has no sound.

#include "foundation/CTRVResource.h"
#include "data/LibraryData.h"
#include "file/ProgramFiles.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/AlsaMidiService.h"
#include "midi/platform/SystemMidiService.h"
#include "support/ChildProgram.h"
#include "support/EmulatorState.h"
#include "support/TestSupport.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <algorithm>
#include <iostream>
#include <mutex>
#include <thread>

using namespace x47263_midi;
using testing_support::ChildProgram;

using testing_support::slotIn;

namespace
{
// Port names as the program shows them: the sequencer's client and port, and the service.
constexpr const char* instrumentPort = "Zundra QX - Zundra QX MIDI 1 (ALSA)";
constexpr const char* throughPort = "Midi Through - Midi Through Port-0 (ALSA)";
constexpr double dinBytesPerSecond = 31250.0 / 10.0; // a start bit, 8 data bits, a stop bit

struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

struct Recorder : midi::MidiDeviceManagerListener
{
    void deviceScanCompleted() override { ++completed; }
    int completed = 0;
};

struct OnAlsaSequencer : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (midi::AlsaMidiService::isAvailable()) << "no ALSA sequencer: scripts/alsa-vm-test runs these tests";
        folder.createDirectory();
    }

    void TearDown() override
    {
        children.clear();

        // The instruments' and tools' logs tell a lost reply from a silent instrument.
        if (HasFailure())
            for (const auto& log : folder.findChildFiles (juce::File::findFiles, false, "*.log"))
                std::cerr << "== " << log.getFileName() << "\n" << log.loadFileAsString() << std::endl;

        folder.deleteRecursively();
    }

    ChildProgram* start (const juce::StringArray& arguments, const juce::String& logName)
    {
        children.push_back (std::make_unique<ChildProgram> (arguments, folder.getChildFile (logName)));
        return children.back().get();
    }

    /** Starts the emulator as a sequencer client and waits until its port exists. */
    ChildProgram* startEmulator (const juce::String& name, const juce::StringArray& options = {})
    {
        juce::StringArray arguments { ZUNDRA_EMULATOR_PATH, "--alsa", "--name", name };
        arguments.addArray (options);
        auto* child = start (arguments, name.removeCharacters (" ") + juce::String (++started) + ".log");
        return child->waitForOutput ("ready") ? child : nullptr;
    }

    /** Runs zdrtool to its end (not on a terminal, so progress comes as plain lines). */
    ToolRun zdrtool (const juce::StringArray& arguments)
    {
        juce::StringArray command { ZDRTOOL_PATH };
        command.addArray (arguments);
        auto* child = start (command, "zdrtool-" + juce::String (++started) + ".log");
        ToolRun run;
        run.exitCode = child->waitForExit (120000);
        run.output = child->getOutput();
        return run;
    }

    /** Connects two sequencer ports as a patchbay does (aconnect "client:port" names). */
    static bool aconnect (const juce::String& from, const juce::String& to)
    {
        juce::ChildProcess process;
        return process.start (juce::StringArray { "aconnect", from, to }) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
    }

    static std::unique_ptr<midi::MidiDeviceManager> makeManager()
    {
        auto manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::SystemMidiService>());
        manager->setIdentificationCodes (zundraFamilyCode, zundraMemberCode);
        return manager;
    }

    static std::unique_ptr<midi::MidiDeviceManager> connectByName (const juce::String& input, const juce::String& output)
    {
        auto manager = makeManager();
        manager->setAutoScan (false);
        manager->setPortNames (input, output);
        return manager->connectPorts() ? std::move (manager) : nullptr;
    }

    static void searchOnce (midi::MidiDeviceManager& manager)
    {
        Recorder recorder;
        manager.addListener (&recorder);
        manager.startDeviceScan();

        for (int i = 0; i < 3000 && recorder.completed == 0; ++i)
            testing_support::pumpMessages (10);

        manager.removeListener (&recorder);
        EXPECT_EQ (recorder.completed, 1) << "the search never ended";
    }

    static bool waitForPorts (midi::MidiDeviceManager& manager, bool open, int milliseconds)
    {
        for (int waited = 0; waited < milliseconds && manager.arePortsOpen() != open; waited += 10)
            testing_support::pumpMessages (10);

        return manager.arePortsOpen() == open;
    }

    juce::MemoryBlock loadState() const { return testing_support::loadEmulatorState (state); }

    static x47263_data::LibraryData libraryOfPattern (int seed)
    {
        x47263_data::LibraryData library;

        for (int slot = 0; slot < 14; ++slot)
            for (size_t i = 0; i < 80; ++i)
                library.getProgram (slot).getBinary()[i] = (uint8_t) (seed + slot * 11 + (int) i * 3);

        return library;
    }

    /** zdrtool receives the whole library as the emulator holds it. */
    void expectReceptionOfTheEmulatorsSlots (const juce::StringArray& extra = {})
    {
        const auto original = loadState();
        ASSERT_EQ (original.getSize(), 14u * 80 + 48);
        const auto target = folder.getChildFile ("received-" + juce::String (++started) + ".zdrlib");
        juce::StringArray arguments { "receive", target.getFullPathName() };
        arguments.addArray (extra);

        const auto run = zdrtool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        x47263_data::LibraryData library;
        ASSERT_EQ (x47263_file::LibraryFileReader (&library).read (target), 0);

        for (int slot = 0; slot < 14; ++slot)
            EXPECT_EQ (std::memcmp (library.getProgram (slot).getBinary().data(), slotIn (original, slot), 80), 0) << "slot " << slot;
    }

    /** zdrtool writes a library; the emulator keeps every slot and its global data. */
    void expectWriteBack (ChildProgram& emulator, int seed, const juce::StringArray& extra = {})
    {
        const auto before = loadState();
        const auto library = libraryOfPattern (seed);
        const auto source = folder.getChildFile ("written-" + juce::String (++started) + ".zdrlib");
        ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (source), 0);
        juce::StringArray arguments { "send", source.getFullPathName() };
        arguments.addArray (extra);

        const auto run = zdrtool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        emulator.stop();
        const auto after = loadState();
        ASSERT_EQ (after.getSize(), before.getSize());

        for (int slot = 0; slot < 14; ++slot)
            EXPECT_EQ (std::memcmp (slotIn (after, slot), library.getProgram (slot).getBinary().data(), 80), 0) << "slot " << slot;

        EXPECT_EQ (std::memcmp (slotIn (after, 14), slotIn (before, 14), 48), 0) << "global data unchanged";
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zundra-alsa", "", false);
    juce::File state = folder.getChildFile ("slots.bin");
    std::vector<std::unique_ptr<ChildProgram>> children;
    int started = 0;
};

/** A plain sequencer client with one duplex port: sends SysEx as 256-byte events, as the
    sequencer's own tools and the rawmidi bridge cut it, and keeps every SysEx byte it hears. */
class SequencerPeer
{
public:
    SequencerPeer()
    {
        if (snd_seq_open (&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
            return;

        snd_seq_set_client_name (seq, "SysEx Peer");
        port = snd_seq_create_simple_port (seq, "SysEx Peer MIDI 1",
                                           SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        reader = std::thread ([this] { read(); });
    }

    ~SequencerPeer()
    {
        stopping = true;

        if (reader.joinable())
            reader.join();

        if (seq != nullptr)
            snd_seq_close (seq);
    }

    bool isOpen() const { return seq != nullptr && port >= 0; }

    void send (const std::vector<uint8_t>& message)
    {
        for (size_t at = 0; at < message.size(); at += 256)
        {
            snd_seq_event_t event;
            snd_seq_ev_clear (&event);
            snd_seq_ev_set_sysex (&event, (unsigned int) std::min<size_t> (256, message.size() - at), const_cast<uint8_t*> (message.data() + at));
            snd_seq_ev_set_source (&event, (unsigned char) port);
            snd_seq_ev_set_subs (&event);
            snd_seq_ev_set_direct (&event);
            snd_seq_event_output (seq, &event);
        }

        snd_seq_drain_output (seq);
    }

    std::vector<uint8_t> heard()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return bytes;
    }

private:
    void read()
    {
        std::vector<pollfd> fds ((size_t) snd_seq_poll_descriptors_count (seq, POLLIN));
        snd_seq_poll_descriptors (seq, fds.data(), (unsigned int) fds.size(), POLLIN);

        while (! stopping)
        {
            if (poll (fds.data(), fds.size(), 50) <= 0)
                continue;

            while (snd_seq_event_input_pending (seq, 1) > 0)
            {
                snd_seq_event_t* event = nullptr;

                if (snd_seq_event_input (seq, &event) < 0 || event == nullptr)
                    break;

                if (event->type == SND_SEQ_EVENT_SYSEX)
                {
                    const auto* data = static_cast<const uint8_t*> (event->data.ext.ptr);
                    const std::lock_guard<std::mutex> lock (mutex);
                    bytes.insert (bytes.end(), data, data + event->data.ext.len);
                }
            }
        }
    }

    snd_seq_t* seq = nullptr;
    int port = -1;
    std::atomic<bool> stopping { false };
    std::thread reader;
    std::mutex mutex;
    std::vector<uint8_t> bytes;
};

struct MessageCollector : CTRVMidiListener
{
    void sysExReceived (CTRVMidi*, const CTRVMidiMessage& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        messages.emplace_back (message.getData(), message.getData() + message.getLength());
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return messages.size();
    }

    std::mutex mutex;
    std::vector<std::vector<uint8_t>> messages;
};

/** Counts the SysEx bytes that go out and come in, for the wire-time figures. */
struct ByteCounter : CTRVMidiListener
{
    void sysExReceived (CTRVMidi*, const CTRVMidiMessage& message) override { received += message.getLength(); }
    void sysExSent (CTRVMidi*, uint32_t count) override { sent += count; }
    std::atomic<uint64_t> sent { 0 }, received { 0 };
};

int indexOf (const juce::StringArray& names, const juce::String& name)
{
    return names.indexOf (name);
}

juce::StringArray sourceNames (CTRVMidi& port)
{
    juce::StringArray names;

    for (int i = 0; i < port.getNumSources(); ++i)
        names.add (port.getSourceName (i));

    return names;
}
} // namespace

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
