#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace file
{
/** How opening a file for reading went. */
enum class OpenOutcome
{
    opened,
    missing,
    notRegular, ///< a pipe, device or socket: never read, as reading could wait for ever
    failed      ///< a folder, no permission, or another error of the system
};

/** The one way a file of the user or of the history is opened for reading. A path-only check
    before a blocking open races with the file being replaced and still waits on a pipe, so
    the file is opened without waiting (O_NONBLOCK) and its type checked on the descriptor:
    only a regular file is read. */
class RegularFileInputStream : public juce::InputStream
{
public:
    /** The file, open; null with the reason otherwise. */
    static std::unique_ptr<RegularFileInputStream> open (const juce::File& file, OpenOutcome& outcome);

    ~RegularFileInputStream() override;

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    RegularFileInputStream (int descriptor, juce::int64 length) : fd (descriptor), size (length) {}

    int fd;
    juce::int64 size;
    juce::int64 position = 0;
};

/** Reads a whole regular file of at most maxBytes into data (which it replaces). A file over
    the bound (also one that grows past it while read) gives tooLarge and no data. */
struct LoadedFile
{
    OpenOutcome outcome = OpenOutcome::failed;
    bool tooLarge = false;

    bool ok() const noexcept { return outcome == OpenOutcome::opened && ! tooLarge; }
};

LoadedFile loadRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

/** A few words on why a file was not read, in English, for the command line and the log. */
const char* describe (OpenOutcome outcome);
} // namespace file
