#include "file/index/SoundFingerprint.h"

namespace file::index
{
juce::String soundFingerprint (const x47263_data::ProgramBinary& binary)
{
    using namespace x47263_data;

    // 64-bit FNV-1a over every byte but the name's, then a final mix so nearby sounds spread
    // over all bits: among a few million sounds no two meet by chance.
    juce::uint64 hash = 0xcbf29ce484222325ull;

    for (int i = 0; i < programBinarySize; ++i)
    {
        if (i >= ProgramField::name && i < ProgramField::name + ProgramField::nameLength)
            continue;

        hash = (hash ^ binary[(size_t) i]) * 0x100000001b3ull;
    }

    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ull;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebull;
    hash ^= hash >> 31;
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

juce::int64 fingerprintValue (const juce::String& hex) { return (juce::int64) std::strtoull (hex.toRawUTF8(), nullptr, 16); }

juce::String fingerprintText (juce::int64 value) { return juce::String::toHexString (value).paddedLeft ('0', 16); }
} // namespace file::index
