/*
 * Checks the zip builder and the zip reader, first apart and then against each other. Builder
 * tests read the finished archive in memory at fixed offsets, while reader tests go through
 * ArchiveOnDisk, because the reader is given a juce::File. Archives the builder would not produce,
 * with a false size, a damaged header or a shared local header, come from buildRawZip instead.
 * Where contents are checked, uncompressAll must run before getEntryData, and its returned text is
 * the error report.
 */
#include "file/MemoryBasedZipBuilder.h"
#include "file/MemoryBasedZipUncompressor.h"
#include "support/TestSupport.h"
#include "support/ZipFixtures.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace testing_support;

namespace
{
// Assembles the value byte by byte, so neither host byte order nor alignment matters: 50 4B 03 04
// gives 0x04034B50. There is no bounds check; the caller must leave four bytes after the offset.
juce::uint32 le32 (const juce::MemoryBlock& b, size_t at)
{
    auto* p = static_cast<const juce::uint8*> (b.getData()) + at;
    return juce::uint32 (p[0]) | juce::uint32 (p[1]) << 8 | juce::uint32 (p[2]) << 16 | juce::uint32 (p[3]) << 24;
}

juce::uint16 le16 (const juce::MemoryBlock& b, size_t at)
{
    auto* p = static_cast<const juce::uint8*> (b.getData()) + at;
    return (juce::uint16) (p[0] | p[1] << 8);
}

juce::MemoryBlock build (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    MemoryBasedZipBuilder builder;

    for (const auto& [name, data] : entries)
        builder.addEntry (name, data);

    juce::MemoryBlock archive;
    juce::MemoryOutputStream out (archive, false);
    EXPECT_TRUE (builder.writeToStream (out));
    // Trims the block to the bytes actually written. Without it the block can keep spare capacity
    // at its end, and the exact size checks would fail.
    out.flush();
    return archive;
}

// The largest value is 79 * 3 = 237, so no byte wraps and all 80 differ; a shifted or swapped byte
// therefore shows up in a comparison.
juce::MemoryBlock programBytes()
{
    juce::MemoryBlock bytes (80);

    for (int i = 0; i < 80; ++i)
        bytes[(size_t) i] = (char) (i * 3);

    return bytes;
}

struct ArchiveOnDisk
{
    explicit ArchiveOnDisk (const juce::MemoryBlock& bytes) { file.replaceWithData (bytes.getData(), bytes.getSize()); }
    // Must stay declared before file, whose initialiser uses it. Both are ready when the
    // constructor body writes the bytes.
    TemporaryFolder folder;
    juce::File file = folder / "archive.zip";
};

// Returns the highest resident size the process has reached, which Linux gives in kilobytes. It
// never falls, so a difference between two calls shows only growth past the earlier peak.
long peakResidentKilobytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

TEST (Zip, Crc32MatchesTheZipCheckValue)
{
    EXPECT_EQ (file::updateCrc32 (0, "123456789", 9), 0xCBF43926u);
    // The previous result is passed back in as the starting value, so data can be checked in
    // pieces.
    EXPECT_EQ (file::updateCrc32 (file::updateCrc32 (0, "1234", 4), "56789", 5), 0xCBF43926u) << "updates continue";
    EXPECT_EQ (file::updateCrc32 (0, "", 0), 0u);
}

TEST (Zip, RecordsAreWrittenExactly)
{
    const auto data = programBytes();
    const auto archive = build ({ { "Prog_000.prog_bin", data } });
    const auto nameLength = (size_t) 17;

    // Local header.
    EXPECT_EQ (le32 (archive, 0), 0x04034B50u);
    EXPECT_EQ (le16 (archive, 4), 10);
    EXPECT_EQ (le16 (archive, 6), 0) << "no data descriptor flag";
    EXPECT_EQ (le16 (archive, 8), 8);
    EXPECT_EQ (le16 (archive, 10), 0);
    // A DOS date packs years since 1980, month and day as 7, 4 and 5 bits: 16929 = 33 * 512 + 1 *
    // 32 + 1, which is 1 January 2013. The zero before it is midnight.
    EXPECT_EQ (le16 (archive, 12), 16929);
    EXPECT_EQ (le32 (archive, 14), file::updateCrc32 (0, data.getData(), 80));
    const auto compressedSize = le32 (archive, 18);
    EXPECT_EQ (le32 (archive, 22), 80u);
    EXPECT_EQ (le16 (archive, 26), nameLength);
    EXPECT_EQ (le16 (archive, 28), 0);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (archive.getData()) + 30, (int) nameLength), "Prog_000.prog_bin");

    // The compressed bytes are a raw deflate stream of the data.
    juce::MemoryInputStream compressed (static_cast<const char*> (archive.getData()) + 30 + nameLength, compressedSize, false);
    juce::GZIPDecompressorInputStream inflater (&compressed, false, juce::GZIPDecompressorInputStream::deflateFormat);
    juce::MemoryBlock inflated;
    inflater.readIntoMemoryBlock (inflated);
    EXPECT_EQ (inflated, data);

    // Central directory header.
    const auto central = 30 + nameLength + compressedSize;
    EXPECT_EQ (le32 (archive, central), 0x02014B50u);
    EXPECT_EQ (le16 (archive, central + 4), 20);
    // The central header has one extra two-byte field after its signature, so the shared fields
    // start at 6 here against 4 in the local header. They run for 26 bytes, up to the extra field
    // length.
    EXPECT_EQ (0, std::memcmp (static_cast<const char*> (archive.getData()) + 4, static_cast<const char*> (archive.getData()) + central + 6, 26))
        << "the ten shared fields equal the local header's";
    for (size_t at : { 32, 34, 36 })
        EXPECT_EQ (le16 (archive, central + at), 0);
    EXPECT_EQ (le32 (archive, central + 38), 0u);
    EXPECT_EQ (le32 (archive, central + 42), 0u);

    // End record.
    const auto end = central + 46 + nameLength;
    // Asserted, not just expected, because the reads below would run past the block if the archive
    // were shorter. An end record without a comment takes 22 bytes.
    ASSERT_EQ (archive.getSize(), end + 22);
    EXPECT_EQ (le32 (archive, end), 0x06054B50u);
    EXPECT_EQ (le16 (archive, end + 8), 1);
    EXPECT_EQ (le16 (archive, end + 10), 1);
    EXPECT_EQ (le32 (archive, end + 12), 46 + nameLength);
    EXPECT_EQ (le32 (archive, end + 16), central);
    EXPECT_EQ (le16 (archive, end + 20), 0);
}

TEST (Zip, TwoBuildsOfTheSameEntriesAreIdentical)
{
    const std::vector<std::pair<juce::String, juce::MemoryBlock>> entries {
        { "a.bin", programBytes() }, { "b.xml", bytesOf ("<a/>") }, { "empty", {} } };
    const auto first = build (entries);
    juce::Thread::sleep (1100); // a different clock second must not matter
    EXPECT_EQ (first, build (entries));
}

TEST (Zip, RoundTripKeepsNamesAndBytes)
{
    juce::MemoryBlock big (100000);
    // The fixed seed repeats the same bytes on every run, and random bytes hardly compress, unlike
    // the other entries.
    juce::Random random (42);

    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = (char) random.nextInt (256);

    // The last name has four characters but five UTF-8 bytes, so a name length counted in
    // characters would cut it short.
    const ArchiveOnDisk disk (build ({ { "Prog_000.prog_bin", programBytes() }, { "big", big }, { "empty", {} }, { juce::String::fromUTF8 ("n\xc3\xa4me"), bytesOf ("x") } }));
    MemoryBasedZipUncompressor zip (disk.file);

    ASSERT_EQ (zip.getNumEntries(), 4);
    EXPECT_EQ (zip.getEntries()[0].modificationTime.getYear(), 2013);
    EXPECT_TRUE (zip.getEntries()[0].compressed);
    ASSERT_EQ (zip.uncompressAll(), "");
    EXPECT_EQ (*zip.getEntryData ("Prog_000.prog_bin"), programBytes());
    EXPECT_EQ (*zip.getEntryData ("big"), big);
    EXPECT_EQ (zip.getEntryData ("empty")->getSize(), 0u);
    EXPECT_NE (zip.getEntryData (juce::String::fromUTF8 ("n\xc3\xa4me")), nullptr);
    EXPECT_EQ (zip.getEntryData ("PROG_000.prog_bin"), nullptr) << "names are matched exactly";
}

TEST (Zip, EndRecordSearchWindow)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        int entries;
    };

    // The end record starts 22 bytes plus the comment before the end of the file. The reader is
    // expected to find it 322 bytes back but not 2022 bytes back, where the archive counts as
    // having no entries.
    juce::MemoryBlock comment300 (300), comment2000 (2000);
    comment300.fillWith ('c');
    comment2000.fillWith ('c');
    const std::vector<RawZipEntry> one { storedEntry ("a", bytesOf ("A")) };

    const Case cases[] = {
        { "no comment", buildRawZip (one), 1 },
        { "a comment of 300 bytes", buildRawZip (one, comment300), 1 },
        { "a comment of 2000 bytes", buildRawZip (one, comment2000), 0 },
        { "a file of zero length", {}, 0 },
        { "a text file", bytesOf ("just some text, not an archive at all\n"), 0 },
        { "shorter than an end record", bytesOf ("PK\x05\x06"), 0 },
    };

    for (const auto& c : cases)
    {
        const ArchiveOnDisk disk (c.bytes);
        EXPECT_EQ (MemoryBasedZipUncompressor (disk.file).getNumEntries(), c.entries) << c.what;
    }

    EXPECT_EQ (MemoryBasedZipUncompressor (juce::File ("/nonexistent/zundra.zip")).getNumEntries(), 0);
}

TEST (Zip, DirectoryEntriesDuplicatesAndDamagedHeaders)
{
    // Only the local signature is spoilt; the central directory still lists the entry, so it is
    // included in the count of five below.
    auto damaged = storedEntry ("damaged", bytesOf ("lost"));
    damaged.damageLocalSignature = true;

    const ArchiveOnDisk disk (buildRawZip ({
        storedEntry ("folder/", {}),
        deflatedEntry ("folder/inside.txt", bytesOf ("inside")),
        storedEntry ("twice", bytesOf ("first")),
        deflatedEntry ("twice", bytesOf ("second")),
        damaged,
    }));

    MemoryBasedZipUncompressor zip (disk.file);
    ASSERT_EQ (zip.getNumEntries(), 5);
    ASSERT_EQ (zip.uncompressAll(), "");
    EXPECT_EQ (zip.getEntryData ("folder/"), nullptr) << "directory entries are skipped";
    EXPECT_EQ (zip.getEntryData ("folder/inside.txt")->toString(), "inside");
    EXPECT_EQ (zip.getEntryData ("twice")->toString(), "first") << "the first entry of a name wins";
    ASSERT_NE (zip.getEntryData ("damaged"), nullptr);
    EXPECT_EQ (zip.getEntryData ("damaged")->getSize(), 0u) << "a damaged local header reads as empty, without error";
}

TEST (Zip, RecordedUncompressedSizeLimitsADeflatedEntry)
{
    auto entry = deflatedEntry ("e", bytesOf ("0123456789"));
    // The stream still inflates to ten bytes, but the reader must stop at the recorded four and
    // report no error.
    entry.claimedSize = 4;
    const ArchiveOnDisk disk (buildRawZip ({ entry }));

    MemoryBasedZipUncompressor zip (disk.file);
    ASSERT_EQ (zip.uncompressAll(), "");
    EXPECT_EQ (zip.getEntryData ("e")->toString(), "0123");
}

TEST (Zip, InflationIsBoundedWhateverTheArchiveClaims)
{
    // 256 MiB of zeros deflate to a few hundred kilobytes; the archive claims 4 GiB.
    juce::MemoryBlock compressed;
    {
        // This scope ends the deflater before the stream it writes to, which completes the deflate
        // data and trims the block before it is used below.
        juce::MemoryOutputStream out (compressed, false);
        juce::GZIPCompressorOutputStream deflater (out, 1, juce::GZIPCompressorOutputStream::windowBitsRaw);
        // One block of 1 MiB is written 256 times. Holding all the zeros at once would raise the
        // peak before it is measured and hide growth in the reader.
        juce::MemoryBlock zeros (1 << 20, true);

        for (int i = 0; i < 256; ++i)
            deflater.write (zeros.getData(), zeros.getSize());
    }

    RawZipEntry bomb { "bomb", compressed, 8, 0xFFFFFFFFll, 0 };
    const ArchiveOnDisk disk (buildRawZip ({ bomb }));
    compressed.reset();

    const auto peakBefore = peakResidentKilobytes();
    MemoryBasedZipUncompressor zip (disk.file);
    ASSERT_EQ (zip.getNumEntries(), 1);
    EXPECT_NE (zip.uncompressAll(), "");
    EXPECT_EQ (zip.getEntryData ("bomb"), nullptr);
#ifndef __SANITIZE_ADDRESS__ // the address checker keeps freed blocks and shadow memory, so its peak is not ours
    // The limit of 100 MiB leaves room above the bound for buffers, yet is far below the 256 MiB a
    // full inflation would need.
    EXPECT_LT (peakResidentKilobytes() - peakBefore, 100 * 1024) << "memory stays near the 16 MiB bound";
#else
    juce::ignoreUnused (peakBefore);
#endif
}

TEST (Zip, ManyEntriesSharingOneBombAreBoundedTogether)
{
    // Each entry stays under the per-entry bound; all of them together would not.
    juce::MemoryBlock fifteenMiB (15 << 20, true);
    auto first = deflatedEntry ("e0", fifteenMiB);
    fifteenMiB.reset();

    std::vector<RawZipEntry> entries { first };

    for (int i = 1; i < 8; ++i)
    {
        RawZipEntry alias;
        alias.name = "e" + juce::String (i);
        alias.trueSize = first.trueSize;
        // Index 0 is e0, so all the aliases lead to its single compressed stream. Eight entries of
        // 15 MiB would unpack to 120 MiB, which only a limit on the total can stop.
        alias.shareLocalHeaderOf = 0;
        entries.push_back (alias);
    }

    const ArchiveOnDisk disk (buildRawZip (entries));
    MemoryBasedZipUncompressor zip (disk.file);
    ASSERT_EQ (zip.getNumEntries(), 8);
    EXPECT_NE (zip.uncompressAll(), "");
}
