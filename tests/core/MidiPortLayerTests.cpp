/*
 * Drives CTRVMidi from a simulated MIDI world and compares what a listener hears, written as short
 * text lines, with the expected text. Packets emitted by a device go through the world to the
 * port, which hands short messages, notices of SysEx bytes and whole SysEx messages to its
 * listeners. Delivery may come later than the call that causes it, so tests flush the world before
 * they take the lines. Tests outside the fixture set up their own world for opening, names,
 * sending and setup changes. The last group covers the ALSA binding, mostly by turning bytes into
 * sequencer events and back.
 */
#include "midi/CTRVMidi.h"
#include "midi/platform/AlsaEventTranslation.h"
#include "midi/platform/AlsaMidiService.h"
#include "support/VirtualMidiSupport.h"

#include <gtest/gtest.h>

using testing_support::hex;
using testing_support::RecordingListener;
using Packets = std::vector<std::vector<uint8_t>>;

namespace
{
// Opens input 0 and attaches the listener. Whatever that caused is flushed and taken away, so a
// test starts with no lines waiting.
struct PortLayer : testing::Test
{
    PortLayer()
    {
        device = world->addDevice ("Zundra QX", "MIDI Out", "MIDI In");
        EXPECT_TRUE (port.createClient ("MidiDevice"));
        EXPECT_TRUE (port.openInput (0));
        port.addListener (&listener);
        world->flush();
        listener.take();
    }

    // Each inner vector is one packet. The answer holds the lines since the last take, so several
    // calls in one test do not mix.
    juce::StringArray receive (const Packets& packets)
    {
        device->emit (packets);
        world->flush();
        return listener.take();
    }

    // Members are built in this order: world has to exist before port is given a service made by
    // it.
    std::shared_ptr<midi::VirtualMidiWorld> world = midi::VirtualMidiWorld::create();
    std::shared_ptr<midi::VirtualMidiWorld::Device> device;
    CTRVMidi port { world->createService() };
    RecordingListener listener;
};

const std::vector<uint8_t> dump { 0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x23, 0x01, 0x02, 0x03, 0x04, 0xF7 };

// The position has to lie between 1 and size - 1 for both packets to hold bytes.
Packets splitAt (const std::vector<uint8_t>& bytes, size_t at)
{
    return { { bytes.begin(), bytes.begin() + (std::ptrdiff_t) at }, { bytes.begin() + (std::ptrdiff_t) at, bytes.end() } };
}
} // namespace

TEST_F (PortLayer, SysExSplitAtEveryByteArrivesOnceWithOneNoticePerPacket)
{
    // For at = 5 the 12-byte dump gives "bytes 5", "bytes 7", then the whole message once.
    for (size_t at = 1; at < dump.size(); ++at)
    {
        const auto lines = receive (splitAt (dump, at));
        EXPECT_EQ (lines.joinIntoString (" | "),
                   "bytes " + juce::String (at) + " | bytes " + juce::String (dump.size() - at) + " | sysex " + hex (dump))
            << "split at " << at;
    }
}

TEST_F (PortLayer, SysExOneBytePerPacket)
{
    Packets packets;

    for (auto byte : dump)
        packets.push_back ({ byte });

    const auto lines = receive (packets);
    // Twelve notices and one message. Finding the message first at index 12 shows that it did not
    // come early as well.
    ASSERT_EQ (lines.size(), (int) dump.size() + 1);
    EXPECT_EQ (lines[lines.size() - 1], "sysex " + hex (dump));
    EXPECT_EQ (lines.indexOf ("sysex " + hex (dump)), (int) dump.size());
}

TEST_F (PortLayer, TimingClockInsideSysExIsPassedOnAndLeftOut)
{
    // Positions 1 to 11 keep the clock between F0 and F7. The notice counts 13 bytes, the clock
    // included, while the message has its 12.
    for (size_t at = 1; at < dump.size(); ++at)
    {
        auto withClock = dump;
        withClock.insert (withClock.begin() + (std::ptrdiff_t) at, 0xF8);

        const auto lines = receive ({ withClock });
        EXPECT_EQ (lines.joinIntoString (" | "), "short F8 | bytes " + juce::String (withClock.size()) + " | sysex " + hex (dump))
            << "clock at " << at;
    }
}

TEST_F (PortLayer, SysExReassemblyAsMidiDefinesIt)
{
    struct Case
    {
        const char* name;
        Packets packets;
        const char* expected;
    };

    // A notice covers a packet's SysEx bytes up to the packet's end or an F7. Bytes of a message
    // that a status byte cuts off in the same packet get none: of F0 01 F0 02 F7 just the last
    // three are counted. A packet holding nothing but FE gives no notice either.
    const Case cases[] {
        // Real-time bytes are messages of their own and never break a SysEx message.
        { "active sensing inside", { { 0xF0, 0x7D, 0x01, 0xFE, 0x02, 0xF7 } }, "short FE | bytes 6 | sysex F07D0102F7" },
        { "active sensing alone in the middle packet", { { 0xF0, 0x7D, 0x01 }, { 0xFE }, { 0x02, 0xF7 } }, "bytes 3 | short FE | bytes 2 | sysex F07D0102F7" },
        { "clock and sensing split across packets", { { 0xF0, 0x7D, 0xF8 }, { 0x01, 0xFE, 0x02 }, { 0xFF, 0xF7 } },
          "short F8 | bytes 3 | short FE | bytes 3 | short FF | bytes 2 | sysex F07D0102F7" },
        // Any other status byte ends the message unfinished and starts its own.
        { "note on inside", { { 0xF0, 0x7D, 0x90, 0x40, 0x7F, 0xF7 } }, "short 90407F | short F7" },
        { "end byte missing, then a short message", { { 0xF0, 0x01, 0x02 }, { 0xB0, 0x07, 0x10 } }, "bytes 3 | short B00710" },
        // A start byte always starts afresh: a message cut off never joins the next.
        { "second start byte later in the run", { { 0xF0, 0x01, 0xF0, 0x02, 0xF7 } }, "bytes 3 | sysex F002F7" },
        { "start byte opening the next packet", { { 0xF0, 0x01 }, { 0xF0, 0x02, 0xF7 } }, "bytes 2 | bytes 3 | sysex F002F7" },
        { "cut-off dump, then a whole one", { { 0xF0, 0x7D, 0x30, 0x00, 0x02 }, { 0xF0, 0x7D, 0x30, 0xF7 } }, "bytes 5 | bytes 4 | sysex F07D30F7" },
        // A thru loop doubles everything; both copies arrive whole.
        { "the same message twice in one packet", { { 0xF0, 0x01, 0xF7, 0xF0, 0x01, 0xF7 } }, "bytes 3 | sysex F001F7 | bytes 3 | sysex F001F7" },
        { "the same message twice, split differently", { { 0xF0, 0x01 }, { 0xF7, 0xF0 }, { 0x01, 0xF7 } },
          "bytes 2 | bytes 1 | sysex F001F7 | bytes 1 | bytes 2 | sysex F001F7" },
    };

    // The cases share one port, so a message left open at the end of one would run into the next.
    for (const auto& c : cases)
        EXPECT_EQ (receive (c.packets).joinIntoString (" | "), c.expected) << c.name;
}

TEST_F (PortLayer, RealTimeBytesInsideShortMessagesStandAlone)
{
    // The note-on is delivered at its last data byte, 7F, so the clock and the sensing byte come
    // first.
    EXPECT_EQ (receive ({ { 0x90, 0xF8, 0x40, 0xFE, 0x7F } }).joinIntoString (" | "), "short F8 | short FE | short 90407F");
}

TEST_F (PortLayer, ShortMessagesByStandardLength)
{
    struct Case
    {
        const char* name;
        Packets packets;
        const char* expected;
    };

    // The status sets the length: C1, D0, F1 and F3 take one data byte, F2 two and F6 none. The 41
    // 7F after a finished note-on has no status byte of its own and is dropped, and B0 07 is not
    // delivered because its second data byte is missing.
    const Case cases[] {
        { "note on then program change then clock", { { 0x90, 0x40, 0x7F, 0xC1, 0x05, 0xF8 } }, "short 90407F | short C105 | short F8" },
        { "running status data ignored", { { 0x90, 0x40, 0x7F, 0x41, 0x7F, 0xE0, 0x00, 0x40 } }, "short 90407F | short E00040" },
        { "leading data bytes ignored", { { 0x12, 0x34, 0xD0, 0x20 } }, "short D020" },
        { "too short for its status: dropped with the rest", { { 0xB0, 0x07 }, { 0xF1, 0x10, 0xF6 } }, "short F110 | short F6" },
        { "song position and select", { { 0xF2, 0x01, 0x02, 0xF3, 0x04 } }, "short F20102 | short F304" },
        { "short message then SysEx in one packet", { { 0xFE, 0xF0, 0x01, 0xF7, 0xFA } }, "short FE | bytes 3 | sysex F001F7 | short FA" },
        { "two SysEx messages in one packet", { { 0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7 } }, "bytes 3 | sysex F001F7 | bytes 4 | sysex F00203F7" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (receive (c.packets).joinIntoString (" | "), c.expected) << c.name;
}

TEST_F (PortLayer, SysExWithoutEndIsAbandonedPastOneMebibyte)
{
    Packets packets { { 0xF0 } };
    // F0 and 15 blocks are 983041 bytes, below the limit of 1048576; the 16th block makes it
    // 1048577. So blocks 16 and 17 give no notice.
    const std::vector<uint8_t> block (64 * 1024, 0x11);

    for (int i = 0; i < 17; ++i)
        packets.push_back (block);

    packets.push_back ({ 0xF7 });
    packets.push_back ({ 0xF0, 0x05, 0xF7 });

    const auto lines = receive (packets);
    EXPECT_EQ (lines.joinIntoString ("|").indexOf ("sysex F01111"), -1) << "the overlong message is never delivered";
    // One line for F0, 15 for the blocks before the limit, and three for the late F7 and the short
    // SysEx message after it.
    ASSERT_EQ (lines.size(), 1 + 15 + 3) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[lines.size() - 3], "short F7") << "a lone end byte is a one-byte message";
    EXPECT_EQ (lines[lines.size() - 2], "bytes 3");
    EXPECT_EQ (lines[lines.size() - 1], "sysex F005F7") << "the stream goes on normally afterwards";
}

TEST_F (PortLayer, OpeningTheInputAgainResetsReassembly)
{
    receive ({ { 0xF0, 0x01, 0x02 } });
    port.closeInput();
    ASSERT_TRUE (port.openInput (0));
    world->flush();
    listener.take();

    EXPECT_EQ (receive ({ { 0x03, 0xF7 } }).joinIntoString (" | "), "short F7") << "the half message from before is gone";
    EXPECT_EQ (receive ({ { 0x90, 0x40, 0x7F } }).joinIntoString (" | "), "short 90407F");
}

TEST (PortLayerPorts, IndexChecksAndDoubleOpens)
{
    auto world = midi::VirtualMidiWorld::create();
    // Two devices make 0 and 1 the valid indices, so 2 is the first one past the end.
    world->addDevice ("One", "out", "in");
    world->addDevice ("Two", "out", "in");
    CTRVMidi port (world->createService());

    EXPECT_FALSE (port.openInput (0)) << "no client yet";
    ASSERT_TRUE (port.createClient ("MidiDevice"));
    EXPECT_FALSE (port.createClient ("MidiDevice"));

    EXPECT_FALSE (port.openInput (-1));
    EXPECT_FALSE (port.openInput (2));
    // The value -1 stands for no open input. A refused open leaves the index as it was, both here
    // and with input 1 below.
    EXPECT_EQ (port.getInputIndex(), -1);
    EXPECT_TRUE (port.openInput (1));
    EXPECT_FALSE (port.openInput (0));
    EXPECT_EQ (port.getInputIndex(), 1);

    EXPECT_FALSE (port.openOutput (-1));
    EXPECT_FALSE (port.openOutput (2));
    EXPECT_TRUE (port.openOutput (0));
    EXPECT_FALSE (port.openOutput (1));
    EXPECT_EQ (port.getOutputIndex(), 0);

    port.closeInput();
    port.closeOutput();
    EXPECT_EQ (port.getInputIndex(), -1);
    EXPECT_EQ (port.getOutputIndex(), -1);
    // Closing has freed the input but kept the client, so no second createClient is needed.
    EXPECT_TRUE (port.openInput (0));
}

TEST (PortLayerPorts, DisplayNamesJoinDeviceAndEndpoint)
{
    auto world = midi::VirtualMidiWorld::create();
    world->addDevice ("Zundra QX", "MIDI Out", "MIDI In");
    world->addDevice ("", "Loose Port", "");
    CTRVMidi port (world->createService());
    ASSERT_TRUE (port.createClient ("MidiDevice"));

    EXPECT_EQ (port.getSourceName (0), "Zundra QX - MIDI Out");
    // The separator is there even without a device name, whereas an index with no endpoint gives
    // an empty string.
    EXPECT_EQ (port.getSourceName (1), " - Loose Port");
    EXPECT_EQ (port.getDestinationName (0), "Zundra QX - MIDI In");
    EXPECT_EQ (port.getDestinationName (1), "");
    EXPECT_EQ (port.getSourceName (-1), "");
}

TEST (PortLayerPorts, SendingShortAndSysExMessages)
{
    auto world = midi::VirtualMidiWorld::create();
    auto device = world->addDevice ("Zundra QX", "MIDI Out", "MIDI In");
    juce::StringArray heard;
    // Runs when the world delivers, so heard is read only after the flush below.
    device->onReceive = [&] (auto&, const std::vector<uint8_t>& bytes) { heard.add (hex (bytes)); };
    world->flush();

    CTRVMidi port (world->createService());
    ASSERT_TRUE (port.createClient ("MidiDevice"));
    RecordingListener listener;
    port.addListener (&listener);

    const uint8_t noteOn[] { 0x90, 0x40, 0x7F };
    EXPECT_FALSE (port.send (noteOn, 3)) << "no output open";

    const uint8_t sysEx[] { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    EXPECT_FALSE (port.send (sysEx, 6)) << "no output open";

    ASSERT_TRUE (port.openOutput (0));
    // A program change has one data byte, so 66 is left off and C2 05 goes out. The lone B0 is
    // filled up with zeros to B0 00 00.
    const uint8_t programChange[] { 0xC2, 0x05, 0x66 };
    const uint8_t statusOnly[] { 0xB0 };
    EXPECT_TRUE (port.send (noteOn, 3));
    EXPECT_TRUE (port.send (programChange, 3));
    EXPECT_TRUE (port.send (statusOnly, 1));
    EXPECT_TRUE (port.send (sysEx, 6));
    world->flush();

    EXPECT_EQ (heard.joinIntoString (" | "), "90407F | C205 | B00000 | F07E7F0601F7");
    // Short messages cause no "sent" line; the SysEx message does, with its 6 bytes.
    EXPECT_EQ (listener.take().joinIntoString (" | "), "sent 6");
}

TEST (PortLayerPorts, SysExSendCountsAsSentWhenCompletionIsLate)
{
    auto world = midi::VirtualMidiWorld::create();
    world->addDevice ("Zundra QX", "MIDI Out", "MIDI In");
    // The completion comes after 900 ms, later than send is willing to wait, which the bounds
    // below put between 480 and 850 ms. It returns true all the same.
    world->sysExSendDelayMilliseconds = 900;
    CTRVMidi port (world->createService());
    ASSERT_TRUE (port.createClient ("MidiDevice"));
    ASSERT_TRUE (port.openOutput (0));
    RecordingListener listener;
    port.addListener (&listener);
    world->flush();
    listener.take();

    const uint8_t sysEx[] { 0xF0, 0x01, 0xF7 };
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (port.send (sysEx, 3));
    const auto waited = juce::Time::getMillisecondCounter() - start;

    EXPECT_GE (waited, 480u);
    EXPECT_LT (waited, 850u);
    EXPECT_EQ (listener.take().size(), 0) << "not finished yet";

    world->flush();
    EXPECT_EQ (listener.take().joinIntoString (" | "), "sent 3") << "the late completion still reaches the listeners";
}

TEST (PortLayerPorts, SetupChangesReachListeners)
{
    auto world = midi::VirtualMidiWorld::create();
    CTRVMidi port (world->createService());
    ASSERT_TRUE (port.createClient ("MidiDevice"));
    RecordingListener first, second;
    port.addListener (&first);
    port.addListener (&second);
    port.removeListener (&second);
    port.removeListener (&second);

    auto device = world->addDevice ("New", "out", "in");
    world->flush();
    EXPECT_EQ (first.take().joinIntoString (","), "setup");
    EXPECT_EQ (second.take().size(), 0);

    port.removeAllListeners();
    world->removeDevice (device);
    world->flush();
    EXPECT_EQ (first.take().size(), 0);
}

TEST (PortLayerPorts, WithoutAServiceThereAreNoEndpoints)
{
    // Null is an accepted argument: opening fails, the counts are 0 and names are empty.
    CTRVMidi port (nullptr);
    EXPECT_FALSE (port.createClient ("MidiDevice"));
    EXPECT_EQ (port.getNumSources(), 0);
    EXPECT_EQ (port.getNumDestinations(), 0);
    EXPECT_FALSE (port.openInput (0));
    EXPECT_FALSE (port.openOutput (0));
    EXPECT_EQ (port.getSourceName (0), "");
}

// The sequencer binding, as far as it works without a kernel sequencer.
TEST (AlsaBinding, EventsRoundTripToTheSameBytes)
{
    // Pitch bend (E0) and song position (F2) carry one 14-bit value in two bytes, low half first,
    // so it has to be joined and split again.
    const std::vector<std::vector<uint8_t>> messages {
        { 0x90, 0x40, 0x7F }, { 0x81, 0x40, 0x7F }, { 0xB0, 0x1C, 0x55 }, { 0xC3, 0x05 }, { 0xD1, 0x22 },
        { 0xE0, 0x00, 0x40 }, { 0xF2, 0x10, 0x20 }, { 0xF3, 0x04 }, { 0xF8 }, { 0xFE }, { 0xFA },
    };

    // One encoder and one decoder serve all messages, so state left behind by one message would
    // show in the next.
    midi::AlsaEventEncoder encoder;
    midi::AlsaEventDecoder decoder;

    for (const auto& message : messages)
    {
        const auto events = encoder.encode (message.data(), message.size());
        ASSERT_EQ (events.size(), 1u) << hex (message);
        EXPECT_EQ (hex (decoder.decode (events[0])), hex (message));
    }
}

TEST (AlsaBinding, NoteOnBecomesANoteEvent)
{
    // The low four bits of 0x92 are the channel, counted from 0.
    const uint8_t noteOn[] { 0x92, 0x3C, 0x7F };
    midi::AlsaEventEncoder encoder;
    const auto events = encoder.encode (noteOn, 3);

    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ (events[0].data.note.channel, 2);
    EXPECT_EQ (events[0].data.note.note, 0x3C);
    EXPECT_EQ (events[0].data.note.velocity, 0x7F);
}

TEST (AlsaBinding, SysExGoesOutInChunksThatReassemble)
{
    for (const size_t size : { (size_t) 6, midi::AlsaEventEncoder::sysExChunkSize, midi::AlsaEventEncoder::sysExChunkSize + 1, (size_t) 1000 })
    {
        std::vector<uint8_t> message (size, 0x15);
        message.front() = 0xF0;
        message.back() = 0xF7;

        midi::AlsaEventEncoder encoder;
        midi::AlsaEventDecoder decoder;
        const auto events = encoder.encode (message.data(), message.size());
        // The division rounds up: a message of exactly one chunk gives one event, and one byte
        // more gives two.
        EXPECT_EQ (events.size(), (size + midi::AlsaEventEncoder::sysExChunkSize - 1) / midi::AlsaEventEncoder::sysExChunkSize);

        std::vector<uint8_t> joined;

        for (const auto& event : events)
        {
            EXPECT_EQ (event.type, SND_SEQ_EVENT_SYSEX);
            // The decoder returns the bytes of this one event, not the message so far, so the
            // parts are joined here.
            const auto bytes = decoder.decode (event);
            joined.insert (joined.end(), bytes.begin(), bytes.end());
        }

        EXPECT_EQ (joined, message) << size;
    }
}

TEST (AlsaBinding, AnnouncementsCarryNoBytes)
{
    snd_seq_event_t event;
    // The event is a plain C struct without initial values, so it is cleared before its type is
    // set.
    snd_seq_ev_clear (&event);
    event.type = SND_SEQ_EVENT_PORT_START;
    midi::AlsaEventDecoder decoder;
    EXPECT_TRUE (decoder.decode (event).empty());
}

TEST (AlsaBinding, WithoutASequencerOpeningFailsCleanly)
{
    // Where the sequencer device exists, opening may succeed, so the failures expected below
    // cannot be asked for.
    if (juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has a sequencer";

    EXPECT_FALSE (midi::AlsaMidiService::isAvailable());

    CTRVMidi port (std::make_unique<midi::AlsaMidiService>());
    EXPECT_FALSE (port.createClient ("MidiDevice"));
    EXPECT_FALSE (port.hasClient());
    EXPECT_EQ (port.getNumSources(), 0);
    EXPECT_FALSE (port.openInput (0));
    EXPECT_FALSE (port.openOutput (0));
}
