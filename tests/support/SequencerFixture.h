#pragma once

// What the tests on a real kernel's ALSA sequencer share, over the sequencer alone and over
// the USB MIDI driver: the port names, a fixture that starts instruments and zdrtool and checks
// a library received from or written to the emulator, and a plain sequencer peer.

#include "data/LibraryData.h"
#include "file/ProgramFiles.h"
#include "midi/InstrumentMessages.h"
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
#include <atomic>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

namespace testing_support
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
        manager->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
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
            auto event = sysExEvent (message, at);
            snd_seq_event_output (seq, &event);
        }

        snd_seq_drain_output (seq);
    }

    /** Sends a message as a driver does: each event straight to the sequencer, and one the
        receiver has no room for is lost, never sent again. */
    void sendUnbuffered (const std::vector<uint8_t>& message)
    {
        for (size_t at = 0; at < message.size(); at += 256)
        {
            auto event = sysExEvent (message, at);
            snd_seq_event_output_direct (seq, &event);
        }
    }

    /** The message's 256 bytes from at, as a direct event to the port's subscribers; the
        event points into the message. */
    snd_seq_event_t sysExEvent (const std::vector<uint8_t>& message, size_t at) const
    {
        snd_seq_event_t event;
        snd_seq_ev_clear (&event);
        snd_seq_ev_set_sysex (&event, (unsigned int) std::min<size_t> (256, message.size() - at), const_cast<uint8_t*> (message.data() + at));
        snd_seq_ev_set_source (&event, (unsigned char) port);
        snd_seq_ev_set_subs (&event);
        snd_seq_ev_set_direct (&event);
        return event;
    }

    /** One active-sensing byte, a real-time message of its own. */
    void sendSensing()
    {
        snd_seq_event_t event;
        snd_seq_ev_clear (&event);
        event.type = SND_SEQ_EVENT_SENSING;
        snd_seq_ev_set_source (&event, (unsigned char) port);
        snd_seq_ev_set_subs (&event);
        snd_seq_ev_set_direct (&event);
        snd_seq_event_output_direct (seq, &event);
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

/** A SysEx message of the given size, with data that tell one size and seed from another. */
inline std::vector<uint8_t> sysExOfSize (size_t size, uint8_t seed)
{
    std::vector<uint8_t> message (size);
    message.front() = 0xF0;

    for (size_t i = 1; i + 1 < size; ++i)
        message[i] = (uint8_t) ((i * 7 + seed) & 0x7F);

    message.back() = 0xF7;
    return message;
}

inline int indexOf (const juce::StringArray& names, const juce::String& name)
{
    return names.indexOf (name);
}

inline juce::StringArray sourceNames (CTRVMidi& port)
{
    juce::StringArray names;

    for (int i = 0; i < port.getNumSources(); ++i)
        names.add (port.getSourceName (i));

    return names;
}
} // namespace testing_support
