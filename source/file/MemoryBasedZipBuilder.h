#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** Builds a zip archive in memory from named byte blocks. The output depends only on the
    entries: a fixed date, no attributes, no data descriptors or extra fields. */
class MemoryBasedZipBuilder
{
public:
    static constexpr int defaultCompressionLevel = 5;
    /** 1 January 2013, 00:00:00 in the zip format's date and time fields. */
    static constexpr juce::uint16 fixedDate = 16929;
    static constexpr juce::uint16 fixedTime = 0;

    struct DataEntry
    {
        juce::String name;
        juce::String storedPathName;
        juce::MemoryBlock data;
        int compressionLevel = defaultCompressionLevel;

        juce::uint32 compressedSize = 0;
        juce::uint32 headerOffset = 0;
        juce::uint32 checksum = 0;
    };

    /** Copies the bytes; an empty storedPathName stores the entry under its name. */
    void addEntry (const juce::String& name, const void* bytes, size_t numBytes, const juce::String& storedPathName = {});
    void addEntry (const juce::String& name, const juce::MemoryBlock& bytes, const juce::String& storedPathName = {});

    /** Writes the whole archive at the stream's position; false when compressing failed. */
    bool writeToStream (juce::OutputStream& target);

    int getNumEntries() const noexcept { return (int) entries.size(); }

private:
    std::vector<DataEntry> entries;
};

namespace file
{
/** CRC-32 as the zip format defines it (reflected polynomial 0xEDB88320). */
juce::uint32 updateCrc32 (juce::uint32 crc, const void* bytes, size_t numBytes) noexcept;
} // namespace file
