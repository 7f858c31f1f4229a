/*
 * Turns SysEx from Standard MIDI Files and from hex text into content, and packs finished messages
 * into a MIDI file. Both readers push raw bytes through a SysExStreamFramer into a
 * SysExDumpCollector built on the caller's SysExContent. They call interrupt() where a byte stream
 * breaks or ends, so bytes on either side of that point are not taken for one message.
 */
#include "file/DumpFiles.h"

namespace x47263_file
{
file::StandardMidiFileReader::Result readMidiFileDumps (const void* data, size_t numBytes, SysExContent& content)
{
    // One byte stream per track: a track's continuation packets belong to its own F0 event.
    struct Tracks final : file::StandardMidiFileReader::Handler
    {
        explicit Tracks (SysExContent& c) : collector (c) {}

        void trackStarted (int) override { framer = std::make_unique<SysExStreamFramer> (collector); }

        void sysExEvent (int, uint8_t status, const uint8_t* bytes, size_t size) override
        {
            // Packets with another status carry no message byte in it, so just their data goes in
            // and a message begun by an earlier F0 event carries on.
            if (status != 0xF0)
            {
                framer->add (bytes, size);
                return;
            }

            // In one piece with its F0, a whole message takes the framer's quick way.
            message.assign (1, status);
            message.insert (message.end(), bytes, bytes + size);
            framer->add (message.data(), message.size());
        }

        void trackEnded (int) override
        {
            // The interrupt must come before the reset: it closes a message the track left
            // unfinished while its framer still exists.
            framer->interrupt();
            framer.reset();
        }

        // Declared before framer, so it is destroyed after the framer that was built on it.
        SysExDumpCollector collector;
        std::unique_ptr<SysExStreamFramer> framer;
        std::vector<uint8_t> message;
    } tracks (content);

    return file::StandardMidiFileReader::parse (static_cast<const uint8_t*> (data), numBytes, tracks);
}

juce::MemoryBlock makeMidiFileOfDumps (const juce::MemoryBlock& sysExMessages)
{
    return file::StandardMidiFileWriter::write (file::StandardMidiFileWriter::splitSysEx (sysExMessages.getData(), sysExMessages.getSize()));
}

//==============================================================================
namespace
{
int hexValue (juce::juce_wchar c) noexcept
{
    if (c >= '0' && c <= '9')
        return (int) (c - '0');

    if (c >= 'a' && c <= 'f')
        return (int) (c - 'a' + 10);

    if (c >= 'A' && c <= 'F')
        return (int) (c - 'A' + 10);

    return -1;
}

// Bytes of multi-byte UTF-8 characters are 0x80 or above, so they separate words just as
// punctuation does.
bool isWordCharacter (uint8_t c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A word of one or two hex digits, with or without 0x in front; -1 for any other word.
int byteOfWord (const uint8_t* word, size_t length) noexcept
{
    // "0xF0" becomes "F0" and gives 15 * 16 + 0 = 240. A bare "0x" is too short to strip and fails
    // later at the x.
    if (length > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
    {
        word += 2;
        length -= 2;
    }

    // Longer words fail even when all their digits are hex, which is how an offset such as "0010"
    // is told from a byte.
    if (length == 0 || length > 2)
        return -1;

    int value = 0;

    for (size_t i = 0; i < length; ++i)
    {
        const auto digit = hexValue (word[i]);

        if (digit < 0)
            return -1;

        value = value * 16 + digit;
    }

    return value;
}
} // namespace

int readHexTextDumps (const void* utf8Text, size_t numBytes, SysExContent& content)
{
    SysExDumpCollector collector (content);
    SysExStreamFramer framer (collector);
    const auto* text = static_cast<const uint8_t*> (utf8Text);
    int bytesRead = 0;

    // Bytes go to the framer in runs, between the words that are not bytes.
    std::vector<uint8_t> run;

    for (size_t i = 0; i < numBytes;)
    {
        if (! isWordCharacter (text[i]))
        {
            ++i;
            continue;
        }

        auto end = i;

        while (end < numBytes && isWordCharacter (text[end]))
            ++end;

        const auto value = byteOfWord (text + i, end - i);

        if (value >= 0)
        {
            run.push_back ((uint8_t) value);
            ++bytesRead;
        }
        else
        {
            // The bytes before the foreign word must reach the framer first, or the interrupt
            // would come too early in the stream.
            framer.add (run.data(), run.size());
            run.clear();
            framer.interrupt();
        }

        i = end;
    }

    framer.add (run.data(), run.size());
    framer.interrupt();
    return bytesRead;
}

} // namespace x47263_file
