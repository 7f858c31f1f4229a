#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace data
{
/** The bytes of one sectioned container. */
class SerializedData
{
public:
    SerializedData() = default;
    explicit SerializedData (juce::MemoryBlock bytes) : block (std::move (bytes)) {}
    SerializedData (const void* bytes, size_t numBytes) : block (bytes, numBytes) {}

    juce::MemoryBlock& getBlock() noexcept { return block; }
    const juce::MemoryBlock& getBlock() const noexcept { return block; }
    size_t getSize() const noexcept { return block.getSize(); }

private:
    juce::MemoryBlock block;
};

/** Every header, top or section, takes this many bytes. */
constexpr int serializedHeaderSize = 32;

/** Reads one 32-byte header at the stream's position and leaves the stream where the
    header says its payload starts. */
class SerializedDataHeaderReader
{
public:
    explicit SerializedDataHeaderReader (juce::InputStream& source) : stream (source) {}

    /** False when not even one byte of the tag is there. */
    bool readHeader();

    juce::String tag;
    uint16_t headerLength = 0;
    int32_t payloadLength = 0;
    uint16_t reserved[3] = {};
    int32_t itemCount = 0;
    int32_t reserved2 = 0;

private:
    juce::InputStream& stream;
};

class SerializedDataHeaderWriter
{
public:
    explicit SerializedDataHeaderWriter (juce::OutputStream& target) : stream (target) {}

    void writeHeader();

    juce::String tag;
    int32_t payloadLength = 0;
    int32_t itemCount = 0;

private:
    juce::OutputStream& stream;
};

struct SerializedSection
{
    juce::String tag;
    uint16_t reserved[3] = {};
    juce::MemoryBlock payload;
};

/** Parses a container in place; the SerializedData must outlive the reader. */
class SerializedSectionDataReader
{
public:
    explicit SerializedSectionDataReader (const SerializedData& source);

    bool parse();

    const juce::String& getTag() const noexcept { return tag; }
    const std::vector<SerializedSection>& getSections() const noexcept { return sections; }

private:
    juce::MemoryInputStream stream;
    juce::String tag;
    std::vector<SerializedSection> sections;
};

/** Appends a container to a SerializedData: sections first, the top header last. */
class SerializedSectionDataWriter
{
public:
    explicit SerializedSectionDataWriter (SerializedData& target);

    void addSection (const juce::String& tag, const juce::MemoryBlock& payload);
    void addSection (const juce::String& tag, const void* payload, size_t numBytes);
    void finish (const juce::String& tag);

private:
    juce::MemoryOutputStream stream;
    int64_t topHeaderPosition = 0;
    int32_t sectionCount = 0;
    int64_t totalLength = 0;
};
} // namespace data
