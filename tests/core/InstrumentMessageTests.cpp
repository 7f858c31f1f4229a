/*
 * Checks the byte layout of the MIDI messages built for the instrument and the way incoming ones
 * are sorted. The packing tests come first because the dump messages carry their payload in that
 * seven-bit form. The builder tests compare finished messages with literal hex text, and the
 * classifier test feeds built, trimmed, padded and hand-written messages to analyzeMessage, then
 * checks the type, number and unpacked data it reports. The tests share no state: ramp() supplies
 * payload bytes and classify() fixes the family code.
 */
#include "midi/InstrumentMessages.h"
#include "support/VirtualMidiSupport.h"

#include <gtest/gtest.h>

using namespace x47263_midi;
using testing_support::hex;

namespace
{
// The step of 37 is odd, so the values modulo 256 do not repeat within 256 bytes and a swapped or
// dropped byte shows in a comparison. ramp (5) gives 0, 37, 74, 111, 148; the fifth value already
// has the top bit set, which packing must carry separately.
Bytes ramp (size_t size, int start = 0)
{
    Bytes bytes (size);

    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t) ((start + (int) i * 37) & 0xFF);

    return bytes;
}

AnalyzedInformation classify (const Bytes& message)
{
    return analyzeMessage (message.data(), message.size(), zundraFamilyCode);
}
} // namespace

TEST (SevenBitPacking, RoundTripsEverySize)
{
    // Sizes 0 to 100 cover empty input, full groups of seven and every possible remainder. Using
    // the size as the start value also moves the top bits to different positions from one round to
    // the next.
    for (size_t size = 0; size <= 100; ++size)
    {
        const auto source = ramp (size, (int) size);
        const auto packed = packSevenBit (source.data(), source.size());

        EXPECT_EQ (packed.size(), packedSize (size));
        EXPECT_TRUE (std::all_of (packed.begin(), packed.end(), [] (uint8_t b) { return b < 0x80; })) << size;
        EXPECT_EQ (unpackSevenBit (packed.data(), packed.size(), size), source) << size;
    }

    // A group is one leading byte plus up to seven data bytes. 80 bytes make 11 full groups (88
    // bytes) and a rest of 3 that packs to 4, giving 92; 48 bytes make 6 full groups (48 bytes)
    // and a rest of 6 that packs to 7, giving 55.
    EXPECT_EQ (packedSize (80), 92u);
    EXPECT_EQ (packedSize (48), 55u);
}

TEST (SevenBitPacking, AllTopBitsBlock)
{
    const Bytes source (80, 0xFF);
    const auto packed = packSevenBit (source.data(), source.size());
    ASSERT_EQ (packed.size(), 92u);

    // The full groups' leading bytes sit at 0, 8, 16 and so on up to 80, with seven bits set in
    // each. The short group starts at 88 and sets only bits 0 to 2.
    for (size_t group = 0; group < 11; ++group)
        EXPECT_EQ (packed[group * 8], 0x7F) << group;

    EXPECT_EQ (packed[88], 0x07) << "the last group holds three bytes";
    EXPECT_EQ (unpackSevenBit (packed.data(), packed.size(), 80), source);
}

TEST (SevenBitPacking, LeadingByteCarriesTopBitsInOrder)
{
    // Bit 0 of the leading byte belongs to the first byte of its group. Bytes 0, 2 and 6 have
    // their top bit set here, so it is 1 + 4 + 64 = 0x45. The eighth byte, 0xFF, opens a second
    // group: 01, then 7F.
    const Bytes source { 0x80, 0x01, 0x82, 0x03, 0x04, 0x05, 0x86, 0xFF };
    EXPECT_EQ (hex (packSevenBit (source.data(), source.size())), "4500010203040506" "017F");
}

TEST (InstrumentMessageBuilders, ExactBytes)
{
    auto program = ramp (80);
    const Bytes global (48, 0x81);

    EXPECT_EQ (hex (makeIdentityRequest()), "F07E7F0601F7");
    // Data bytes inside a system exclusive message must stay below 0x80, so 0x85 goes out as its
    // low seven bits, 05.
    EXPECT_EQ (hex (makeDeviceSearchRequest (0x85)), "F07D500005F7");
    EXPECT_EQ (hex (makeProgramDumpRequest (3, 13)), "F07D330002451C0D00F7");
    // The program number is split into seven-bit halves, low half first: 200 = 1 * 128 + 72
    // becomes 48 01. The first argument lands in the low half of the third byte, so 0 gives 30
    // here and 15 gives 3F below.
    EXPECT_EQ (hex (makeProgramDumpRequest (0, 200)), "F07D300002451C4801F7");
    EXPECT_EQ (hex (makeGlobalDumpRequest (15)), "F07D3F0002450EF7");

    const auto dump = makeProgramDump (2, 7, program.data());
    // 9 header bytes, 92 packed bytes and the closing F7. The current program dump carries no
    // number, so it is 7 + 92 + 1 = 100, and the global dump is 7 + 55 + 1 = 63.
    ASSERT_EQ (dump.size(), 102u);
    EXPECT_EQ (hex (Bytes (dump.begin(), dump.begin() + 9)), "F07D320002454C0700");
    EXPECT_EQ (dump.back(), 0xF7);
    EXPECT_EQ (unpackSevenBit (dump.data() + 9, 92, 80), program);

    const auto current = makeCurrentProgramDump (0, program.data());
    ASSERT_EQ (current.size(), 100u);
    EXPECT_EQ (hex (Bytes (current.begin(), current.begin() + 7)), "F07D3000024540");
    EXPECT_EQ (unpackSevenBit (current.data() + 7, 92, 80), program);

    const auto globalDump = makeGlobalDump (1, global.data());
    ASSERT_EQ (globalDump.size(), 63u);
    EXPECT_EQ (hex (Bytes (globalDump.begin(), globalDump.begin() + 7)), "F07D3100024551");
    EXPECT_EQ (globalDump.back(), 0xF7);

    EXPECT_EQ (hex (makeNoteMessage (true, 60).data(), 3), "903C7F");
    EXPECT_EQ (hex (makeNoteMessage (false, 60).data(), 3), "803C7F");
    EXPECT_EQ (hex (makeControlChange (28, 0x40).data(), 3), "B01C40");
    EXPECT_EQ (jigControllerNumbers().front(), 28);
    EXPECT_EQ (jigControllerNumbers().back(), 74);
}

TEST (InstrumentMessageClassifier, Table)
{
    using T = AnalyzedInformation;
    const auto program = ramp (80);
    const Bytes global (48, 0x42);

    auto dump = makeProgramDump (0, 9, program.data());
    auto shortDump = dump;
    // Removes the last payload byte and keeps F7 at the end, so the length is the only thing
    // wrong. The long variant also inserts before F7.
    shortDump.erase (shortDump.end() - 2);
    auto longDump = dump;
    longDump.insert (longDump.end() - 1, 0x00);
    auto current = makeCurrentProgramDump (0, program.data());
    auto shortCurrent = Bytes (current.begin(), current.begin() + 99);
    auto globalDump = makeGlobalDump (0, global.data());
    auto shortGlobal = Bytes (globalDump.begin(), globalDump.begin() + 62);

    const Bytes identity { 0xF0, 0x7E, 0x05, 0x06, 0x02, 0x7D, 0x45, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7 };
    auto identity14 = Bytes (identity.begin(), identity.end() - 1);
    auto identity16 = identity;
    identity16.insert (identity16.end() - 1, 0x00);

    struct Case
    {
        const char* name;
        Bytes message;
        int32_t type;
        int32_t value;
        size_t dataSize;
    };

    // The data size counts unpacked bytes, 80 and not 92, except that an identity reply hands back
    // its whole 15 bytes. The number 300 travels as 44 and 2 and must come back as 2 * 128 + 44. A
    // dump that is too short is broken, whereas a message of no known kind is unrecognised.
    const Case cases[] {
        { "data load completed", { 0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x23, 0xF7 }, T::dataLoadCompleted, 0, 0 },
        { "data load error", { 0xF0, 0x7D, 0x3A, 0x00, 0x02, 0x45, 0x24, 0xF7 }, T::dataLoadError, 0, 0 },
        { "byte 3 is not read", { 0xF0, 0x7D, 0x30, 0x55, 0x02, 0x45, 0x23, 0xF7 }, T::dataLoadCompleted, 0, 0 },
        { "function 26", { 0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x26, 0xF7 }, T::statusReply26, 0, 0 },
        { "global dump request", makeGlobalDumpRequest (4), T::globalDumpRequest, 0, 0 },
        { "current program dump request", { 0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x10, 0xF7 }, T::currentProgramDumpRequest, 0, 0 },
        { "program dump request", makeProgramDumpRequest (0, 300), T::programDumpRequest, 300, 0 },
        { "program dump", dump, T::programDump, 9, 80 },
        { "program dump of 103 bytes", longDump, T::programDump, 9, 80 },
        { "program dump of 101 bytes", shortDump, T::broken, 0, 0 },
        { "current program dump", current, T::currentProgramDump, 0, 80 },
        { "current program dump of 99 bytes", shortCurrent, T::broken, 0, 0 },
        { "global dump", globalDump, T::globalDump, 0, 48 },
        { "global dump of 62 bytes", shortGlobal, T::broken, 0, 0 },
        { "unknown function", { 0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x11, 0xF7 }, T::unrecognised, 0, 0 },
        { "foreign family code", makeProgramDump (0, 9, program.data(), 0x0246), T::unrecognised, 0, 0 },
        { "byte 2 outside 30 to 3F", { 0xF0, 0x7D, 0x40, 0x00, 0x02, 0x45, 0x23, 0xF7 }, T::unrecognised, 0, 0 },
        { "maker message of 7 bytes", { 0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0xF7 }, T::unrecognised, 0, 0 },
        { "identity reply", identity, T::identityReply, 0, 15 },
        { "identity reply of 14 bytes", identity14, T::unrecognised, 0, 0 },
        { "identity reply of 16 bytes", identity16, T::unrecognised, 0, 0 },
        { "identity request", makeIdentityRequest(), T::unrecognised, 0, 0 },
        { "other maker", { 0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7 }, T::unrecognised, 0, 0 },
        { "device search reply", { 0xF0, 0x7D, 0x50, 0x01, 0x00, 0x00, 0x45, 0x02, 0x03, 0x00, 0, 0, 0, 0, 0xF7 }, T::unrecognised, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto info = classify (c.message);
        EXPECT_EQ (info.type, c.type) << c.name;
        EXPECT_EQ (info.value, c.value) << c.name;
        EXPECT_EQ (info.data.getSize(), c.dataSize) << c.name;
    }

    // Kept in a variable because both ends of the range below must point into the same block; two
    // classify() calls would give two blocks.
    const auto unpacked = classify (dump).data;
    EXPECT_EQ (Bytes (static_cast<const uint8_t*> (unpacked.getData()), static_cast<const uint8_t*> (unpacked.getData()) + 80), program);
    EXPECT_EQ (hex (static_cast<const uint8_t*> (classify (globalDump).data.getData()), 48), hex (global));
}
