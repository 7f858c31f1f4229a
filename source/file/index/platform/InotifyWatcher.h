#pragma once

#include <juce_core/juce_core.h>
#include <unordered_map>
#include <vector>

namespace file::index
{
/** Tells which files in a set of folders were written, moved or deleted, through inotify. */
class InotifyWatcher
{
public:
    InotifyWatcher();
    ~InotifyWatcher();

    enum class Added
    {
        watching,
        limitReached, ///< the user's watch limit: the folder has to be looked at otherwise
        failed
    };

    Added watch (const juce::String& folder);
    void unwatchAll();

    struct Change
    {
        juce::String path;
        bool isFolder = false;
        bool gone = false; ///< deleted or moved away; otherwise written, moved in or (a folder) made
    };

    /** Waits up to the time for changes, or until wake() is called. */
    std::vector<Change> wait (int milliseconds);

    /** Ends a wait() from another thread. */
    void wake();

private:
    int inotifyFd = -1;
    int wakeFd = -1;
    std::unordered_map<int, juce::String> folderOf;
};
} // namespace file::index
