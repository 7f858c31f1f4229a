#include "file/SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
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

/** The bytes in a new hidden file beside the target, with the given mode, flushed to disk.
    The file has no name until it is whole (O_TMPFILE), so a write that is killed leaves
    nothing; giveName() links it into the folder. Where the file system has no unnamed files,
    it is written under a temporary name from the start, as before. */
class TemporaryFile
{
public:
    TemporaryFile (const juce::File& target, const void* data, size_t numBytes, mode_t mode)
{
        const auto folder = target.getParentDirectory().getFullPathName();
        fd = ::open (folder.toRawUTF8(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);

    if (fd < 0)
    {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            {
                failure = SafeFileWriter::Result::cannotCreate;
                return;
    }

            path = temporaryPattern (target);
            fd = ::mkostemp (path.data(), O_CLOEXEC);

            if (fd < 0)
    {
                failure = SafeFileWriter::Result::cannotCreate;
                return;
            }
    }

        const bool written = writeAll (fd, static_cast<const char*> (data), numBytes) && ::fchmod (fd, mode) == 0 && ::fsync (fd) == 0;

        if (! written)
            failure = SafeFileWriter::Result::writeFailed;
    }

    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close (fd);

        if (! path.empty())
            ::unlink (path.c_str());
    }

    bool ok() const noexcept { return failure == SafeFileWriter::Result::ok; }
    SafeFileWriter::Result getFailure() const noexcept { return failure; }

    /** Gives the whole file a temporary name beside the target (for a rename over it); the
        name goes again with this object unless taken by a rename. */
    bool giveTemporaryName (const juce::File& target)
    {
        if (! path.empty())
            return true;

        // Extremely short-lived: only between this link and the rename that follows.
        auto name = temporaryPattern (target);

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            auto candidate = name;
            const auto random = juce::String::toHexString (juce::Random::getSystemRandom().nextInt (0x1000000)).paddedLeft ('0', 6);
            candidate.replace (candidate.size() - 6, 6, random.toStdString());

            if (linkAs (candidate))
            {
                path = candidate;
                return true;
            }

            if (errno != EEXIST)
                return false;
        }

        return false;
    }

    /** Links the file under the name, which must not exist; false with errno set otherwise. */
    bool linkAs (const std::string& name)
    {
        if (! path.empty())
            return ::link (path.c_str(), name.c_str()) == 0;

        const auto self = "/proc/self/fd/" + std::to_string (fd);
        return ::linkat (AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }

    /** After a rename took the name: nothing is left to remove. */
    void nameTaken() { path.clear(); }

    const std::string& getPath() const noexcept { return path; }

private:
    static std::string temporaryPattern (const juce::File& target)
    {
        // The writer's process number in the name tells a file left by a killed save from one
        // another running save is writing.
        return target.getParentDirectory()
            .getChildFile ("." + target.getFileName() + ".tmp-" + juce::String ((int) ::getpid()) + "-XXXXXX")
            .getFullPathName()
            .toStdString();
    }

    int fd = -1;
    std::string path;
    SafeFileWriter::Result failure = SafeFileWriter::Result::ok;
};

/** A name of our temporary files: ".NAME.tmp-PID-XXXXXX", or ".NAME.tmp-XXXXXX" from older
    versions, which named no process. */
bool isTemporaryName (const juce::String& name, int& pid)
{
    const auto marker = name.lastIndexOf (".tmp-");

    if (! name.startsWithChar ('.') || marker < 2)
        return false;

    const auto tail = name.substring (marker + 5);
    const auto random = tail.fromLastOccurrenceOf ("-", false, false);
    const auto process = tail.upToLastOccurrenceOf ("-", false, false);
    const auto isRandom = [] (const juce::String& s)
    { return s.length() == 6 && s.containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"); };

    if (! tail.containsChar ('-'))
    {
        pid = 0;
        return isRandom (tail);
    }

    pid = process.getIntValue();
    return isRandom (random) && process.containsOnly ("0123456789") && pid > 0;
}
} // namespace

void SafeFileWriter::removeLeftTemporaryFiles (const juce::File& folder)
{
    const auto now = juce::Time::getCurrentTime();

    for (const auto& item : juce::RangedDirectoryIterator (folder, false, ".*.tmp-*", juce::File::findFiles))
    {
        const auto file = item.getFile();
        int pid = 0;

        if (! isTemporaryName (file.getFileName(), pid))
            continue;

        struct stat info;

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        // One of a process that ended is left over; one of an older version, which named no
        // process, once it has not changed for a minute (no save takes that long).
        const bool left = pid > 0 ? pid != (int) ::getpid() && ::kill (pid, 0) != 0 && errno == ESRCH
                                  : now - juce::Time ((juce::int64) info.st_mtim.tv_sec * 1000) > juce::RelativeTime::minutes (1);

        if (left)
            ::unlink (file.getFullPathName().toRawUTF8());
    }
}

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

    TemporaryFile temporary (target, data, numBytes, modeForNewFile (target));

    if (! temporary.ok())
        return temporary.getFailure() == Result::cannotCreate && target.existsAsFile() ? Result::cannotReplaceTarget
                                                                                       : temporary.getFailure();

    // No call replaces a file with an unnamed one: the whole file gets a name for the rename.
    if (! temporary.giveTemporaryName (target))
        return target.existsAsFile() ? Result::cannotReplaceTarget : Result::cannotCreate;

    if (::rename (temporary.getPath().c_str(), target.getFullPathName().toRawUTF8()) != 0)
        return Result::cannotReplaceTarget;

    temporary.nameTaken();

    // The rename is only durable once the folder's entry is on disk too. The new content is
    // in place either way, so a folder that cannot be flushed does not fail the save.
    syncFolder (folder);
    removeLeftTemporaryFiles (folder);
    return Result::ok;
}

SafeFileWriter::Result SafeFileWriter::createWithData (const juce::File& target, const void* data, size_t numBytes, int mode)
{
    if (! target.getParentDirectory().isDirectory())
        return Result::cannotCreate;

    TemporaryFile temporary (target, data, numBytes, (mode_t) mode);

    if (! temporary.ok())
        return temporary.getFailure();

    // A link never replaces: a name taken meanwhile fails instead of being overwritten.
    if (! temporary.linkAs (target.getFullPathName().toStdString()))
        return errno == EEXIST ? Result::cannotReplaceTarget : Result::cannotCreate;

    syncFolder (target.getParentDirectory());
    removeLeftTemporaryFiles (target.getParentDirectory());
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
