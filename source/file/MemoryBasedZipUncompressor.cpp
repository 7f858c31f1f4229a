/*
 * Parses a zip archive from the end backwards and inflates chosen entries into a map keyed by
 * name. Both constructors set up one seekable input stream and then call readCentralDirectory,
 * which uses findEndRecord to locate the directory and fills the entry list. uncompressEntries
 * then wraps that shared input in a short-lived ZipInputStream per entry and passes it to
 * RawInflater or readBounded, both of which stop once an allowed size is passed. An archive that
 * fails to open or parse ends with an empty or shortened entry list instead of an error, so
 * callers check the number of entries.
 */
#include "file/MemoryBasedZipUncompressor.h"
#include <zlib.h>

namespace
{
constexpr juce::uint32 localHeaderSignature = 0x04034B50;
constexpr juce::uint32 endRecordSignature = 0x06054B50;
constexpr int endRecordSize = 22;
constexpr int centralHeaderSize = 46;
constexpr int localHeaderSize = 30;
constexpr int readBlockSize = 32768;

// Zip fields are little-endian and may be unaligned, so they are assembled byte by byte instead of
// being read through a cast pointer.
juce::uint16 read16 (const juce::uint8* p) noexcept { return (juce::uint16) (p[0] | (p[1] << 8)); }

juce::uint32 read32 (const juce::uint8* p) noexcept
{
    // Each byte is widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return juce::uint32 (p[0]) | juce::uint32 (p[1]) << 8 | juce::uint32 (p[2]) << 16 | juce::uint32 (p[3]) << 24;
}

// Unpacks the two 16-bit DOS fields. Date 16929 gives day 16929 & 31 = 1, month (16929 >> 5) & 15
// = 1 and year 1980 + 33 = 2013.
juce::Time timeFromDos (juce::uint16 time, juce::uint16 date)
{
    // Seconds are stored halved to fit five bits, so times have a resolution of two seconds.
    const int seconds = (time & 0x1f) * 2;
    const int minutes = (time >> 5) & 0x3f;
    const int hours = time >> 11;
    // A zero date field has day 0 and month 0; both are raised to 1 so that a real date comes out.
    const int day = juce::jmax (1, date & 0x1f);
    const int month = juce::jlimit (1, 12, (date >> 5) & 0x0f);
    const int year = 1980 + (date >> 9);
    // juce::Time counts months from 0, and the last argument makes it read the fields as local
    // time, since DOS times carry no zone.
    return juce::Time (year, month - 1, day, hours, minutes, seconds, 0, true);
}

// Appends up to 'limit' bytes from the stream; false when the entry turns out larger than
// 'allowed', which is then the end of reading it.
bool readBounded (juce::InputStream& in, juce::MemoryOutputStream& out, juce::int64 limit, juce::int64 allowed)
{
    juce::HeapBlock<char> buffer (readBlockSize);
    juce::int64 total = 0;

    while (total < limit)
    {
        const auto wanted = (int) juce::jmin<juce::int64> (readBlockSize, limit - total);
        const auto got = in.read (buffer, wanted);

        if (got <= 0)
            break;

        total += got;

        // Checked before writing, so the sink never receives more than the allowed number of
        // bytes. An entry of exactly that size still passes.
        if (total > allowed)
            return false;

        out.write (buffer, (size_t) got);
    }

    return true;
}
// One raw inflate stream for all entries of an archive, reset between them.
class RawInflater
{
public:
    // Negative window bits select raw deflate data without a zlib header or trailer, which is how
    // zip stores it.
    RawInflater() { ready = inflateInit2 (&stream, -MAX_WBITS) == Z_OK; }

    ~RawInflater()
    {
        if (ready)
            inflateEnd (&stream);
    }

    // Inflates up to 'limit' bytes; false when the output would pass 'allowed'. Damaged data
    // ends the entry with what was inflated so far.
    bool inflateEntry (juce::InputStream& in, juce::MemoryOutputStream& out, juce::int64 limit, juce::int64 allowed)
    {
        // The reset lets one set of zlib buffers serve the next entry. If zlib could not be set
        // up, the entry simply comes out empty and counts as within bounds.
        if (! ready || inflateReset (&stream) != Z_OK)
            return true;

        juce::int64 total = 0;
        int result = Z_OK;

        while (result == Z_OK && total < limit)
        {
            if (stream.avail_in == 0)
            {
                const auto got = in.read (input, readBlockSize);

                if (got <= 0)
                    break;

                stream.next_in = reinterpret_cast<Bytef*> (input.get());
                stream.avail_in = (uInt) got;
            }

            // The room never exceeds what is left of the limit, so an entry cannot grow past its
            // recorded size. The loop condition keeps it at least 1.
            const auto room = (uInt) juce::jmin<juce::int64> (readBlockSize, limit - total);
            stream.next_out = reinterpret_cast<Bytef*> (output.get());
            stream.avail_out = room;
            result = inflate (&stream, Z_NO_FLUSH);

            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                break;

            const auto produced = (size_t) (room - stream.avail_out);
            total += (juce::int64) produced;

            // Tested after inflating a block but before storing it: at most one block of 32768
            // bytes is inflated beyond the bound, and it goes to the fixed buffer, not to the
            // sink.
            if (total > allowed)
                return false;

            out.write (output, produced);

            if (result == Z_BUF_ERROR && stream.avail_in != 0)
                break; // no progress possible

            // With the input used up, this result only means that inflate wants more bytes, so the
            // loop continues with another read.
            if (result == Z_BUF_ERROR)
                result = Z_OK;
        }

        // Drops input left behind by this entry. Otherwise the next entry would start on these
        // stale bytes, because new input is read only when avail_in is 0.
        stream.avail_in = 0;
        return true;
    }

private:
    z_stream stream {};
    bool ready = false;
    juce::HeapBlock<char> input { readBlockSize }, output { readBlockSize };
};
} // namespace

//==============================================================================
MemoryBasedZipUncompressor::ZipInputStream::ZipInputStream (juce::InputStream& archive, const ZipEntryInfo& entry) : source (archive)
{
    juce::uint8 header[localHeaderSize];

    // On a failed seek, short read or wrong signature the lengths keep their value of 0, so every
    // later read returns 0.
    if (source.setPosition (entry.headerOffset) && source.read (header, localHeaderSize) == localHeaderSize
        && read32 (header) == localHeaderSignature)
    {
        // The data follows the local header's own name and extra field, whose lengths may differ
        // from those in the central directory. The size comes from the directory, because a local
        // header may leave it at zero when a data descriptor follows the data.
        dataStart = entry.headerOffset + localHeaderSize + read16 (header + 26) + read16 (header + 28);
        totalLength = entry.compressedSize;
    }
}

int MemoryBasedZipUncompressor::ZipInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const auto wanted = (int) juce::jmin<juce::int64> (maxBytesToRead, totalLength - position);

    // The source is shared by the streams of all entries, so each read seeks to its own place
    // first instead of relying on where the last one stopped.
    if (wanted <= 0 || ! source.setPosition (dataStart + position))
        return 0;

    const auto got = source.read (destBuffer, wanted);

    if (got > 0)
        position += got;

    return got;
}

bool MemoryBasedZipUncompressor::ZipInputStream::setPosition (juce::int64 newPosition)
{
    // Positions outside the entry are clamped to its ends, so seeking always succeeds.
    position = juce::jlimit<juce::int64> (0, totalLength, newPosition);
    return true;
}

//==============================================================================
MemoryBasedZipUncompressor::MemoryBasedZipUncompressor (const juce::File& archiveFile) : file (archiveFile)
{
    // Archives of this program are small: read once into memory instead of seeking in the
    // file for each of a thousand entries. Anything larger is read from the file as it is.
    if (auto fileStream = file::RegularFileInputStream::open (file, openOutcome))
    {
        // Kept before the stream is replaced, because the inflation budget is derived from the
        // archive's size.
        const auto size = fileStream->getTotalLength();
        archiveSize = size;

        if (size <= maxTotalSize)
        {
            juce::MemoryBlock whole;
            fileStream->readIntoMemoryBlock (whole, size);
            input = std::make_unique<juce::MemoryInputStream> (std::move (whole));
        }
        else
        {
            input = std::move (fileStream);
        }
    }

    readCentralDirectory();
}

MemoryBasedZipUncompressor::MemoryBasedZipUncompressor (juce::MemoryBlock archiveBytes)
{
    // The size must be taken before the move, which hands the block's storage to the stream.
    archiveSize = (juce::int64) archiveBytes.getSize();
    input = std::make_unique<juce::MemoryInputStream> (std::move (archiveBytes));
    readCentralDirectory();
}

// Searches backwards in 22-byte steps, since a comment may follow the record. In a 100-byte
// archive without a comment the first window starts at 78 and matches at i = 0, so 78 is returned.
// An input shorter than 22 bytes gives a short read and -1.
juce::int64 MemoryBasedZipUncompressor::findEndRecord (int& numEntries, juce::int64& directoryOffset)
{
    const auto length = input->getTotalLength();
    const auto lowest = juce::jmax<juce::int64> (0, length - endRecordSearchLimit);

    // Each window is 22 bytes read plus the first 4 bytes of the window after it, so a
    // signature across two windows is still seen.
    juce::uint8 window[endRecordSize + 4] = {};
    auto position = length;

    while (position > lowest)
    {
        position = juce::jmax (lowest, position - endRecordSize);
        std::memmove (window + endRecordSize, window, 4);

        if (! input->setPosition (position) || input->read (window, endRecordSize) != endRecordSize)
            return -1;

        for (int i = 0; i < endRecordSize; ++i)
        {
            if (read32 (window + i) != endRecordSignature)
                continue;

            juce::uint8 record[endRecordSize];

            if (! input->setPosition (position + i) || input->read (record, endRecordSize) != endRecordSize)
                return -1;

            numEntries = read16 (record + 10);
            directoryOffset = read32 (record + 16);
            return position + i;
        }
    }

    return -1;
}

void MemoryBasedZipUncompressor::readCentralDirectory()
{
    if (input == nullptr)
        return;

    int numEntries = 0;
    juce::int64 directoryOffset = 0;

    if (findEndRecord (numEntries, directoryOffset) < 0)
        return;

    const auto length = input->getTotalLength();

    if (directoryOffset < 0 || directoryOffset >= length)
        return;

    // A real directory is a few kilobytes; never hold more than the inflation bound.
    const auto directorySize = juce::jmin (length - directoryOffset, maxEntrySize);
    juce::MemoryBlock directory;

    if (! input->setPosition (directoryOffset) || input->readIntoMemoryBlock (directory, directorySize) != (size_t) directorySize)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (directory.getData());
    const auto size = (juce::int64) directory.getSize();
    juce::int64 pos = 0;

    // Bounded both by the recorded count and by the bytes present, as the block also holds what
    // follows the directory. A count that is too high therefore just ends the list early.
    while ((int) entries.size() < numEntries && pos + centralHeaderSize <= size)
    {
        const auto* header = bytes + pos;
        const int nameLength = read16 (header + 28);

        if (pos + centralHeaderSize + nameLength > size)
            break;

        ZipEntryInfo entry;
        entry.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (header + centralHeaderSize), nameLength);
        entry.compressed = read16 (header + 10) != 0;
        entry.modificationTime = timeFromDos (read16 (header + 12), read16 (header + 14));
        entry.compressedSize = read32 (header + 20);
        entry.uncompressedSize = read32 (header + 24);
        entry.headerOffset = read32 (header + 42);
        entries.push_back (entry);

        // Directory records vary in length: the fixed 46 bytes are followed by the name, the extra
        // field and a comment, and all three must be skipped to reach the next one.
        pos += centralHeaderSize + nameLength + read16 (header + 30) + read16 (header + 32);
    }
}

juce::int64 MemoryBasedZipUncompressor::getInflationBudget() const noexcept
{
    // An archive of 10,000 bytes gives 640,000, raised to 1,048,576; one of 100,000 bytes gives
    // 6,400,000; one of 2 MiB would give 128 MiB and is held at 64 MiB.
    return juce::jlimit (minInflationBudget, maxTotalSize, archiveSize * maxInflationRatio);
}

juce::String MemoryBasedZipUncompressor::uncompressAll()
{
    return uncompressEntries ([] (const ZipEntryInfo&) { return true; });
}

// The total starts at 0 for each call. A failure clears the whole map, including entries inflated
// by earlier calls.
juce::String MemoryBasedZipUncompressor::uncompressEntries (const std::function<bool (const ZipEntryInfo&)>& wanted)
{
    const auto budget = getInflationBudget();
    juce::int64 total = 0;
    RawInflater inflater;

    for (const auto& entry : entries)
    {
        if (entry.name.endsWithChar ('/') || ! wanted (entry))
            continue;

        if (input == nullptr)
            return "Failed to open the zip file for reading";

        ZipInputStream stored (*input, entry);
        juce::MemoryBlock bytes;
        bool withinBounds = true;

        {
            // A stream grows its block geometrically: appending piece by piece would copy a
            // large entry over and over.
            juce::MemoryOutputStream sink (bytes, false);

            if (entry.compressed)
            {
                // A recorded size of 0 is taken as unknown, so the entry is read to the end of its
                // data and just the allowed size bounds it.
                const auto limit = entry.uncompressedSize > 0 ? entry.uncompressedSize : std::numeric_limits<juce::int64>::max();
                withinBounds = inflater.inflateEntry (stored, sink, limit, juce::jmin (maxEntrySize, budget - total));
            }
            else
            {
                withinBounds = readBounded (stored, sink, stored.getTotalLength(), juce::jmin (maxEntrySize, budget - total));
            }
        }

        // Counts the bytes of a repeated name too, although emplace below then discards them. The
        // sink has to be destroyed before this line, as it trims the block to its final size.
        total += (juce::int64) bytes.getSize();

        if (! withinBounds || total > budget)
        {
            entryData.clear();
            return "The zip file holds more data than an archive of this program can";
        }

        entryData.emplace (entry.name, std::move (bytes)); // the first entry of a name wins
    }

    return {};
}

// The pointer refers into the map. Inflating further entries leaves it valid, but an
// uncompressEntries call that fails clears the map and invalidates it.
const juce::MemoryBlock* MemoryBasedZipUncompressor::getEntryData (const juce::String& name) const
{
    const auto found = entryData.find (name);
    return found != entryData.end() ? &found->second : nullptr;
}
