/*
 * Builds a zip archive from entries held in memory and writes it to a stream. addEntry queues the
 * data; writeToStream then compresses each entry, writes its local header and data, and finishes
 * with the central directory and end record. Compression stores the checksum and sizes in the
 * entry, and both headers are written from these, so it has to run before either. One RawDeflater
 * serves the whole archive, and the CRC-32 routine is also open to other code.
 */
#include "file/MemoryBasedZipBuilder.h"
#include <array>
#include <zlib.h>

namespace file
{
namespace
{
// Eight tables, so the checksum takes eight bytes per step.
using CrcTables = std::array<std::array<juce::uint32, 256>, 8>;

CrcTables makeCrcTables()
{
    CrcTables tables {};

    for (juce::uint32 i = 0; i < 256; ++i)
    {
        auto c = i;

        // The reflected CRC-32 polynomial, lowest bit first. For i = 128, seven shifts bring the
        // set bit down to 1 and the eighth step gives 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;

        tables[0][i] = c;
    }

    // tables[t][i] is the effect of byte i followed by t zero bytes, derived from the table before
    // it.
    for (size_t t = 1; t < tables.size(); ++t)
        for (size_t i = 0; i < 256; ++i)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xff];

    return tables;
}
} // namespace

juce::uint32 updateCrc32 (juce::uint32 crc, const void* bytes, size_t numBytes) noexcept
{
    static const CrcTables tables = makeCrcTables();

    auto* p = static_cast<const juce::uint8*> (bytes);
    // Inverted here and again on return, so a result can be passed back in as crc to continue over
    // the next block. A first call starts from 0, and zero bytes leave the value unchanged.
    crc = ~crc;

    while (numBytes >= 8)
    {
        // Put together byte by byte, so the result doesn't depend on the machine's byte order. The
        // first byte has seven more after it in this step and therefore uses tables[7], the last
        // uses tables[0].
        const juce::uint32 low = crc ^ (juce::uint32 (p[0]) | juce::uint32 (p[1]) << 8 | juce::uint32 (p[2]) << 16 | juce::uint32 (p[3]) << 24);
        crc = tables[7][low & 0xff] ^ tables[6][(low >> 8) & 0xff] ^ tables[5][(low >> 16) & 0xff] ^ tables[4][low >> 24]
              ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
        p += 8;
        numBytes -= 8;
    }

    // The last 0 to 7 bytes go one at a time; a full chunk of 2048 leaves none.
    while (numBytes-- > 0)
        crc = tables[0][(crc ^ *p++) & 0xff] ^ (crc >> 8);

    return ~crc;
}
} // namespace file

namespace
{
constexpr juce::uint32 localHeaderSignature = 0x04034B50;
constexpr juce::uint32 centralHeaderSignature = 0x02014B50;
constexpr juce::uint32 endRecordSignature = 0x06054B50;
constexpr juce::uint16 versionNeeded = 10;
constexpr juce::uint16 versionMadeBy = 20;
constexpr size_t chunkSize = 2048;

// The ten fields shared by the local and the central header, from "version needed" on.
void writeCommonFields (juce::OutputStream& out, const MemoryBasedZipBuilder::DataEntry& entry, const juce::String& storedName)
{
    // Needs checksum and compressedSize already set by compressEntry. The order and widths of
    // these writes are the zip format's own.
    out.writeShort ((short) versionNeeded);
    out.writeShort (0);
    // Zip method 8 is deflate, 0 is stored without compression; compressEntry chooses by the same
    // test.
    out.writeShort ((short) (entry.compressionLevel > 0 ? 8 : 0));
    out.writeShort ((short) MemoryBasedZipBuilder::fixedTime);
    out.writeShort ((short) MemoryBasedZipBuilder::fixedDate);
    out.writeInt ((int) entry.checksum);
    out.writeInt ((int) entry.compressedSize);
    out.writeInt ((int) entry.data.getSize());
    // Length in UTF-8 bytes, not characters: "é.xml" counts 6. It must match the name bytes
    // written after the header.
    out.writeShort ((short) storedName.getNumBytesAsUTF8());
    out.writeShort (0);
}

juce::String storedNameOf (const MemoryBasedZipBuilder::DataEntry& entry)
{
    return entry.storedPathName.isNotEmpty() ? entry.storedPathName : entry.name;
}

// One raw deflate stream per archive, reset between entries: a reset stream produces the
// same bytes as a fresh one, without setting up zlib's state a thousand times per preset.
class RawDeflater
{
public:
    ~RawDeflater()
    {
        if (initialisedLevel >= 0)
            deflateEnd (&stream);
    }

    // Appends to out and continues crc, so the caller clears both for each entry. 5000 bytes go in
    // as 2048, 2048 and 904, the last with Z_FINISH. Empty input still makes one pass with
    // Z_FINISH, which yields a valid empty deflate stream.
    bool compress (const char* bytes, size_t size, int level, juce::uint32& crc, juce::MemoryBlock& out)
    {
        if (! prepare (level))
            return false;

        char buffer[chunkSize * 2];

        // Fed in chunks, with the checksum taken over the same chunks.
        for (size_t done = 0;;)
        {
            const auto n = juce::jmin (chunkSize, size - done);
            crc = file::updateCrc32 (crc, bytes + done, n);
            stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (bytes + done));
            stream.avail_in = (uInt) n;
            done += n;
            const int flush = done < size ? Z_NO_FLUSH : Z_FINISH;
            int result = Z_OK;

            do
            {
                stream.next_out = reinterpret_cast<Bytef*> (buffer);
                stream.avail_out = sizeof (buffer);
                result = deflate (&stream, flush);

                if (result == Z_STREAM_ERROR)
                    return false;

                // A full buffer may mean that more output is waiting, so deflate is called again;
                // the last chunk goes on until Z_STREAM_END. A Z_BUF_ERROR from a call with
                // nothing left to do is harmless and isn't treated as failure.
                out.append (buffer, sizeof (buffer) - stream.avail_out);
            } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));

            if (flush == Z_FINISH)
                return true;
        }
    }

private:
    bool prepare (int level)
    {
        // The level is fixed when the stream is set up, so a different level needs a new stream.
        if (initialisedLevel == level)
            return deflateReset (&stream) == Z_OK;

        if (initialisedLevel >= 0)
            deflateEnd (&stream);

        stream = {};
        // Negative window bits give raw deflate without zlib's header and trailer, as zip entries
        // require. On failure the level becomes -1, so deflateEnd is not called on a stream that
        // was never set up.
        initialisedLevel = deflateInit2 (&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK ? level : -1;
        return initialisedLevel >= 0;
    }

    z_stream stream {};
    int initialisedLevel = -1;
};

bool compressEntry (RawDeflater& deflater, MemoryBasedZipBuilder::DataEntry& entry, juce::MemoryBlock& compressed)
{
    const auto* bytes = static_cast<const char*> (entry.data.getData());
    const auto size = entry.data.getSize();
    juce::uint32 crc = 0;

    if (entry.compressionLevel > 0)
    {
        // Levels above 9, zlib's highest, are lowered to 9.
        if (! deflater.compress (bytes, size, juce::jmin (entry.compressionLevel, 9), crc, compressed))
            return false;
    }
    else
    {
        crc = file::updateCrc32 (crc, bytes, size);
        compressed.append (bytes, size);
    }

    entry.checksum = crc;
    entry.compressedSize = (juce::uint32) compressed.getSize();
    return true;
}
} // namespace

void MemoryBasedZipBuilder::addEntry (const juce::String& name, const void* bytes, size_t numBytes, const juce::String& storedPathName)
{
    DataEntry entry;
    entry.name = name;
    entry.storedPathName = storedPathName;
    entry.data.append (bytes, numBytes);
    entries.push_back (std::move (entry));
}

void MemoryBasedZipBuilder::addEntry (const juce::String& name, const juce::MemoryBlock& bytes, const juce::String& storedPathName)
{
    addEntry (name, bytes.getData(), bytes.getSize(), storedPathName);
}

bool MemoryBasedZipBuilder::writeToStream (juce::OutputStream& target)
{
    // Offsets in the archive count from here, so the target may already hold other data: starting
    // at 100, an entry at 150 is recorded as 50.
    const auto archiveStart = target.getPosition();
    juce::MemoryBlock compressed;
    RawDeflater deflater;

    for (auto& entry : entries)
    {
        // Both ways of filling this block append, so without clearing it an entry would also carry
        // the data of those before it.
        compressed.setSize (0);

        if (! compressEntry (deflater, entry, compressed))
            return false;

        // Taken before the signature is written, because the directory must point at the start of
        // the local header.
        entry.headerOffset = (juce::uint32) (target.getPosition() - archiveStart);

        const auto storedName = storedNameOf (entry);
        target.writeInt ((int) localHeaderSignature);
        writeCommonFields (target, entry, storedName);
        target.write (storedName.toRawUTF8(), storedName.getNumBytesAsUTF8());
        target.write (compressed.getData(), compressed.getSize());
    }

    const auto directoryStart = target.getPosition();

    // A second pass, since the directory follows all the entry data and needs the offsets recorded
    // in the first.
    for (const auto& entry : entries)
    {
        const auto storedName = storedNameOf (entry);
        target.writeInt ((int) centralHeaderSignature);
        target.writeShort ((short) versionMadeBy);
        writeCommonFields (target, entry, storedName);
        target.writeShort (0); // comment length
        target.writeShort (0); // disk number start
        target.writeShort (0); // internal attributes
        target.writeInt (0);   // external attributes
        target.writeInt ((int) entry.headerOffset);
        target.write (storedName.toRawUTF8(), storedName.getNumBytesAsUTF8());
    }

    const auto directoryEnd = target.getPosition();

    target.writeInt ((int) endRecordSignature);
    target.writeShort (0);
    target.writeShort (0);
    // The count appears twice: entries on this disk and entries in total, equal in a single-part
    // archive.
    target.writeShort ((short) entries.size());
    target.writeShort ((short) entries.size());
    target.writeInt ((int) (directoryEnd - directoryStart));
    target.writeInt ((int) (directoryStart - archiveStart));
    target.writeShort (0);
    return true;
}
