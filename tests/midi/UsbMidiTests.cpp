// The instrument on USB: the emulator answers on the gadget side of a USB MIDI function, the
// host's own USB MIDI driver (snd-usb-audio) binds the device as it binds a real Zundra QX,
// and the program talks to the sequencer client the driver makes, as on a desktop.
// scripts/alsa-vm-test makes the gadget in its virtual machine, unplugged; these tests plug
// it in and pull it out again after the last of them.

#include "foundation/CTRVResource.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiCommunicationTask.h"
#include "support/SequencerFixture.h"
#include "support/UsbGadget.h"

using namespace x47263_midi;
using namespace testing_support;

namespace
{
struct OnUsb : OnAlsaSequencer
{
    // Plugged in once for all these tests (each plug costs the machine most of a second), and
    // again by any test whose cable stayed out; pulled out after the last.
    static void TearDownTestSuite()
    {
        const UsbGadget gadget;

        if (gadget.isPlugged())
        {
            EXPECT_TRUE (gadget.unplug());
            EXPECT_TRUE (gadget.waitUntilUnplugged (10000)) << "the instrument's client stayed after the cable was pulled";
        }
    }

    void SetUp() override
    {
        OnAlsaSequencer::SetUp();
        ASSERT_TRUE (gadget.isMade()) << "no USB gadget: scripts/alsa-vm-test makes one";

        if (! gadget.isPlugged())
        {
            ASSERT_TRUE (gadget.plug()) << "the gadget did not bind to the USB controller";
        }

        ASSERT_TRUE (gadget.waitUntilPlugged (10000)) << "the host's USB MIDI driver did not make the instrument's client";
    }

    /** The emulator on the gadget's side, open before anything is sent to it: the gadget
        drops what arrives while nobody reads. */
    ChildProgram* startInstrument (const juce::StringArray& options = {})
    {
        juce::StringArray arguments { ZUNDRA_EMULATOR_PATH, "--rawmidi", gadget.getDevice(), "--state", state.getFullPathName() };
        arguments.addArray (options);
        auto* child = start (arguments, "usb-instrument-" + juce::String (++started) + ".log");
        return child->waitForOutput ("ready") ? child : nullptr;
    }

    static const juce::StringArray& instrumentPorts()
    {
        static const juce::StringArray ports { "--in", instrumentPort, "--out", instrumentPort };
        return ports;
    }

    UsbGadget gadget;
};

/** The program dump requests the emulator heard ("heard F0 7D 3c 00 02 45 1C ..."). */
int programRequestsHeard (const ChildProgram& emulator)
{
    int count = 0;

    for (const auto& line : juce::StringArray::fromLines (emulator.getOutput()))
        if (line.startsWith ("heard F0 7D 3") && line.substring (24, 26) == "1C")
            ++count;

    return count;
}

/** The gadget's side of the cable as a plain raw MIDI device file. */
class RawMidiDevice
{
public:
    explicit RawMidiDevice (const juce::String& path) : fd (::open (path.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC))
    {
        // The kernel starts the input only at the first poll or read; until then the gadget
        // drops what the host sends.
        pollFor (POLLIN, 0);
    }

    ~RawMidiDevice()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool isOpen() const { return fd >= 0; }

    bool write (const std::vector<uint8_t>& bytes) const
    {
        for (size_t done = 0; done < bytes.size();)
        {
            const auto written = ::write (fd, bytes.data() + done, bytes.size() - done);

            if (written > 0)
                done += (size_t) written;
            else if (written < 0 && errno != EAGAIN)
                return false;
            else if (pollFor (POLLOUT, 3000) <= 0)
                return false;
        }

        return true;
    }

    /** What arrives within the time, up to count bytes. */
    std::vector<uint8_t> read (size_t count, int milliseconds) const
    {
        std::vector<uint8_t> bytes;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (bytes.size() < count && juce::Time::getMillisecondCounter() < end)
        {
            if (pollFor (POLLIN, 50) <= 0)
                continue;

            uint8_t buffer[1024];
            const auto got = ::read (fd, buffer, std::min (sizeof (buffer), count - bytes.size()));

            if (got > 0)
                bytes.insert (bytes.end(), buffer, buffer + got);
        }

        return bytes;
    }

private:
    int pollFor (short events, int milliseconds) const
    {
        pollfd p { fd, events, 0 };
        return poll (&p, 1, milliseconds);
    }

    int fd;
};

int occurrences (const juce::String& text, const juce::String& word)
{
    int count = 0;

    for (auto at = text.indexOf (word); at >= 0; at = text.indexOf (at + 1, word))
        ++count;

    return count;
}
} // namespace

// The driver's client is found by the search among sequencer instruments that do not answer or
// answer for another family. The gadget's own side (the card "f_midi", as on a machine that
// is both ends of the cable) is listed beside it and never taken for the instrument.
TEST_F (OnUsb, TheSearchFindsTheInstrumentOnItsUsbPortAmongDecoys)
{
    ASSERT_NE (startEmulator ("Silent Box", { "--no-reply" }), nullptr);
    ASSERT_NE (startEmulator ("Cousin", { "--foreign-family" }), nullptr);
    ASSERT_NE (startInstrument ({ "--channel", "7" }), nullptr);

    const auto ports = zdrtool ({ "ports" });
    EXPECT_EQ (ports.exitCode, 0);
    EXPECT_EQ (occurrences (ports.output, instrumentPort), 2) << "a source and a destination\n" << ports.output;
    EXPECT_EQ (occurrences (ports.output, "f_midi - "), 2) << "the gadget's side\n" << ports.output;

    auto manager = makeManager();
    searchOnce (*manager);
    ASSERT_TRUE (manager->getScanner().isFound());
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getScanner().getFoundInputIndex()), instrumentPort);
    EXPECT_EQ (manager->getPort()->getDestinationName (manager->getScanner().getFoundOutputIndex()), instrumentPort);
    ASSERT_TRUE (manager->connectPorts());
    DeviceInquiry inquiry (manager->getPort(), zundraFamilyCode);
    EXPECT_EQ (inquiry.execute(), MidiCommunicationNoError);
    EXPECT_EQ (inquiry.getChannel(), 7);
}

// zdrtool finds the instrument on USB and receives its library, then writes another one back
// to the same ports, reading every program back; the emulator keeps exactly what was written.
TEST_F (OnUsb, LibraryReceptionAndVerifiedWriteBack)
{
    auto* emulator = startInstrument ({ "--channel", "9" });
    ASSERT_NE (emulator, nullptr);
    expectReceptionOfTheEmulatorsSlots();
    expectWriteBack (*emulator, 0x21, instrumentPorts());
}

// Faults of a real desk, with the driver cutting every reply into USB MIDI packets: lost,
// doubled and stale replies, foreign SysEx and real-time bytes between and inside them. The
// reception shows that the driver hands each of them on as a message of its own; what the
// tasks make of them does not depend on the port (the JACK tests write under such faults).
TEST_F (OnUsb, FaultsOfARealDeskThroughTheDriver)
{
    const juce::StringArray receptions[] {
        { "--duplicate", "--lose-reply", "3", "--sensing", "--cut-dump" },
        { "--stale-reply", "4", "--noise", "--split", "5" },
    };

    for (const auto& faults : receptions)
    {
        SCOPED_TRACE (faults.joinIntoString (" "));
        auto* emulator = startInstrument (faults);
        ASSERT_NE (emulator, nullptr);
        expectReceptionOfTheEmulatorsSlots (instrumentPorts());
        emulator->stop();
    }
}

// The cable pulled in the middle of a reception ends it with the lost connection, never with
// success and never by hanging; plugged in again, the instrument is found by itself and the
// next reception gives its library whole.
TEST_F (OnUsb, ACablePulledDuringAReceptionEndsItAndPluggedAgainIsFound)
{
    // Replies held back long enough that the cable is pulled while the reception runs.
    auto* emulator = startInstrument ({ "--delay", "100", "--verbose" });
    ASSERT_NE (emulator, nullptr);
    const auto original = loadState();
    auto manager = makeManager();
    EXPECT_FALSE (manager->connectPorts()) << "automatic mode searches first";
    ASSERT_TRUE (waitForPorts (*manager, true, 15000)) << "the search did not connect the instrument";

    const auto run = [&] (midi::MidiCommunicationProcess& process, std::function<void()> whileRunning) {
        midi::MidiCommunicationThread thread;
        thread.setProcess (&process);
        thread.startThread();
        const auto end = juce::Time::getMillisecondCounter() + 60000;

        while (thread.isThreadRunning() && juce::Time::getMillisecondCounter() < end)
        {
            pumpMessages (5);
            whileRunning();
        }

        EXPECT_FALSE (thread.isThreadRunning()) << "the reception hung";
        pumpMessages (20);
        return thread.getResult();
    };

    x47263_data::LibraryData library;
    ReceiveLibraryProcess reception (library, { manager->getPort(), manager->getFamilyCode() });
    auto pulled = false;
    const auto result = run (reception, [&] {
        if (! pulled && programRequestsHeard (*emulator) >= 3)
            pulled = gadget.unplug();
    });

    ASSERT_TRUE (pulled);
    EXPECT_EQ (result, MidiCommunicationErrorPortLost) << reception.getStatusMessage();
    EXPECT_EQ (reception.getStatusMessage(), localised ("MidiCommunicationErrorPortLost"));
    EXPECT_FALSE (manager->arePortsOpen());
    ASSERT_TRUE (emulator->waitForOutput ("gone")) << emulator->getOutput();

    ASSERT_TRUE (gadget.plug());
    ASSERT_TRUE (waitForPorts (*manager, true, 20000)) << "the instrument plugged in again was not found by itself";
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getPort()->getInputIndex()), instrumentPort);

    x47263_data::LibraryData again;
    ReceiveLibraryProcess next (again, { manager->getPort(), manager->getFamilyCode() });
    ASSERT_EQ (run (next, [] {}), MidiCommunicationNoError) << next.getStatusMessage();

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (std::memcmp (again.getProgram (slot).getBinary().data(), slotIn (original, slot), 80), 0) << "slot " << slot;
}

// The driver's client leaves when the cable is pulled and comes back when it is plugged in,
// and the sequencer's System Announce tells the program each time.
TEST_F (OnUsb, TheClientComesAndGoesWithTheDeviceAsTheSequencerAnnounces)
{
    CTRVMidi port (std::make_unique<midi::SystemMidiService>());
    ASSERT_TRUE (port.createClient ("Zundra QX Librarian"));
    std::atomic<int> announcements { 0 };
    port.setSetupChangeHandler ([&] { ++announcements; });
    ASSERT_GE (indexOf (sourceNames (port), instrumentPort), 0);

    const auto waitUntil = [&] (bool listed) {
        for (int i = 0; i < 1000 && (announcements == 0 || (indexOf (sourceNames (port), instrumentPort) >= 0) != listed); ++i)
            juce::Thread::sleep (10);

        return announcements > 0 && (indexOf (sourceNames (port), instrumentPort) >= 0) == listed;
    };

    ASSERT_TRUE (gadget.unplug());
    EXPECT_TRUE (waitUntil (false)) << announcements.load() << " announcements";
    announcements = 0;
    ASSERT_TRUE (gadget.plug());
    EXPECT_TRUE (waitUntil (true)) << announcements.load() << " announcements";
}

// SysEx of the sizes at the driver's boundaries, both ways, byte for byte: a USB MIDI packet
// carries three bytes (a message ends in a packet of one, two or three), the gadget moves
// requests of 512 bytes (128 packets, 384 message bytes), the host's sequencer bridge cuts
// events at 256 bytes. The program sends at most a program dump (102 bytes); what it receives
// is bounded only by the instrument.
TEST_F (OnUsb, MessageSizesAtTheDriversBoundariesPassIntactBothWays)
{
    RawMidiDevice instrumentSide (gadget.getDevice());
    ASSERT_TRUE (instrumentSide.isOpen());
    CTRVMidi port (std::make_unique<midi::SystemMidiService>());
    ASSERT_TRUE (port.createClient ("Zundra QX Librarian"));
    const auto index = indexOf (sourceNames (port), instrumentPort);
    ASSERT_GE (index, 0);
    ASSERT_TRUE (port.openInput (index));
    ASSERT_TRUE (port.openOutput (index));
    MessageCollector collector;
    port.addListener (&collector);

    const size_t sizes[] { 2, 3, 4, 5, 6, 7, 8, 15, 102, 255, 256, 257, 383, 384, 385, 386, 1024, 4096 };
    size_t received = 0;

    for (const auto size : sizes)
    {
        const auto message = sysExOfSize (size, (uint8_t) size);
        ASSERT_TRUE (port.send (message.data(), (int32_t) size));
        EXPECT_EQ (instrumentSide.read (size, 3000), message) << size << " bytes to the instrument";

        ASSERT_TRUE (instrumentSide.write (message));

        for (int i = 0; i < 300 && collector.count() == received; ++i)
            juce::Thread::sleep (10);

        const std::lock_guard<std::mutex> lock (collector.mutex);
        ASSERT_EQ (collector.messages.size(), received + 1) << size << " bytes from the instrument did not arrive";
        EXPECT_EQ (collector.messages.back(), message) << size << " bytes from the instrument";
        received = collector.messages.size();
    }

    port.removeListener (&collector);
}

// An instrument with soft thru on sends back all it hears, the search included, as a MIDI thru
// port does. It is still found on its own port (its answer waits the grace an answer through a
// thru port gives a direct one, which never comes), and keeps a library written to it.
TEST_F (OnUsb, AnInstrumentWithSoftThruIsFoundAndKeepsWhatIsWritten)
{
    auto* emulator = startInstrument ({ "--soft-thru" });
    ASSERT_NE (emulator, nullptr);
    auto manager = makeManager();
    searchOnce (*manager);
    ASSERT_TRUE (manager->getScanner().isFound());
    EXPECT_EQ (manager->getPort()->getSourceName (manager->getScanner().getFoundInputIndex()), instrumentPort);
    EXPECT_EQ (manager->getPort()->getDestinationName (manager->getScanner().getFoundOutputIndex()), instrumentPort);
    manager.reset();

    // The write reads every program back: the reception's replies pass the thru too.
    expectWriteBack (*emulator, 0x47, instrumentPorts());
}
