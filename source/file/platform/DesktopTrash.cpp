#include "file/platform/DesktopTrash.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file
{
namespace
{
// The original path as a URL path: every byte escaped but the unreserved ones and the slashes.
juce::String escapedPath (const juce::File& item)
{
    juce::String escaped;

    for (const auto* c = item.getFullPathName().toRawUTF8(); *c != 0; ++c)
    {
        const auto byte = (unsigned char) *c;

        if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) && byte < 0x80)
            escaped << (char) byte;
        else if (juce::String ("-._~/").containsChar ((juce::juce_wchar) byte))
            escaped << (char) byte;
        else
            escaped << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }

    return escaped;
}

// Creates the record under a name no trashed item has; the exclusive create makes it the
// claim on the name, as two programs may trash at once.
juce::String claimName (const juce::File& files, const juce::File& info, const juce::String& record, const juce::File& item)
{
    const auto stem = item.getFileNameWithoutExtension();
    const auto extension = item.getFileExtension();

    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const auto name = (attempt == 1 ? stem : stem + " " + juce::String (attempt)) + extension;

        if (files.getChildFile (name).exists() || files.getChildFile (name).isSymbolicLink())
            continue;

        const auto recordFile = info.getChildFile (name + ".trashinfo");
        const int fd = ::open (recordFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return {};
        }

        const auto* bytes = record.toRawUTF8();
        const auto size = record.getNumBytesAsUTF8();
        const bool written = ::write (fd, bytes, size) == (ssize_t) size;

        if (::close (fd) != 0 || ! written)
        {
            recordFile.deleteFile();
            return {};
        }

        return name;
    }

    return {};
}
} // namespace

juce::File getDesktopTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome) ? juce::File (dataHome) : juce::File ("~/.local/share");
    return base.getChildFile ("Trash");
}

bool moveToDesktopTrash (const juce::File& item)
{
    if (! item.exists() && ! item.isSymbolicLink())
        return false;

    const auto trash = getDesktopTrashFolder();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");

    trash.getParentDirectory().createDirectory();

    for (const auto& folder : { trash, files, info })
        if (! folder.isDirectory() && ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0)
            return false;

    const auto record = "[Trash Info]\nPath=" + escapedPath (item) + "\nDeletionDate="
                        + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    const auto name = claimName (files, info, record, item);

    if (name.isEmpty())
        return false;

    // A rename only: across file systems it fails, and the item stays where it was.
    if (::rename (item.getFullPathName().toRawUTF8(), files.getChildFile (name).getFullPathName().toRawUTF8()) != 0)
    {
        info.getChildFile (name + ".trashinfo").deleteFile();
        return false;
    }

    return true;
}
} // namespace file
