#pragma once

#include "foundation/RegularFile.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/** Reads a zip archive's central directory and inflates every entry into memory, so the
    archive reader can look entries up by name. Sizes recorded in the archive are not
    trusted: one entry never grows past maxEntrySize, nor all entries together past
    getInflationBudget(); such an archive fails to uncompress. So memory stays within a
    small multiple of the file's size, even for entries that share their data. */
class MemoryBasedZipUncompressor
{
public:
    static constexpr juce::int64 maxEntrySize = 16 * 1024 * 1024;
    static constexpr juce::int64 maxTotalSize = 64 * 1024 * 1024;
    /** All entries together may inflate to this many times the archive's size... */
    static constexpr juce::int64 maxInflationRatio = 64;
    /** ...or to this much, whichever is more (small archives of repetitive text). */
    static constexpr juce::int64 minInflationBudget = 1024 * 1024;
    /** The end record must start within this many bytes of the end of the file. */
    static constexpr juce::int64 endRecordSearchLimit = 1024;

    struct ZipEntryInfo
    {
        juce::String name;
        juce::int64 uncompressedSize = 0;
        juce::Time modificationTime;
        bool compressed = false;
        juce::int64 compressedSize = 0;
        juce::int64 headerOffset = 0;
    };

    /** Delivers the stored (possibly compressed) bytes of one entry from the archive. An entry
        whose local header is damaged delivers nothing. */
    class ZipInputStream : public juce::InputStream
    {
    public:
        ZipInputStream (juce::InputStream& archive, const ZipEntryInfo& entry);

        juce::int64 getTotalLength() override { return totalLength; }
        bool isExhausted() override { return position >= totalLength; }
        int read (void* destBuffer, int maxBytesToRead) override;
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 newPosition) override;

    private:
        juce::InputStream& source;
        juce::int64 dataStart = 0;
        juce::int64 totalLength = 0;
        juce::int64 position = 0;
    };

    explicit MemoryBasedZipUncompressor (const juce::File& archiveFile);

    /** An archive already in memory (an entry of another archive). */
    explicit MemoryBasedZipUncompressor (juce::MemoryBlock archiveBytes);

    /** Directory entries found; 0 when the file is missing or not an archive. */
    int getNumEntries() const noexcept { return (int) entries.size(); }

    /** How opening the archive's file went (opened for an archive in memory). */
    file::OpenOutcome getOpenOutcome() const noexcept { return openOutcome; }
    const std::vector<ZipEntryInfo>& getEntries() const noexcept { return entries; }

    /** How many bytes all entries of this archive may inflate to together. */
    juce::int64 getInflationBudget() const noexcept;

    /** Inflates every entry; returns an error text, empty on success. */
    juce::String uncompressAll();

    /** Inflates the entries the filter wants, within the same bounds; the others are never
        read, so files of other kinds beside them cost nothing. */
    juce::String uncompressEntries (const std::function<bool (const ZipEntryInfo&)>& wanted);

    /** The bytes of an entry (names compared exactly), or nullptr when there is none. */
    const juce::MemoryBlock* getEntryData (const juce::String& name) const;

private:
    void readCentralDirectory();
    juce::int64 findEndRecord (int& numEntries, juce::int64& directoryOffset);

    juce::File file;
    std::unique_ptr<juce::InputStream> input;
    juce::int64 archiveSize = 0;
    file::OpenOutcome openOutcome = file::OpenOutcome::opened;
    std::vector<ZipEntryInfo> entries;
    std::map<juce::String, juce::MemoryBlock> entryData;
};
