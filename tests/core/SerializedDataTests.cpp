/*
 * Pins the byte layout of serialized containers and the conditions under which parsing one
 * succeeds. Containers are built in memory through the section writer and then either compared
 * byte by byte or handed to the section reader. The damage tests begin with a well-formed
 * container and alter single header bytes or its length, so each refusal can be traced to one
 * change. Together they show that the item count, not the top header's total, decides how many
 * sections are read.
 */
#include "data/LibraryData.h"
#include "data/SerializedData.h"

#include <gtest/gtest.h>

using data::SerializedData;
using data::SerializedSectionDataReader;
using data::SerializedSectionDataWriter;

namespace
{
// Builds the value byte by byte, so neither the host's byte order nor alignment matters: offset
// 42, used below, is not a multiple of four. Each byte is widened to unsigned before its shift, as
// 0xFF shifted by 24 would not fit a signed int.
juce::uint32 readLE32 (const juce::MemoryBlock& block, size_t offset)
{
    auto* p = static_cast<const juce::uint8*> (block.getData()) + offset;
    return juce::uint32 (p[0]) | juce::uint32 (p[1]) << 8 | juce::uint32 (p[2]) << 16 | juce::uint32 (p[3]) << 24;
}

// The writer works on result by reference. finish comes after the last addSection because the top
// header carries the total size and the count of the sections.
SerializedData containerWith (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& sections, const juce::String& topTag)
{
    SerializedData result;
    SerializedSectionDataWriter writer (result);

    for (const auto& [tag, payload] : sections)
        writer.addSection (tag, payload);

    writer.finish (topTag);
    return result;
}

juce::MemoryBlock filled (size_t size, juce::uint8 value)
{
    juce::MemoryBlock block (size);
    block.fillWith (value);
    return block;
}
} // namespace

TEST (SerializedData, HeadersAreLittleEndianWithTotalsAndPadding)
{
    const auto container = containerWith ({ { "first", filled (5, 0xAA) }, { "exactly8", filled (3, 0xBB) } }, "top");
    const auto& bytes = container.getBlock();
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());

    // Two sections give 32 + (32 + 5) + (32 + 3) = 104 bytes: payloads follow their headers
    // directly, with no alignment between sections. The second header therefore starts at 69.
    ASSERT_EQ (bytes.getSize(), 32u + 32 + 5 + 32 + 3);

    // Top header: tag, header length 32, total of sections (37 + 35), three reserved, item count, reserved, 0xFF padding.
    const juce::uint8 expectedTop[32] = { 't', 'o', 'p', 0, 0, 0, 0, 0, 32, 0, 72, 0, 0, 0, 0, 0,
                                          0,   0,   0,   0, 2, 0, 0, 0, 0, 0, 0,   0, 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ (0, std::memcmp (b, expectedTop, 32));

    // First section: its own payload length and an item count of 1, then the payload.
    EXPECT_EQ (0, std::memcmp (b + 32, "first\0\0\0", 8));
    EXPECT_EQ (readLE32 (bytes, 32 + 10), 5u);
    EXPECT_EQ (readLE32 (bytes, 32 + 20), 1u);
    EXPECT_EQ (readLE32 (bytes, 32 + 28), 0xFFFFFFFFu);
    EXPECT_EQ (b[64], 0xAA);

    // A tag of exactly eight characters has no terminator.
    EXPECT_EQ (0, std::memcmp (b + 69, "exactly8", 8));
}

TEST (SerializedData, ParseReturnsTagAndSectionsInOrder)
{
    // The repeated tag "a" and the empty payload of "b" show that sections are neither merged by
    // tag nor dropped when empty.
    const auto container = containerWith ({ { "a", filled (3, 1) }, { "b", {} }, { "a", filled (2, 2) } }, "zdrTop");
    SerializedSectionDataReader reader (container);

    ASSERT_TRUE (reader.parse());
    EXPECT_EQ (reader.getTag(), "zdrTop");
    // Asserted rather than expected, so the test stops before indexing sections that are not
    // there.
    ASSERT_EQ (reader.getSections().size(), 3u);
    EXPECT_EQ (reader.getSections()[0].payload, filled (3, 1));
    EXPECT_EQ (reader.getSections()[1].tag, "b");
    EXPECT_EQ (reader.getSections()[1].payload.getSize(), 0u);
    EXPECT_EQ (reader.getSections()[2].payload, filled (2, 2));
}

TEST (SerializedData, DamagedContainersAreRefused)
{
    const auto good = containerWith ({ { "a", filled (40, 7) } }, "top");
    const auto& bytes = good.getBlock();

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool parses;
    };

    // The length field of the first section covers bytes 42 to 45, lowest first. Setting the last
    // to 0x80 turns 40 into 0x80000028, which is negative as a signed 32-bit number.
    auto negativeLength = bytes;
    static_cast<juce::uint8*> (negativeLength.getData())[32 + 13] = 0x80; // payload length < 0

    // Byte 20 is the low byte of the top header's item count. With 2, the reader needs another
    // section header where the 104-byte block has already ended.
    auto moreItemsThanThere = bytes;
    static_cast<juce::uint8*> (moreItemsThanThere.getData())[20] = 2;

    auto noItems = bytes;
    static_cast<juce::uint8*> (noItems.getData())[20] = 0;

    // The cut block keeps a payload length of 40 but holds only 39 of those bytes. With a count of
    // 0, the section bytes that follow the top header are no error.
    const Case cases[] = {
        { "empty block", {}, false },
        { "cut in the middle of the payload", juce::MemoryBlock (bytes.getData(), bytes.getSize() - 1), false },
        { "only the top header", juce::MemoryBlock (bytes.getData(), 32), false },
        { "negative payload length", negativeLength, false },
        { "item count beyond the sections", moreItemsThanThere, false },
        { "item count 0 reads no section", noItems, true },
        { "complete", bytes, true },
    };

    for (const auto& c : cases)
    {
        const SerializedData data (c.bytes);
        SerializedSectionDataReader reader (data);
        EXPECT_EQ (reader.parse(), c.parses) << c.what;
    }
}

TEST (SerializedData, TopPayloadLengthIsNotCheckedOnlyItemCountDecides)
{
    auto container = containerWith ({ { "a", filled (4, 1) }, { "b", filled (4, 2) } }, "top");
    auto* b = static_cast<juce::uint8*> (container.getBlock().getData());
    // The true total is 2 * (32 + 4) = 72, so section "a" alone already exceeds the claimed 1 byte
    // and is still read in full.
    b[10] = 1; // top total claims 1 byte
    b[20] = 1; // and only one item

    SerializedSectionDataReader reader (container);
    ASSERT_TRUE (reader.parse());
    ASSERT_EQ (reader.getSections().size(), 1u);
    EXPECT_EQ (reader.getSections()[0].tag, "a");
}
