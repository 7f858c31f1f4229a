/*
 * Builds ZIP archives in memory, byte by byte, for tests that need damaged or dishonest ones. Data
 * becomes an entry, either stored or deflated, whose fields a test may then change. The builder
 * writes local headers with their data first and notes their offsets, then writes the central
 * directory from those offsets, and last the end record that locates the directory.
 */
#pragma once

#include "file/MemoryBasedZipBuilder.h"
#include <juce_core/juce_core.h>
#include <vector>

namespace testing_support
{
inline juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

inline juce::MemoryBlock deflateRaw (const juce::MemoryBlock& data)
{
    // The inner scope matters: the deflater writes its last block when destroyed, and the stream
    // then settles the size of the memory block. Raw window bits leave out the zlib header, as ZIP
    // method 8 expects.
    juce::MemoryBlock out;
    {
        juce::MemoryOutputStream stream (out, false);
        juce::GZIPCompressorOutputStream deflater (stream, 5, juce::GZIPCompressorOutputStream::windowBitsRaw);
        deflater.write (data.getData(), data.getSize());
    }
    return out;
}

/** An entry of a hand-made archive, where every field can lie. */
struct RawZipEntry
{
    juce::String name;
    juce::MemoryBlock stored;         ///< the bytes as they stand in the archive
    juce::uint16 method = 0;          ///< 0 stored, 8 deflated
    juce::int64 claimedSize = -1;     ///< uncompressed size written; -1: the true one
    juce::int64 trueSize = 0;         ///< for the checksum-free fixtures only the size matters
    // Must be the index of an earlier entry that has its own local header. The stored bytes and
    // method of the sharing entry are then ignored.
    int shareLocalHeaderOf = -1;      ///< point the directory at an earlier entry's local header
    bool damageLocalSignature = false;
};

inline RawZipEntry storedEntry (const juce::String& name, const juce::MemoryBlock& data)
{
    return { name, data, 0, -1, (juce::int64) data.getSize() };
}

inline RawZipEntry deflatedEntry (const juce::String& name, const juce::MemoryBlock& data)
{
    return { name, deflateRaw (data), 8, -1, (juce::int64) data.getSize() };
}

/** Writes the archive record by record, so fixtures can hold what no writer produces. */
inline juce::MemoryBlock buildRawZip (const std::vector<RawZipEntry>& entries, const juce::MemoryBlock& comment = {})
{
    juce::MemoryBlock result;
    juce::MemoryOutputStream out (result, false);
    std::vector<juce::uint32> offsets;

    // A claim of 0 counts as a claim; only negative values fall back to the true size. The result
    // goes into both the local header and the directory.
    const auto sizeField = [] (const RawZipEntry& e) { return (int) (e.claimedSize >= 0 ? e.claimedSize : e.trueSize); };
    const auto crcOf = [] (const RawZipEntry& e) {
        if (e.method != 0)
            return 0u; // fixtures that deflate are read without checking
        return file::updateCrc32 (0, e.stored.getData(), e.stored.getSize());
    };

    for (const auto& e : entries)
    {
        if (e.shareLocalHeaderOf >= 0)
        {
            // Nothing is written for this entry, but its offset is still noted so that offsets and
            // entries keep the same indices.
            offsets.push_back (offsets[(size_t) e.shareLocalHeaderOf]);
            continue;
        }

        offsets.push_back ((juce::uint32) out.getPosition());
        // Little-endian output turns the good value into "PK" 3 4; the damaged one starts with
        // "Q". The directory still points here.
        out.writeInt (e.damageLocalSignature ? 0x04034B51 : 0x04034B50);
        out.writeShort (20);
        out.writeShort (0);
        out.writeShort ((short) e.method);
        out.writeShort (0);
        out.writeShort (16929);
        out.writeInt ((int) crcOf (e));
        // The compressed size is the real one, so a reader can find the end of the data even when
        // the uncompressed size lies.
        out.writeInt ((int) e.stored.getSize());
        out.writeInt (sizeField (e));
        out.writeShort ((short) e.name.getNumBytesAsUTF8());
        out.writeShort (0);
        out.write (e.name.toRawUTF8(), e.name.getNumBytesAsUTF8());
        out.write (e.stored.getData(), e.stored.getSize());
    }

    const auto directoryStart = out.getPosition();

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        // Method, checksum and compressed size must describe the bytes at the shared offset, so
        // they come from the entry that wrote them. Name and uncompressed size remain the entry's
        // own, which lets two names claim different sizes for the same data.
        const auto& stored = e.shareLocalHeaderOf >= 0 ? entries[(size_t) e.shareLocalHeaderOf] : e;
        out.writeInt (0x02014B50);
        out.writeShort (20);
        out.writeShort (20);
        out.writeShort (0);
        out.writeShort ((short) stored.method);
        out.writeShort (0);
        out.writeShort (16929);
        out.writeInt ((int) crcOf (stored));
        out.writeInt ((int) stored.stored.getSize());
        out.writeInt (sizeField (e));
        out.writeShort ((short) e.name.getNumBytesAsUTF8());
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort (0);
        out.writeInt (0);
        out.writeInt ((int) offsets[i]);
        out.write (e.name.toRawUTF8(), e.name.getNumBytesAsUTF8());
    }

    const auto directoryEnd = out.getPosition();
    out.writeInt (0x06054B50);
    out.writeShort (0);
    out.writeShort (0);
    // The count appears twice, for this disk and for the whole archive. Sharing entries are
    // included, so it can exceed the number of local headers.
    out.writeShort ((short) entries.size());
    out.writeShort ((short) entries.size());
    out.writeInt ((int) (directoryEnd - directoryStart));
    out.writeInt ((int) directoryStart);
    out.writeShort ((short) comment.getSize());
    out.write (comment.getData(), comment.getSize());
    // The stream may have reserved more than it wrote; flushing trims the block to the written
    // length before it is returned.
    out.flush();
    return result;
}
} // namespace testing_support
