/*
 * Runs the MIDI stack against emulated instruments on a private JACK server. The tests start
 * emulators with chosen channels, delays or faults, open a manager or a bare service on the same
 * server, and compare what comes back with what the emulator was told to do. The emulators have to
 * be up before ports are opened by name, since the lookup goes over the ports that exist at that
 * moment. Searches and setup changes advance while the test pumps messages, whereas a task's
 * execute blocks its caller until it has a result. The server belongs to the fixture and is the
 * state that the emulators, the command line tools and the program's own clients share.
 */
#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/JackMidiService.h"
#include "support/JackTestFixture.h"
#include "support/TestSupport.h"
#include "support/VirtualMidiSupport.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

using namespace x47263_midi;
using testing_support::ChildProgram;
using testing_support::PrivateJackServer;

namespace
{
// Display names join client and port with " - ", where JACK itself writes "Zundra QX:midi_out".
// Directions are the program's: its input reads from the instrument's midi_out.
constexpr const char* instrumentInput = "Zundra QX - midi_out";
constexpr const char* instrumentOutput = "Zundra QX - midi_in";

struct OnJack : testing_support::OnPrivateJackServer
{
    std::unique_ptr<midi::MidiDeviceManager> makeManager()
    {
        auto manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::JackMidiService>());
        // The search accepts only a reply that carries both codes, so they are set before any
        // search starts.
        manager->setIdentificationCodes (zundraFamilyCode, zundraMemberCode);
        return manager;
    }

    /** A manager connected by name to the instrument's ports, in manual mode. */
    std::unique_ptr<midi::MidiDeviceManager> connectToInstrument()
    {
        auto manager = makeManager();
        // Manual mode has to be set before connectPorts, which in automatic mode would go by a
        // search instead of the two names.
        manager->setAutoScan (false);
        manager->setPortNames (instrumentInput, instrumentOutput);
        // A fatal ASSERT needs a function that returns void, so a failed connection is recorded
        // here and the manager is returned all the same.
        EXPECT_TRUE (manager->connectPorts());
        return manager;
    }

    /** The channel the instrument reports, or -1. */
    static int inquire (midi::MidiDeviceManager& manager)
    {
        DeviceInquiry inquiry (manager.getPort(), manager.getFamilyCode());
        // Every kind of failure becomes -1, which no channel can equal; tests that care about the
        // particular error execute a DeviceInquiry themselves.
        return inquiry.execute() == MidiCommunicationNoError ? inquiry.getChannel() : -1;
    }

    static juce::String programName (const x47263_data::ProgramBinary& program)
    {
        // The name field is 16 bytes at offset 16 and may fill them without a terminating zero, so
        // the length is the first zero or 16, whichever comes first.
        const auto* name = reinterpret_cast<const char*> (program.data() + 16);
        return juce::String::fromUTF8 (name, (int) strnlen (name, 16));
    }
};

// The counters only grow and are never reset, so a test tells a second search from the first by a
// count of 2. The manager keeps a plain pointer to the recorder, which therefore has to be removed
// before it goes out of scope.
struct ScanRecorder : midi::MidiDeviceManagerListener
{
    void deviceScanStarted() override { ++started; }
    void deviceScanCompleted() override { ++completed; }
    int started = 0;
    int completed = 0;
};

/** Runs one device search to its end, with the recorder listening from then on. */
void searchOnce (midi::MidiDeviceManager& manager, ScanRecorder& recorder)
{
    // The recorder stays registered on return; the caller removes it. It must be a fresh one,
    // because a completed count above zero would end the loop below before this search has
    // finished.
    manager.addListener (&recorder);
    manager.startDeviceScan();

    while (recorder.completed == 0)
        testing_support::pumpMessages (10);
}
} // namespace

TEST_F (OnJack, ScanFindsTheEmulatorAmongDecoys)
{
    // Three decoys surround one real match: one never answers, one answers for another family at
    // once and one does so 50 ms late. Only the third emulator started should be accepted.
    ASSERT_NE (server.startEmulator ("Silent Box", { "--no-reply" }), nullptr);
    ASSERT_NE (server.startEmulator ("Cousin", { "--foreign-family" }), nullptr);
    ASSERT_NE (server.startEmulator ("Zundra QX", { "--channel", "7", "--verbose" }), nullptr);
    ASSERT_NE (server.startEmulator ("Late Cousin", { "--foreign-family", "--delay", "50" }), nullptr);

    auto manager = makeManager();
    ScanRecorder recorder;
    manager->addListener (&recorder);
    // Four emulators give one source each; a fifth would mean that the manager lists its own
    // ports.
    EXPECT_EQ (manager->getPort()->getNumSources(), 4) << "our own ports are never endpoints";

    const auto start = juce::Time::getMillisecondCounter();
    manager->startDeviceScan();

    // The limit of 5 s turns a search that never completes into a failure instead of a hang. The
    // unsigned difference stays right even if the millisecond counter wraps around meanwhile.
    while (recorder.completed == 0 && juce::Time::getMillisecondCounter() - start < 5000)
        testing_support::pumpMessages (10);

    ASSERT_EQ (recorder.completed, 1);
    ASSERT_TRUE (manager->getScanner().isFound());
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getScanner().getFoundInputIndex()), instrumentInput);
    EXPECT_EQ (manager->getPort()->getDestinationName (manager->getScanner().getFoundOutputIndex()), instrumentOutput);

    // No port names were set on this manager, so the ports come from the search. Channel 7 was
    // given to one emulator only, which makes the inquiry below a proof of the right connection.
    ASSERT_TRUE (manager->connectPorts());
    EXPECT_EQ (inquire (*manager), 7);
    // The recorder was declared after the manager and is destroyed before it, so without this the
    // manager would be left with a dangling listener.
    manager->removeListener (&recorder);
}

TEST_F (OnJack, ScanWithOnlyDecoysFindsNothing)
{
    ASSERT_NE (server.startEmulator ("Cousin", { "--foreign-family" }), nullptr);
    // This decoy is given only another member code, so the test fails if the search compares
    // nothing but the family.
    ASSERT_NE (server.startEmulator ("Other Member", { "--member", "0x0004" }), nullptr);

    auto manager = makeManager();
    ScanRecorder recorder;
    searchOnce (*manager, recorder);

    EXPECT_FALSE (manager->getScanner().isFound());
    EXPECT_FALSE (manager->connectPorts());
    manager->removeListener (&recorder);
}

// While the instrument is missing, new MIDI ports start a search; our own search ports and
// clients without MIDI ports (jack_lsp here) must not, or every search would start the next.
TEST_F (OnJack, OnlyNewMidiPortsOfOthersStartASearch)
{
    // An instrument that never replies keeps the search unsuccessful, and only in that state may
    // new ports start another one.
    ASSERT_NE (server.startEmulator ("Silent Box", { "--no-reply" }), nullptr);

    auto manager = makeManager();
    ScanRecorder recorder;
    searchOnce (*manager, recorder);

    ASSERT_FALSE (manager->getScanner().isFound());

    // Each run joins the server as a client and leaves again, which changes the setup without
    // adding a MIDI port.
    for (int i = 0; i < 3; ++i)
        PrivateJackServer::run ({ "jack_lsp" });

    // Long past the settling time after which a change of the setup starts a search.
    testing_support::pumpMessages (3 * midi::MidiDeviceManager::setupSettleMilliseconds
                                   + midi::MidiDeviceManager::busyRetryMilliseconds + 1000);
    EXPECT_EQ (recorder.started, 1) << "a search followed our own ports or a client without MIDI ports";

    ASSERT_NE (server.startEmulator ("Late Box", { "--no-reply" }), nullptr);

    // Waits up to about 30 s for the second completion; the first one came from searchOnce.
    for (int i = 0; i < 3000 && recorder.completed < 2; ++i)
        testing_support::pumpMessages (10);

    ASSERT_EQ (recorder.completed, 2) << "the new instrument's ports started no search";
    EXPECT_EQ (recorder.started, 2) << "new MIDI ports start exactly one search";
    manager->removeListener (&recorder);
}

TEST_F (OnJack, ManualModeOpensPortsByDisplayName)
{
    // The second instrument makes the name matter: opening just the first port found could reach
    // this one, which was not given channel 3.
    ASSERT_NE (server.startEmulator ("Other Synth"), nullptr);
    ASSERT_NE (server.startEmulator ("Zundra QX", { "--channel", "3" }), nullptr);

    auto manager = connectToInstrument();
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getPort()->getInputIndex()), instrumentInput);
    EXPECT_EQ (inquire (*manager), 3);

    // A patchbay shows the program by names a user recognises.
    const auto connections = juce::StringArray::fromLines (PrivateJackServer::run ({ "jack_lsp", "-c", "Zundra QX Librarian" }));
    // jack_lsp -c prints each port followed by its connections, indented by three spaces, so a
    // connected port is on the very next line. If both lines are missing, the left side is 0 and
    // the right side -1, so an empty listing cannot pass.
    EXPECT_EQ (connections.indexOf ("Zundra QX Librarian:MIDI In") + 1, connections.indexOf ("   Zundra QX:midi_out"))
        << connections.joinIntoString ("\n");
    EXPECT_EQ (connections.indexOf ("Zundra QX Librarian:MIDI Out") + 1, connections.indexOf ("   Zundra QX:midi_in"))
        << connections.joinIntoString ("\n");

    manager->disconnectPorts();
    // The input name is valid and only the output is unknown. The connection has to fail as a
    // whole, without leaving the input open, which the index of -1 shows.
    manager->setPortNames (instrumentInput, "Zundra QX - nothing");
    EXPECT_FALSE (manager->connectPorts());
    EXPECT_EQ (manager->getPort()->getInputIndex(), -1);
}

TEST_F (OnJack, EveryTaskAgainstTheEmulator)
{
    const auto state = server.file ("slots.bin");
    auto* emulator = server.startEmulator ("Zundra QX", { "--channel", "2", "--state", state.getFullPathName() });
    ASSERT_NE (emulator, nullptr);
    auto manager = connectToInstrument();
    auto* port = manager->getPort();
    const auto family = manager->getFamilyCode();

    ASSERT_EQ (inquire (*manager), 2);

    // One receiver serves all the reads below, so its program data has to be checked or copied
    // before the next execute.
    ProgramDataReceiver receiver (2, port, family);

    for (int program = 0; program < 14; ++program)
    {
        ASSERT_EQ (receiver.execute (program), MidiCommunicationNoError) << program;
        // Programs 0 to 6 are A1 to A7 and 7 to 13 are B1 to B7; program 9, for example, is "EMU
        // B3", as 9 % 7 + 1 is 3.
        EXPECT_EQ (programName (receiver.getProgramData()), juce::String ("EMU ") + (program < 7 ? "A" : "B") + juce::String (program % 7 + 1));
        // The last of the 80 bytes holds the program number with the top bit set, 0x89 for program
        // 9. SysEx data bytes have only seven bits, so the value arrives whole only if packing and
        // unpacking agree.
        EXPECT_EQ (receiver.getProgramData()[79], 0x80 | program) << "top bits survive the packing";
    }

    x47263_data::ProgramBinary written = x47263_data::getInitialProgram();
    // Copies seven characters without a terminator; the rest of the name field keeps what the
    // initial program has there.
    std::memcpy (written.data() + 16, "WRITTEN", 7);
    // A value with its top bit set, so that the packing is tested in the sending direction too.
    written[40] = 0xAA;
    EXPECT_EQ (ProgramDataTransmitter (2, port, family).execute (5, written), MidiCommunicationNoError);
    ASSERT_EQ (receiver.execute (5), MidiCommunicationNoError);
    EXPECT_EQ (receiver.getProgramData(), written);

    // Only the result is checked here: unlike the writes to a slot and to the global data, this
    // one is not read back.
    EXPECT_EQ (CurrentProgramTransmitter (2, port, family).execute (written), MidiCommunicationNoError);

    GlobalDataReceiver globalReceiver (2, port, family);
    ASSERT_EQ (globalReceiver.execute(), MidiCommunicationNoError);
    ASSERT_EQ (globalReceiver.getGlobalData().getSize(), 48u);

    GlobalBytes global {};
    std::memcpy (global.data(), globalReceiver.getGlobalData().getData(), 48);
    // Flipping seven bits makes the byte differ from the received one whatever its value, so the
    // comparison after the write cannot pass on unchanged data.
    global[0] ^= 0x7F;
    EXPECT_EQ (GlobalDataTransmitter (2, port, family).execute (global), MidiCommunicationNoError);
    ASSERT_EQ (globalReceiver.execute(), MidiCommunicationNoError);
    EXPECT_EQ (std::memcmp (globalReceiver.getGlobalData().getData(), global.data(), 48), 0);

    // The emulator keeps what was written in its state file.
    emulator->stop();
    juce::MemoryBlock saved;
    ASSERT_TRUE (state.loadFileAsData (saved));
    // The file holds 14 programs of 80 bytes and then 48 global bytes, 1168 in all; program 5
    // therefore starts at offset 400.
    ASSERT_EQ (saved.getSize(), 14u * 80 + 48);
    EXPECT_EQ (std::memcmp (static_cast<const uint8_t*> (saved.getData()) + 5 * 80, written.data(), 80), 0);
}

TEST_F (OnJack, FaultModesOfTheEmulator)
{
    // One set of emulator options with the result expected from each of the four exchanges, in the
    // order in which the loop runs them.
    struct Case
    {
        const char* name;
        juce::StringArray options;
        MidiCommunicationError inquiry, receive3, write3, receiveGlobal;
    };

    const auto ok = MidiCommunicationNoError;
    // The exchanges use program 3 so that the first case meets its negative acknowledge, while its
    // global dump stays unaffected. Short dumps break both receptions but not the write, which
    // receives no dump. With a foreign family the inquiry gets a reply it can reject, while the
    // other tasks run out of time.
    const Case cases[] {
        { "negative acknowledge on program 3", { "--nak-program", "3" }, ok, MidiCommunicationErrorReceiveNakOnReceive, MidiCommunicationErrorReceiveNakOnWrite, ok },
        { "too-short dumps", { "--short-dump" }, ok, MidiCommunicationErrorMessageBroken, ok, MidiCommunicationErrorMessageBroken },
        { "foreign family code", { "--foreign-family" }, MidiCommunicationErrorTargetDevice, MidiCommunicationErrorTimeout, MidiCommunicationErrorTimeout, MidiCommunicationErrorTimeout },
        { "noise and replies split into 5-byte packets", { "--noise", "--split", "5" }, ok, ok, ok, ok },
        { "reply delay and MIDI DIN speed", { "--delay", "300", "--din-speed" }, ok, ok, ok, ok },
    };

    for (const auto& c : cases)
    {
        auto* emulator = server.startEmulator ("Zundra QX", c.options);
        ASSERT_NE (emulator, nullptr) << c.name;
        auto manager = connectToInstrument();
        auto* port = manager->getPort();

        EXPECT_EQ (DeviceInquiry (port, zundraFamilyCode).execute(), c.inquiry) << c.name;

        // Channel 0 is what an emulator started without --channel reports, and no case here sets
        // one.
        EXPECT_EQ (ProgramDataReceiver (0, port, zundraFamilyCode).execute (3), c.receive3) << c.name;
        EXPECT_EQ (ProgramDataTransmitter (0, port, zundraFamilyCode).execute (3, x47263_data::getInitialProgram()), c.write3) << c.name;
        EXPECT_EQ (GlobalDataReceiver (0, port, zundraFamilyCode).execute(), c.receiveGlobal) << c.name;

        // The manager lets go of the ports before the emulator ends, and both are gone before the
        // next case. JACK gives a client another name when the wanted one is taken, and
        // connectToInstrument would then not find the new emulator. The port pointer is invalid
        // from here on.
        manager.reset();
        emulator->stop();
    }
}

TEST_F (OnJack, SilentInstrumentTimesOut)
{
    ASSERT_NE (server.startEmulator ("Zundra QX", { "--no-reply" }), nullptr);
    auto manager = connectToInstrument();

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (DeviceInquiry (manager->getPort(), zundraFamilyCode).execute(), MidiCommunicationErrorTimeout);
    // Only a lower bound is checked: giving up before 3 s is an error, while a slow machine may
    // take longer.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 3000u);
}

TEST_F (OnJack, JackMidiDumpSeesTheExactBytesThatLeave)
{
    ASSERT_NE (server.startEmulator ("Zundra QX", { "--channel", "4" }), nullptr);
    // Into a log file the tool's output would be buffered in large blocks; stdbuf -oL makes each
    // line appear at once, which waitForOutput below depends on.
    auto* dump = server.start ({ "stdbuf", "-oL", "jack_midi_dump", "zundra-dump" }, "dump.log");
    auto manager = connectToInstrument();

    // Find our output port and connect the observer to it as well.
    juce::String ourPort;

    // Both ports have to exist before they can be connected, and the observer registers its own in
    // its own time. While that one is missing, ourPort is cleared again, which keeps the loop
    // going for up to 200 attempts with a pause of 10 ms after each.
    for (int attempt = 0; attempt < 200 && ourPort.isEmpty(); ++attempt)
    {
        for (auto& line : juce::StringArray::fromLines (PrivateJackServer::run ({ "jack_lsp" })))
            if (line.trim() == "Zundra QX Librarian:MIDI Out")
                ourPort = line.trim();

        if (ourPort.isEmpty() || ! PrivateJackServer::run ({ "jack_lsp" }).contains ("zundra-dump:input"))
        {
            ourPort.clear();
            juce::Thread::sleep (10);
        }
    }

    ASSERT_TRUE (ourPort.isNotEmpty());
    PrivateJackServer::run ({ "jack_connect", ourPort, "zundra-dump:input" });
    // The listing, not the output of jack_connect, decides whether the observer is attached. It
    // has to be before the first exchange, or the identity request would be missing from the dump.
    ASSERT_TRUE (PrivateJackServer::run ({ "jack_lsp", "-c", ourPort }).contains ("zundra-dump:input"));

    DeviceInquiry inquiry (manager->getPort(), zundraFamilyCode);
    ASSERT_EQ (inquiry.execute(), MidiCommunicationNoError);
    ProgramDataReceiver receiver (inquiry.getChannel(), manager->getPort(), zundraFamilyCode);
    ASSERT_EQ (receiver.execute (9), MidiCommunicationNoError);

    // These are the last bytes of the second request, with 09 for the program. Waiting for them
    // before the tool is stopped ensures that both messages are in the log.
    EXPECT_TRUE (dump->waitForOutput ("1c 09 00 f7")) << PrivateJackServer::run ({ "jack_lsp", "-c" });
    dump->stop();
    const auto text = dump->getOutput();
    std::cout << "jack_midi_dump of the librarian's output:\n" << text << std::endl;

    const auto lines = juce::StringArray::fromLines (text.trim());
    // Exactly two lines also show that nothing else left the port, such as a repeated request.
    ASSERT_EQ (lines.size(), 2) << text;
    EXPECT_EQ (lines[0].fromFirstOccurrenceOf (":", false, false).trim(), "f0 7e 7f 06 01 f7") << "identity request";
    // The text up to the first colon is dropped and only the bytes are compared. The third byte,
    // 34, carries the channel in its low half: 0x30 with channel 4.
    EXPECT_EQ (lines[1].fromFirstOccurrenceOf (":", false, false).trim(), "f0 7d 34 00 02 45 1c 09 00 f7") << "program dump request, channel 4, program 9";
}

namespace
{
/** A plain JACK client with one MIDI input that keeps every byte it receives and the most
    bytes any one cycle brought. */
class CycleRecorder
{
public:
    CycleRecorder()
    {
        jack_status_t status {};
        // With JackNoStartServer the call fails when no server runs, instead of starting one; the
        // client then stays null and isRunning reports it.
        client = jack_client_open ("zundra-cycles", JackNoStartServer, &status);

        if (client == nullptr)
            return;

        input = jack_port_register (client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        // Sized before activation to 1,048,576 bytes, against the 65,536 the test sends, so the
        // process callback never allocates and the storage does not move while it writes.
        received.resize (1 << 20);
        jack_set_process_callback (client, process, this);
        // From here on JACK calls process on a thread of its own, so the port, the storage and the
        // callback all have to be in place first.
        jack_activate (client);
    }

    ~CycleRecorder()
    {
        // Closing the client ends the callbacks before the members they use are destroyed.
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isRunning() const { return client != nullptr && input != nullptr; }

    // Bytes below count are not written again, so this copy is consistent even while the callback
    // appends more.
    std::vector<uint8_t> bytes() const { return { received.begin(), received.begin() + (long) count.load() }; }

    std::atomic<size_t> emptyBufferRoom { 0 }; // what jack_midi_max_event_size says of an empty buffer
    std::atomic<size_t> mostInOneCycle { 0 };
    std::atomic<size_t> count { 0 };

private:
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<CycleRecorder*> (arg);
        auto* buffer = jack_port_get_buffer (self.input, frames);
        const auto events = jack_midi_get_event_count (buffer);

        // Measured once, in the first cycle without events, because events already in the buffer
        // would reduce the answer. Zero means not measured yet.
        if (events == 0 && self.emptyBufferRoom.load() == 0)
            self.emptyBufferRoom.store (jack_midi_max_event_size (buffer));

        size_t cycle = 0;

        for (uint32_t i = 0; i < events; ++i)
        {
            jack_midi_event_t event;

            if (jack_midi_event_get (&event, buffer, i) != 0)
                continue;

            const auto at = self.count.load();
            // Clamps to the storage left; once it is full n is 0 and further bytes are dropped,
            // though they still count towards the size of the cycle.
            const auto n = std::min (event.size, self.received.size() - at);
            std::copy (event.buffer, event.buffer + n, self.received.begin() + (long) at);
            // Stored after the copy, so a thread that reads the new count finds the bytes already
            // there.
            self.count.store (at + n);
            cycle += event.size;
        }

        if (cycle > self.mostInOneCycle.load())
            self.mostInOneCycle.store (cycle);

        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* input = nullptr;
    std::vector<uint8_t> received;
};
} // namespace

// PipeWire before 1.4.3 crashes a client that fills a port buffer in one cycle; a long queue
// goes out at most half a buffer per cycle, every byte intact and in order.
TEST_F (OnJack, ALongQueueLeavesAtMostHalfAPortBufferPerCycle)
{
    // Opened before the sending client, which looks for this port among its destinations below.
    CycleRecorder recorder;
    ASSERT_TRUE (recorder.isRunning());

    midi::JackMidiService service;
    auto client = service.createClient ("zundra-long-queue", [] {});
    ASSERT_NE (client, nullptr);
    auto output = client->createOutputPort ("MIDI Out");
    ASSERT_NE (output, nullptr);

    std::optional<midi::MidiEndpoint> sink;
    // The id is JACK's full port name with a colon, not the display name with " - " that the
    // manager's tests use.
    for (int i = 0; i < client->getNumDestinations() && ! sink; ++i)
        if (auto d = client->getDestination (i); d && d->id == "zundra-cycles:in")
            sink = d;
    ASSERT_TRUE (sink.has_value());
    ASSERT_TRUE (output->connectDestination (*sink));

    // Four messages of 16 KiB, each alone more than half a buffer, queued at once.
    std::vector<uint8_t> sent;
    std::atomic<int> done { 0 };
    for (int m = 0; m < 4; ++m)
    {
        juce::MemoryBlock message (16384);
        auto* bytes = static_cast<uint8_t*> (message.getData());
        bytes[0] = 0xF0;
        // Fills the 16,382 bytes between F0 and F7 with values below 0x80. The message number
        // shifts the pattern, so the first data byte is 7 in message 0 and 8 in message 1, and
        // messages in the wrong order would show.
        for (size_t i = 1; i + 1 < message.getSize(); ++i)
            bytes[i] = (uint8_t) ((i * 7 + (size_t) m) & 0x7F);
        bytes[message.getSize() - 1] = 0xF7;
        sent.insert (sent.end(), bytes, bytes + message.getSize());
        ASSERT_TRUE (output->sendSysEx (message, [&] { ++done; }));
    }

    // Waits up to about 5 s for both signs of the end, since a completion callback alone does not
    // show that the recorder has seen the last bytes.
    for (int i = 0; i < 1000 && (done < 4 || recorder.count.load() < sent.size()); ++i)
        juce::Thread::sleep (5);

    EXPECT_EQ (done.load(), 4);
    const auto room = recorder.emptyBufferRoom.load();
    // Zero would mean that no idle cycle was ever measured, and the two limits below would say
    // nothing.
    ASSERT_GT (room, 0u);
    // With a room of 32,000 bytes, for example, the fullest cycle has to bring more than 8,000 and
    // at most 16,000.
    EXPECT_LE (recorder.mostInOneCycle.load(), room / 2);
    EXPECT_GT (recorder.mostInOneCycle.load(), room / 4) << "a cycle still carries a good share";
    // Compared inside EXPECT_TRUE so that a failure prints the counts and not two vectors of
    // 65,536 bytes.
    EXPECT_TRUE (recorder.bytes() == sent) << recorder.count.load() << " of " << sent.size() << " bytes arrived in order";
}

// A JACK server that stops takes the instrument with it: the ports close, an exchange in
// flight ends with the port error, and once a server runs again the program becomes its
// client by itself and finds the instrument.
TEST_F (OnJack, AServerThatStopsAndReturnsIsJoinedAgain)
{
    ASSERT_NE (server.startEmulator ("Zundra QX", { "--delay", "3000" }), nullptr);
    midi::MidiDeviceManager manager (midi::createSystemMidiService (midi::MidiSystem::jack));
    manager.setIdentificationCodes (zundraFamilyCode, zundraMemberCode);
    manager.setAutoScan (false); // this instrument answers the search too late
    manager.setPortNames (instrumentInput, instrumentOutput);
    ASSERT_TRUE (manager.connectPorts());
    // The system service adds " (JACK)" to the names it lists, yet the plain names set above still
    // found the ports.
    EXPECT_EQ (manager.getPort()->getSourceName (manager.getPort()->getInputIndex()), juce::String (instrumentInput) + " (JACK)");

    // The reply is 3 s away when the server stops.
    std::atomic<int> result { -1 };
    // The inquiry blocks, so it runs on its own thread while this one pumps the messages through
    // which the manager learns of the stopped server. A result of -1 means that it has not ended
    // yet.
    std::thread exchange ([&] {
        DeviceInquiry inquiry (manager.getPort(), manager.getFamilyCode());
        result = inquiry.execute();
    });
    // Gives the request 300 ms to leave, well within the 3 s the reply takes, so the server stops
    // in the middle of the exchange.
    testing_support::pumpMessages (300);
    server.stop();

    for (int i = 0; i < 500 && (result < 0 || manager.arePortsOpen()); ++i)
        testing_support::pumpMessages (10);

    exchange.join();
    EXPECT_EQ (result, MidiCommunicationErrorPortLost);
    EXPECT_FALSE (manager.arePortsOpen());
    EXPECT_EQ (manager.getConnectionState(), midi::MidiDeviceManager::ConnectionState::closed);
    EXPECT_EQ (manager.getPort()->getNumSources(), 0);
    EXPECT_TRUE (manager.getMidiSystemStatus()->jackStopped) << "the header says why";

    // Automatic mode is switched on before the server returns, because nothing below calls
    // connectPorts: the manager has to search and connect by itself. The new emulator has no delay
    // and can answer in time.
    manager.setAutoScan (true);
    ASSERT_TRUE (server.restart());
    ASSERT_NE (server.startEmulator ("Zundra QX"), nullptr);

    for (int i = 0; i < 1000 && ! manager.arePortsOpen(); ++i)
        testing_support::pumpMessages (10);

    ASSERT_TRUE (manager.arePortsOpen()) << "no search found the instrument on the new server";
    EXPECT_FALSE (manager.getMidiSystemStatus()->jackStopped);
    EXPECT_EQ (inquire (manager), 0);
}

// The window comes first: the program's client opens the MIDI services only when a connection
// is asked for, on a thread of its own, and the search asked for meanwhile waits for them
// instead of ending at once with nothing found.
TEST_F (OnJack, ASearchWaitsForAClientThatOpensInTheBackground)
{
    ASSERT_NE (server.startEmulator ("Zundra QX", { "--channel", "3" }), nullptr);
    midi::MidiDeviceManager manager (midi::createSystemMidiService (midi::MidiSystem::jack, midi::MidiOpening::inBackground));
    manager.setIdentificationCodes (zundraFamilyCode, zundraMemberCode);
    ScanRecorder recorder;
    manager.addListener (&recorder);

    // Messages are pumped without asking for a connection, to show that time alone does not open
    // the client.
    testing_support::pumpMessages (300);
    EXPECT_TRUE (manager.getPort()->isClientOpening()) << "it opened before anyone asked";
    EXPECT_EQ (manager.getPort()->getNumSources(), 0);

    // False is not a failure here: this call sets the opening going and leaves a search pending,
    // as the next two checks show.
    EXPECT_FALSE (manager.connectPorts());
    EXPECT_TRUE (manager.isScanRunning());
    EXPECT_EQ (manager.getConnectionState(), midi::MidiDeviceManager::ConnectionState::searching);

    for (int i = 0; i < 500 && ! manager.arePortsOpen(); ++i)
        testing_support::pumpMessages (10);

    ASSERT_TRUE (manager.arePortsOpen());
    // The search counts as started once, although it was asked for before the client was ready; a
    // second start would mean that it had been run too early and repeated.
    EXPECT_EQ (recorder.started, 1);
    EXPECT_EQ (recorder.completed, 1) << "one search, after the client was ready";
    EXPECT_EQ (inquire (manager), 3);
    manager.removeListener (&recorder);
}
