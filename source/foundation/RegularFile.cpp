/*
 * Opens files without blocking, accepts only regular ones, and reads them whole up to a size
 * bound. loadRegularFile opens the stream, which owns its descriptor, and reports both the open
 * outcome and an excess of size in one result.
 */
#include "foundation/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file
{
std::unique_ptr<RegularFileInputStream> RegularFileInputStream::open (const juce::File& file, OpenOutcome& outcome)
{
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
    {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        outcome = errno == ENOENT || errno == ENOTDIR ? OpenOutcome::missing : OpenOutcome::failed;
        return {};
    }

    struct stat info;

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        // A folder is no file to read; anything else that is not a regular file could block.
        outcome = S_ISDIR (info.st_mode) ? OpenOutcome::failed : OpenOutcome::notRegular;
        ::close (fd);
        return {};
    }

    outcome = OpenOutcome::opened;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<RegularFileInputStream> (new RegularFileInputStream (fd, (juce::int64) info.st_size));
}

RegularFileInputStream::~RegularFileInputStream()
{
    ::close (fd);
}

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    int done = 0;

    // pread may return fewer bytes than asked for, so it is repeated until the request is filled.
    // A signal only causes a retry; end of file or an error ends the loop with what was read so
    // far.
    while (done < maxBytesToRead)
    {
        const auto got = ::pread (fd, static_cast<char*> (destBuffer) + done, (size_t) (maxBytesToRead - done), (off_t) position);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        done += (int) got;
        position += got;
    }

    // A file that grew while it was read: the length follows what is there.
    size = juce::jmax (size, position);
    return done;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    position = juce::jmax<juce::int64> (0, newPosition);
    return true;
}

LoadedFile loadRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    LoadedFile result;
    data.reset();
    auto in = RegularFileInputStream::open (file, result.outcome);

    if (in == nullptr)
        return result;

    // The length may grow while the file is read: what is read is bounded too.
    if (in->getTotalLength() > maxBytes || in->readIntoMemoryBlock (data, (ssize_t) maxBytes + 1) > (size_t) maxBytes)
    {
        // The read asks for one byte beyond the bound: with maxBytes 100, getting 101 bytes proves
        // the file too large. The outcome stays opened, so callers need ok() to notice.
        result.tooLarge = true;
        data.reset();
    }

    return result;
}

const char* describe (OpenOutcome outcome)
{
    switch (outcome)
    {
        case OpenOutcome::opened:
            return "opened";
        case OpenOutcome::missing:
            return "no such file";
        case OpenOutcome::notRegular:
            return "not a regular file (a pipe, device or socket): skipped";
        case OpenOutcome::failed:
            break;
    }

    return "could not be opened";
}
} // namespace file
