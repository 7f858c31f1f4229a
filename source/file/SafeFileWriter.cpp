#include "file/SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file
{
namespace
{
// Linux gives up on a chain of links after 40; so do we.
constexpr int maxLinkHops = 40;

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

// The process umask, read without setting it: umask() can only be read by changing it,
// which would race with other threads creating files.
mode_t currentUmask()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith ("Umask:"))
            return (mode_t) (std::strtol (line.fromFirstOccurrenceOf (":", false, false).trim().toRawUTF8(), nullptr, 8) & 0777);

    return 022;
}

mode_t modeForNewFile (const juce::File& target)
{
    struct stat info;

    if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0)
        return info.st_mode & 07777;

    return (mode_t) (0644 & ~currentUmask());
}

bool syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return false;

    const bool synced = ::fsync (fd) == 0;
    ::close (fd);
    return synced;
}

/** The bytes in a new hidden file beside the target, with the given mode, flushed to disk. */
struct TemporaryFile
{
    bool ok = false;
    SafeFileWriter::Result failure = SafeFileWriter::Result::ok;
    std::string path;
};

TemporaryFile writeTemporaryBeside (const juce::File& target, const void* data, size_t numBytes, mode_t mode)
{
    TemporaryFile temporary;
    temporary.path = target.getParentDirectory().getChildFile ("." + target.getFileName() + ".tmp-XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkostemp (temporary.path.data(), O_CLOEXEC);

    if (fd < 0)
    {
        temporary.failure = SafeFileWriter::Result::cannotCreate;
        return temporary;
    }

    const bool written = writeAll (fd, static_cast<const char*> (data), numBytes)
                         && ::fchmod (fd, mode) == 0
                         && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;

    if (! (written && closed))
    {
        ::unlink (temporary.path.c_str());
        temporary.failure = SafeFileWriter::Result::writeFailed;
        return temporary;
    }

    temporary.ok = true;
    return temporary;
}
} // namespace

juce::File SafeFileWriter::resolveLinks (const juce::File& path)
{
    auto current = path;

    for (int hop = 0; hop < maxLinkHops; ++hop)
    {
        char buffer[PATH_MAX];
        const auto length = ::readlink (current.getFullPathName().toRawUTF8(), buffer, sizeof (buffer) - 1);

        if (length < 0)
            return current;

        const auto linkText = juce::String::fromUTF8 (buffer, (int) length);
        current = current.getParentDirectory().getChildFile (linkText);
    }

    return current; // a loop: writing will fail on it as it should
}

SafeFileWriter::Result SafeFileWriter::replaceWithData (const juce::File& path, const void* data, size_t numBytes)
{
    const auto target = resolveLinks (path);

    if (target.isDirectory() || (target.existsAsFile() && ! target.hasWriteAccess()))
        return Result::cannotReplaceTarget;

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return Result::cannotCreate;

    const auto temporary = writeTemporaryBeside (target, data, numBytes, modeForNewFile (target));

    if (! temporary.ok)
        return temporary.failure == Result::cannotCreate && target.existsAsFile() ? Result::cannotReplaceTarget : temporary.failure;

    const auto& pattern = temporary.path;

    if (::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (pattern.c_str());
        return Result::cannotReplaceTarget;
    }

    // The rename is only durable once the folder's entry is on disk too. The new content is
    // in place either way, so a folder that cannot be flushed does not fail the save.
    syncFolder (folder);
    return Result::ok;
}

SafeFileWriter::Result SafeFileWriter::createWithData (const juce::File& target, const void* data, size_t numBytes, int mode)
{
    if (! target.getParentDirectory().isDirectory())
        return Result::cannotCreate;

    const auto temporary = writeTemporaryBeside (target, data, numBytes, (mode_t) mode);

    if (! temporary.ok)
        return temporary.failure;

    // link() never replaces: a name taken meanwhile fails instead of being overwritten.
    const bool linked = ::link (temporary.path.c_str(), target.getFullPathName().toRawUTF8()) == 0;
    const auto linkError = errno;
    ::unlink (temporary.path.c_str());

    if (! linked)
        return linkError == EEXIST ? Result::cannotReplaceTarget : Result::cannotCreate;

    syncFolder (target.getParentDirectory());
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

juce::File SafeFileWriter::createUniqueFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                                             const void* data, size_t numBytes)
{
    auto pattern = folder.getChildFile (prefix + "XXXXXX" + suffix).getFullPathName().toStdString();
    const int fd = ::mkostemps (pattern.data(), (int) suffix.getNumBytesAsUTF8(), O_CLOEXEC);

    if (fd < 0)
        return {};

    const bool written = writeAll (fd, static_cast<const char*> (data), numBytes);

    if (::close (fd) != 0 || ! written)
    {
        ::unlink (pattern.c_str());
        return {};
    }

    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}
} // namespace file
