/*
 * Reads and writes containers made of a top header followed by sections, each with a header of the
 * same layout and its payload. The writer reserves room for the top header, appends sections while
 * counting them, and fills the header in when finish is called, so finish must come after the last
 * addSection. The reader walks the sections in stored order and copies each payload out.
 */
#include "data/SerializedData.h"

namespace data
{
bool SerializedDataHeaderReader::readHeader()
{
    const auto start = stream.getPosition();

    char tagBytes[8] = {};

    // A tag cut short by the end of the stream still passes, its missing bytes staying zero.
    if (stream.read (tagBytes, 8) <= 0)
        return false;

    // A tag of eight characters fills the field with no terminator, hence the bounded length.
    tag = juce::String::fromUTF8 (tagBytes, (int) strnlen (tagBytes, 8));

    // Fields past the end of the stream read as zero; the payload check then decides.
    headerLength = (uint16_t) stream.readShort();
    payloadLength = stream.readInt();

    for (auto& value : reserved)
        value = (uint16_t) stream.readShort();

    itemCount = stream.readInt();
    reserved2 = stream.readInt();

    // Counted from the header's start, so padding after the last field is skipped.
    stream.setPosition (start + headerLength);
    return true;
}

void SerializedDataHeaderWriter::writeHeader()
{
    const auto start = stream.getPosition();

    char tagBytes[8] = {};
    const auto utf8 = tag.toRawUTF8();
    // Longer tags are cut to 8 bytes, shorter ones padded with zeros.
    std::memcpy (tagBytes, utf8, std::min<size_t> (8, strlen (utf8)));
    stream.write (tagBytes, 8);

    stream.writeShort ((short) serializedHeaderSize);
    stream.writeInt (payloadLength);
    stream.writeShort (0);
    stream.writeShort (0);
    stream.writeShort (0);
    stream.writeInt (itemCount);
    stream.writeInt (0);

    // The fields take 8 + 2 + 4 + 6 + 4 + 4 = 28 bytes, so four filler bytes complete the 32.
    while (stream.getPosition() < start + serializedHeaderSize)
        stream.writeByte ((char) 0xff);
}

SerializedSectionDataReader::SerializedSectionDataReader (const SerializedData& source)
    : stream (source.getBlock(), false)
{
}

bool SerializedSectionDataReader::parse()
{
    const auto blockSize = stream.getTotalLength();
    const auto clampToBlock = [blockSize] (int64_t position) { return juce::jlimit<int64_t> (0, blockSize, position); };

    const auto containerStart = stream.getPosition();
    SerializedDataHeaderReader top (stream);

    if (! top.readHeader())
        return false;

    tag = top.tag;
    // Lets parse start afresh instead of adding to an earlier result.
    sections.clear();

    for (int i = 0; i < top.itemCount; ++i)
    {
        const auto sectionStart = stream.getPosition();
        SerializedDataHeaderReader header (stream);

        if (! header.readHeader())
            return false;

        // Must precede setSize: a corrupt length could otherwise request a huge or negative
        // allocation.
        if (header.payloadLength < 0 || header.payloadLength > stream.getNumBytesRemaining())
            return false;

        SerializedSection section;
        section.tag = header.tag;
        std::copy (std::begin (header.reserved), std::end (header.reserved), section.reserved);

        if (header.payloadLength > 0)
        {
            section.payload.setSize ((size_t) header.payloadLength);
            stream.read (section.payload.getData(), header.payloadLength);
        }

        sections.push_back (std::move (section));
        stream.setPosition (clampToBlock (sectionStart + serializedHeaderSize + header.payloadLength));
    }

    stream.setPosition (clampToBlock (containerStart + serializedHeaderSize + top.payloadLength));
    return true;
}

SerializedSectionDataWriter::SerializedSectionDataWriter (SerializedData& target)
    : stream (target.getBlock(), true)
{
    // The target may already hold bytes, since the stream appends, so the header's place is not
    // necessarily 0.
    topHeaderPosition = stream.getPosition();
    stream.writeRepeatedByte ((juce::uint8) 0xff, serializedHeaderSize);
}

void SerializedSectionDataWriter::addSection (const juce::String& sectionTag, const juce::MemoryBlock& payload)
{
    addSection (sectionTag, payload.getData(), payload.getSize());
}

void SerializedSectionDataWriter::addSection (const juce::String& sectionTag, const void* payload, size_t numBytes)
{
    SerializedDataHeaderWriter header (stream);
    header.tag = sectionTag;
    header.payloadLength = (int32_t) numBytes;
    header.itemCount = 1;
    header.writeHeader();

    stream.write (payload, numBytes);

    ++sectionCount;
    // Section headers count too: an 80-byte payload adds 112. The top header's own 32 bytes are
    // left out.
    totalLength += serializedHeaderSize + (int64_t) numBytes;
}

void SerializedSectionDataWriter::finish (const juce::String& topTag)
{
    const auto end = stream.getPosition();
    stream.setPosition (topHeaderPosition);

    SerializedDataHeaderWriter header (stream);
    header.tag = topTag;
    header.payloadLength = (int32_t) totalLength;
    header.itemCount = sectionCount;
    header.writeHeader();

    // Back to the end after overwriting the placeholder; the flush then trims the target block to
    // the size written.
    stream.setPosition (end);
    stream.flush();
}
} // namespace data
