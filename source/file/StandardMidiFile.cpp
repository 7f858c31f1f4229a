#include "file/StandardMidiFile.h"
#include "foundation/CTRVResource.h"

namespace file
{
namespace
{
using Result = StandardMidiFileReader::Result;

constexpr size_t chunkHeaderSize = 8;
constexpr size_t minimumHeaderLength = 6;
// The format allows four bytes: 28 bits, 0x0FFFFFFF at most.
constexpr int maximumQuantityBytes = 4;

uint32_t bigEndian32 (const uint8_t* p) noexcept { return uint32_t (p[0]) << 24 | uint32_t (p[1]) << 16 | uint32_t (p[2]) << 8 | p[3]; }
uint16_t bigEndian16 (const uint8_t* p) noexcept { return (uint16_t) (p[0] << 8 | p[1]); }

/** A cursor over one track's bytes that never reads past them. */
struct TrackBytes
{
    const uint8_t* data;
    size_t size;
    size_t position = 0;

    size_t remaining() const noexcept { return size - position; }

    Result readQuantity (uint32_t& value) noexcept
    {
        value = 0;

        for (int i = 0; i < maximumQuantityBytes; ++i)
        {
            if (position >= size)
                return Result::cutShort;

            const auto byte = data[position++];
            value = (value << 7) | (byte & 0x7F);

            if ((byte & 0x80) == 0)
                return Result::ok;
        }

        return Result::endlessQuantity;
    }

    /** A quantity that is the length of what follows it in the track. */
    Result readLength (uint32_t& length) noexcept
    {
        if (const auto result = readQuantity (length); result != Result::ok)
            return result;

        return length <= remaining() ? Result::ok : Result::lengthPastEnd;
    }
};

// Data bytes after a status that is not SysEx or meta; -1 for a status no file may hold.
int dataBytesAfter (uint8_t status) noexcept
{
    switch (status & 0xF0)
    {
        case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return 2;
        case 0xC0: case 0xD0: return 1;
        default: break;
    }

    switch (status)
    {
        case 0xF1: case 0xF3: return 1;
        case 0xF2: return 2;
        case 0xF4: case 0xF5: return -1;
        default: return 0; // tune request and real-time bytes: nothing follows
    }
}

Result parseTrack (TrackBytes track, int index, StandardMidiFileReader::Handler& handler)
{
    handler.trackStarted (index);
    uint8_t runningStatus = 0;

    while (track.remaining() > 0)
    {
        uint32_t delta = 0;

        if (const auto result = track.readQuantity (delta); result != Result::ok)
            return result;

        if (track.remaining() == 0)
            return Result::cutShort;

        auto status = track.data[track.position];

        if (status < 0x80)
        {
            if (runningStatus == 0)
                return Result::undefinedEvent;

            status = runningStatus;
        }
        else
        {
            ++track.position;
        }

        if (status == 0xFF)
        {
            if (track.remaining() == 0)
                return Result::cutShort;

            const auto type = track.data[track.position++];
            uint32_t length = 0;

            if (const auto result = track.readLength (length); result != Result::ok)
                return result;

            track.position += length;

            if (type == 0x2F)
                break; // end of track: anything after it is not part of the track
        }
        else if (status == 0xF0 || status == 0xF7)
        {
            uint32_t length = 0;

            if (const auto result = track.readLength (length); result != Result::ok)
                return result;

            handler.sysExEvent (index, status, track.data + track.position, length);
            track.position += length;
        }
        else
        {
            const auto needed = dataBytesAfter (status);

            if (needed < 0)
                return Result::undefinedEvent;

            if (track.remaining() < (size_t) needed)
                return Result::cutShort;

            if (status < 0xF0)
                runningStatus = status;

            track.position += (size_t) needed;
        }
    }

    handler.trackEnded (index);
    return Result::ok;
}
} // namespace

bool StandardMidiFileReader::looksLikeMidiFile (const void* data, size_t size)
{
    return size >= 4 && std::memcmp (data, "MThd", 4) == 0;
}

StandardMidiFileReader::Result StandardMidiFileReader::parse (const uint8_t* data, size_t size, Handler& handler)
{
    if (! looksLikeMidiFile (data, size))
        return Result::notAMidiFile;

    if (size < chunkHeaderSize)
        return Result::cutShort;

    const auto headerLength = bigEndian32 (data + 4);

    if (headerLength < minimumHeaderLength)
        return Result::notAMidiFile;

    if (headerLength > size - chunkHeaderSize)
        return Result::cutShort;

    const auto format = bigEndian16 (data + 8);
    const auto declaredTracks = bigEndian16 (data + 10);

    if (format > 2)
        return Result::unsupportedFormat;

    // Chunks of other kinds are skipped; tracks beyond the declared count are not read. A
    // count larger than the tracks there ends the loop at the end of the file.
    size_t position = chunkHeaderSize + headerLength;
    int tracks = 0;

    while (tracks < declaredTracks)
    {
        if (position == size)
            return Result::missingTracks;

        if (size - position < chunkHeaderSize)
            return Result::cutShort;

        const auto* chunk = data + position;
        const auto length = bigEndian32 (chunk + 4);
        position += chunkHeaderSize;

        if (length > size - position)
            return Result::cutShort;

        if (std::memcmp (chunk, "MTrk", 4) == 0)
        {
            if (const auto result = parseTrack ({ data + position, length }, tracks, handler); result != Result::ok)
                return result;

            ++tracks;
        }

        position += length;
    }

    return Result::ok;
}

juce::String StandardMidiFileReader::getMessageKey (Result result)
{
    switch (result)
    {
        case Result::ok: return textKey ("ReadErrorNoError");
        case Result::notAMidiFile: return textKey ("MidiFileErrorNotAMidiFile");
        case Result::unsupportedFormat: return textKey ("MidiFileErrorUnsupportedFormat");
        case Result::cutShort: return textKey ("MidiFileErrorCutShort");
        case Result::lengthPastEnd: return textKey ("MidiFileErrorLengthPastEnd");
        case Result::endlessQuantity: return textKey ("MidiFileErrorEndlessQuantity");
        case Result::missingTracks: return textKey ("MidiFileErrorMissingTracks");
        case Result::undefinedEvent: return textKey ("MidiFileErrorUndefinedEvent");
    }

    return textKey ("ReadErrorReadData");
}

//==============================================================================
namespace
{
void appendQuantity (juce::MemoryOutputStream& out, uint32_t value)
{
    uint8_t bytes[maximumQuantityBytes];
    int count = 0;

    do
    {
        bytes[count++] = (uint8_t) (value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < maximumQuantityBytes);

    while (count > 1)
        out.writeByte ((char) (bytes[--count] | 0x80));

    out.writeByte ((char) bytes[0]);
}

void appendBigEndian32 (juce::MemoryOutputStream& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.writeByte ((char) ((value >> shift) & 0xFF));
}
} // namespace

int StandardMidiFileWriter::wireTimeMs (size_t numBytes)
{
    // 10 bits a byte at 31250 bits a second: 0.32 ms a byte.
    return (int) ((numBytes * 32 + 99) / 100);
}

juce::MemoryBlock StandardMidiFileWriter::write (const std::vector<std::vector<uint8_t>>& sysExMessages)
{
    juce::MemoryBlock track;

    {
        juce::MemoryOutputStream out (track, false);

        // Tempo, so that one tick is one millisecond whatever a player assumes.
        out.writeByte (0);
        out.write ("\xFF\x51\x03", 3);
        out.writeByte ((char) ((microsecondsPerQuarterNote >> 16) & 0xFF));
        out.writeByte ((char) ((microsecondsPerQuarterNote >> 8) & 0xFF));
        out.writeByte ((char) (microsecondsPerQuarterNote & 0xFF));

        uint32_t delta = 0;

        for (const auto& message : sysExMessages)
        {
            if (message.empty() || message.front() != 0xF0)
                continue;

            appendQuantity (out, delta);
            out.writeByte ((char) 0xF0);
            appendQuantity (out, (uint32_t) message.size() - 1);
            out.write (message.data() + 1, message.size() - 1);
            delta = (uint32_t) (wireTimeMs (message.size()) + pauseAfterMessageMs);
        }

        // The track lasts until the last message has been stored.
        appendQuantity (out, delta);
        out.write ("\xFF\x2F\x00", 3);
    }

    juce::MemoryBlock file;
    juce::MemoryOutputStream out (file, false);
    out.write ("MThd", 4);
    appendBigEndian32 (out, 6);
    out.write ("\x00\x00\x00\x01", 4); // format 0, one track
    out.writeByte ((char) (ticksPerQuarterNote >> 8));
    out.writeByte ((char) (ticksPerQuarterNote & 0xFF));
    out.write ("MTrk", 4);
    appendBigEndian32 (out, (uint32_t) track.getSize());
    out << track;
    out.flush();
    return file;
}

std::vector<std::vector<uint8_t>> StandardMidiFileWriter::splitSysEx (const void* data, size_t size)
{
    std::vector<std::vector<uint8_t>> messages;
    const auto* bytes = static_cast<const uint8_t*> (data);

    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != 0xF0)
            continue;

        auto end = i + 1;

        while (end < size && bytes[end] < 0x80)
            ++end;

        if (end < size && bytes[end] == 0xF7)
            messages.emplace_back (bytes + i, bytes + end + 1);

        i = end - 1;
    }

    return messages;
}
} // namespace file
