/*
 * Feeds runs of bytes to midi::MidiByteParser and checks which SysEx messages its sink hears as
 * completed or dropped. The sinks turn the callbacks into text lines or small records, which are
 * compared after parsing. The parser keeps an open message between parse calls, so a message may
 * span runs until F7, a status byte that is not real-time, finish, reset or the size limit ends
 * it.
 */
#include "midi/MidiByteParser.h"
#include "support/VirtualMidiSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using testing_support::hex;
using Runs = std::vector<std::vector<uint8_t>>;

namespace
{
/** Keeps what a reader of whole messages hears: completed and dropped SysEx messages. */
struct MessageRecorder : midi::MidiByteParser::Sink
{
    // Short messages and progress notices are ignored, so 90 40 7F after a cut-off message leaves
    // no line in the expected text.
    void shortMessage (const uint8_t*, uint32_t) override {}
    void sysExBytes (uint32_t, const uint8_t*) override {}
    void sysExCompleted (uint32_t, const uint8_t*, const uint8_t* data, uint32_t length) override { lines.add ("sysex " + hex (data, length)); }
    void sysExDropped (const uint8_t* data, uint32_t length) override { lines.add ("dropped " + hex (data, length)); }

    juce::StringArray lines;
};

// The recorder has to be the sink the parser was built with. Its lines are not cleared here, so
// the result covers all calls since the recorder was made.
juce::String parseAll (midi::MidiByteParser& parser, MessageRecorder& recorder, const Runs& runs, bool finish)
{
    for (const auto& run : runs)
        parser.parse (run.data(), (int) run.size());

    if (finish)
        parser.finish();

    return recorder.lines.joinIntoString (" | ");
}
} // namespace

TEST (MidiByteParser, DroppedMessagesCarryTheirBytesAndTheEndOfTheStreamDropsAnOpenOne)
{
    // In the split case the runs are F0 01, F8 02 and 03 B0 01 02: F8 is left out, B0 cuts the
    // message, and the sink hears F0 01 02 03 as dropped. In the last case the F7 after a note
    // belongs to no SysEx message, so it is neither completed nor dropped.
    const struct
    {
        const char* name;
        Runs runs;
        bool finish;
        const char* expected;
    } cases[] = {
        { "cut by the next message", { { 0xF0, 0x01, 0x02, 0xF0, 0x03, 0xF7 } }, false, "dropped F00102 | sysex F003F7" },
        { "cut by a status byte", { { 0xF0, 0x01, 0x90, 0x40, 0x7F } }, false, "dropped F001" },
        { "split across runs, real-time bytes left out", { { 0xF0, 0x01 }, { 0xF8, 0x02 }, { 0x03, 0xB0, 0x01, 0x02 } }, false, "dropped F0010203" },
        { "open at the end, no finish", { { 0xF0, 0x01, 0x02 } }, false, "" },
        { "open at the end, finished", { { 0xF0, 0x01 }, { 0x02 } }, true, "dropped F00102" },
        { "only the start byte, finished", { { 0xF0 } }, true, "dropped F0" },
        { "ended, then finished", { { 0xF0, 0x01, 0xF7 } }, true, "sysex F001F7" },
        { "no SysEx at all, finished", { { 0x90, 0x40, 0x7F, 0xF7 } }, true, "" },
    };

    for (const auto& c : cases)
    {
        MessageRecorder recorder;
        midi::MidiByteParser parser (recorder);
        EXPECT_EQ (parseAll (parser, recorder, c.runs, c.finish), c.expected) << c.name;
        // A message may stay open only where finish was not called.
        EXPECT_FALSE (c.finish && parser.isInSysEx()) << c.name;
    }
}

TEST (MidiByteParser, FinishAfterResetOrTwiceDropsNothingMore)
{
    MessageRecorder recorder;
    midi::MidiByteParser parser (recorder);

    EXPECT_EQ (parseAll (parser, recorder, { { 0xF0, 0x01 } }, false), "");
    parser.reset();
    parser.finish();
    EXPECT_EQ (recorder.lines.joinIntoString (" | "), "") << "a reset forgets without telling";

    // The reset parser takes a new message as usual, and the second finish below finds nothing
    // open to drop.
    EXPECT_EQ (parseAll (parser, recorder, { { 0xF0, 0x02 } }, true), "dropped F002");
    parser.finish();
    EXPECT_EQ (recorder.lines.joinIntoString (" | "), "dropped F002");
}

TEST (MidiByteParser, TheSizeLimitAbandonsWithTheBytesSoFarUnlessLifted)
{
    // F0, the body and F7 make the limit plus 12 bytes, so the default limit is passed inside the
    // second run, and the parser still has the rest of the body and the F7 to discard.
    const std::vector<uint8_t> body (midi::MidiByteParser::maximumSysExSize + 10, 0x11);
    const Runs runs { { 0xF0 }, body, { 0xF7 } };

    const struct
    {
        const char* name;
        size_t limit;
        bool completed;
        size_t length; // of the one message heard, end byte included when completed
    } cases[] = {
        { "default: abandoned at the limit", midi::MidiByteParser::maximumSysExSize, false, midi::MidiByteParser::maximumSysExSize },
        { "a smaller limit", 100, false, 100 },
        { "lifted: whole", std::numeric_limits<size_t>::max(), true, body.size() + 2 },
    };

    for (const auto& c : cases)
    {
        /** Checks each message's bytes while they are there: F0, the body's bytes, F7 if ended. */
        struct Lengths : midi::MidiByteParser::Sink
        {
            void shortMessage (const uint8_t*, uint32_t) override {}
            void sysExBytes (uint32_t, const uint8_t*) override {}
            void sysExCompleted (uint32_t, const uint8_t*, const uint8_t* data, uint32_t length) override { hear (true, data, length); }
            void sysExDropped (const uint8_t* data, uint32_t length) override { hear (false, data, length); }

            void hear (bool completed, const uint8_t* data, uint32_t length)
            {
                // A completed message ends in F7, which is left out of the body check; a dropped
                // one of length 100 is F0 and 99 body bytes.
                const auto bodyEnd = data + length - (completed ? 1 : 0);
                const bool framed = data[0] == 0xF0 && (! completed || data[length - 1] == 0xF7);
                const bool body = std::all_of (data + 1, bodyEnd, [] (uint8_t b) { return b == 0x11; });
                heard.push_back ({ completed, length, framed && body });
            }

            struct Message
            {
                bool completed;
                uint32_t length;
                bool bytesRight;
            };
            std::vector<Message> heard;
        } sink;

        midi::MidiByteParser parser (sink, c.limit);

        for (const auto& run : runs)
            parser.parse (run.data(), (int) run.size());

        // With a limit in force the message was given up long before this, and finish must not
        // report it a second time.
        parser.finish();

        ASSERT_EQ (sink.heard.size(), 1u) << c.name << ": the rest of an abandoned message belongs to nothing";
        EXPECT_EQ (sink.heard[0].completed, c.completed) << c.name;
        EXPECT_EQ (sink.heard[0].length, c.length) << c.name;
        EXPECT_TRUE (sink.heard[0].bytesRight) << c.name;
    }
}
