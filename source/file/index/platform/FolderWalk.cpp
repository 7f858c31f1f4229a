/*
 * Walks folder trees and collects the files a kind rule accepts, with their size and time. walk()
 * keeps a stack of pending folders instead of recursing and appends to the public lists.
 * fileFrom() decides for both walk() and look(), so a single path meets the same tests of type,
 * size and kind. The set of entered folders lasts as long as the object, so several walks with it
 * do not enter a folder twice.
 */
#include "file/index/platform/FolderWalk.h"
#include <dirent.h>
#include <sys/stat.h>

namespace file::index
{
namespace
{
juce::int64 millisecondsOf (const struct stat& info)
{
    // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
    return (juce::int64) info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000;
}

std::optional<FoundFile> fileFrom (const juce::String& path, const struct stat& info, const FolderWalk::KindRule& kindOf)
{
    // Tested before the rule is asked; a file of exactly 64 MiB still passes.
    if (! S_ISREG (info.st_mode) || info.st_size > FolderWalk::maximumFileSize)
        return {};

    auto kind = kindOf (juce::File (path));

    if (kind.isEmpty())
        return {};

    return FoundFile { path, std::move (kind), (juce::int64) info.st_size, millisecondsOf (info) };
}
} // namespace

std::optional<FoundFile> FolderWalk::look (const juce::String& path, const KindRule& kindOf)
{
    struct stat info;
    return ::stat (path.toRawUTF8(), &info) == 0 ? fileFrom (path, info, kindOf) : std::nullopt;
}

bool FolderWalk::walk (const juce::String& folder, const KindRule& kindOf, bool recursive)
{
    std::vector<juce::String> pending { folder.trimCharactersAtEnd ("/") };

    while (! pending.empty())
    {
        // Asked once per folder, so a stop waits for the current folder's entries, and what was
        // found until then stays in the lists.
        if (stop && stop())
            return false;

        const auto current = pending.back();
        pending.pop_back();

        struct stat folderInfo;

        // Links are followed, so a folder reached twice (a loop, or two roots that meet) is entered once.
        if (::stat (current.toRawUTF8(), &folderInfo) != 0 || ! S_ISDIR (folderInfo.st_mode)
            || ! entered.insert ({ (juce::uint64) folderInfo.st_dev, (juce::uint64) folderInfo.st_ino }).second)
            continue;

        auto* directory = ::opendir (current.toRawUTF8());

        if (directory == nullptr)
            continue;

        folders.push_back (current);

        while (const auto* entry = ::readdir (directory))
        {
            // Besides hidden entries this drops "." and "..", which would lead back to this folder
            // and its parent.
            if (entry->d_name[0] == '.')
                continue;

            const auto path = current + "/" + juce::String::fromUTF8 (entry->d_name);
            struct stat info;

            // Fails for a broken link, or a file deleted since it was listed.
            if (::stat (path.toRawUTF8(), &info) != 0)
                continue;

            if (S_ISDIR (info.st_mode))
            {
                if (recursive)
                    pending.push_back (path);
            }
            else if (auto found = fileFrom (path, info, kindOf))
            {
                files.push_back (std::move (*found));
            }
        }

        ::closedir (directory);
    }

    return true;
}
} // namespace file::index
