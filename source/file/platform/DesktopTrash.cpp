/*
 * Moves a file into the user's trash in two steps: an info file takes a name in "info", then the
 * file is renamed to that name in "files". Both folders are made when missing. If the rename
 * fails, the info file is removed again.
 */
#include "file/platform/DesktopTrash.h"
#include "file/SafeFileWriter.h"
#include <cstdio>

namespace file
{
juce::File DesktopTrash::getTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Trash");
}

bool DesktopTrash::moveToTrash (const juce::File& file)
{
    const auto trash = getTrashFolder();
    const auto files = trash.getChildFile ("files"), info = trash.getChildFile ("info");

    if (! file.existsAsFile() || ! files.createDirectory() || ! info.createDirectory())
        return false;

    // The info file claims the name first, as the specification asks.
    const auto text = "[Trash Info]\nPath=" + juce::URL::addEscapeChars (file.getFullPathName(), false).replace ("%2F", "/")
                      + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    // The first try keeps the file's own name; later ones number it, so Bass.syx becomes Bass
    // 2.syx, then Bass 3.syx. After 998 names the move is given up.
    juce::String name = file.getFileName();

    for (int attempt = 2; attempt < 1000; ++attempt)
    {
        const auto infoFile = info.getChildFile (name + ".trashinfo");

        if (SafeFileWriter::createWithData (infoFile, text.toRawUTF8(), text.getNumBytesAsUTF8(), 0600) == SafeFileWriter::Result::ok)
        {
            // rename(): the same file system, so the move is one step; another one is not supported here.
            if (std::rename (file.getFullPathName().toRawUTF8(), files.getChildFile (name).getFullPathName().toRawUTF8()) == 0)
                return true;

            // Left behind, it would list a file in the trash that is still in its old place.
            infoFile.deleteFile();
            return false;
        }

        name = file.getFileNameWithoutExtension() + " " + juce::String (attempt) + file.getFileExtension();
    }

    return false;
}
} // namespace file
