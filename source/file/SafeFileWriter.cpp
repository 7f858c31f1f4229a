#include "file/SafeFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file
{
namespace
{
bool writeAll (int fd, const char* bytes, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto written = ::write (fd, bytes, numBytes);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        bytes += written;
        numBytes -= (size_t) written;
    }

    return true;
}

mode_t modeForNewFile (const juce::File& target)
{
    struct stat info;

    if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0)
        return info.st_mode & 07777;

    const auto mask = ::umask (0);
    ::umask (mask);
    return (mode_t) (0666 & ~mask);
}
} // namespace

SafeFileWriter::Result SafeFileWriter::replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.isDirectory() || (target.existsAsFile() && ! target.hasWriteAccess()))
        return Result::cannotReplaceTarget;

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return Result::cannotCreate;

    auto pattern = folder.getChildFile ("." + target.getFileName() + ".tmp-XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp (pattern.data());

    if (fd < 0)
        return Result::cannotCreate;

    const bool written = writeAll (fd, static_cast<const char*> (data), numBytes)
                         && ::fchmod (fd, modeForNewFile (target)) == 0
                         && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;

    if (! (written && closed))
    {
        ::unlink (pattern.c_str());
        return Result::writeFailed;
    }

    if (::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (pattern.c_str());
        return Result::cannotReplaceTarget;
    }

    return Result::ok;
}

SafeFileWriter::Result SafeFileWriter::replaceWithText (const juce::File& target, const juce::String& utf8Text)
{
    return replaceWithData (target, utf8Text.toRawUTF8(), utf8Text.getNumBytesAsUTF8());
}

int toWriteError (SafeFileWriter::Result result) noexcept
{
    switch (result)
    {
        case SafeFileWriter::Result::ok: return WriteErrorNoError;
        case SafeFileWriter::Result::cannotReplaceTarget: return WriteErrorDeleteFile;
        case SafeFileWriter::Result::cannotCreate: return WriteErrorOpenFile;
        case SafeFileWriter::Result::writeFailed: break;
    }

    return WriteErrorWriteData;
}
} // namespace file
