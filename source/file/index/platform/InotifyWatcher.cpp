/*
 * Turns inotify events into Change records with full paths. watch() registers one folder, without
 * its subfolders, and remembers it under its descriptor; wait() polls inotify together with an
 * eventfd, drains the queued events and finds each folder by descriptor. The map has no lock, so
 * only wake() may be called while another thread is in wait().
 */
#include "file/index/platform/InotifyWatcher.h"
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace file::index
{
InotifyWatcher::InotifyWatcher()
    : inotifyFd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC)),
      wakeFd (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

InotifyWatcher::~InotifyWatcher()
{
    if (inotifyFd >= 0)
        ::close (inotifyFd);

    if (wakeFd >= 0)
        ::close (wakeFd);
}

InotifyWatcher::Added InotifyWatcher::watch (const juce::String& folder)
{
    // Files appear complete with a write closed or a rename into place (the safe writer's way).
    constexpr auto events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ONLYDIR;
    const auto descriptor = inotifyFd >= 0 ? inotify_add_watch (inotifyFd, folder.toRawUTF8(), events) : -1;

    // ENOSPC is the kernel's answer when the user's watches are used up.
    if (descriptor < 0)
        return errno == ENOSPC ? Added::limitReached : Added::failed;

    folderOf[descriptor] = folder;
    return Added::watching;
}

void InotifyWatcher::unwatchAll()
{
    for (const auto& [descriptor, folder] : folderOf)
        inotify_rm_watch (inotifyFd, descriptor);

    // Each removal still queues an IN_IGNORED event; with the map empty, wait() passes over it.
    folderOf.clear();
}

void InotifyWatcher::wake()
{
    // The eventfd adds this to a counter, so a wake sent before wait() starts is kept and ends
    // that wait at once.
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
}

std::vector<InotifyWatcher::Change> InotifyWatcher::wait (int milliseconds)
{
    std::vector<Change> changes;
    pollfd descriptors[] = { { inotifyFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };

    if (::poll (descriptors, 2, milliseconds) <= 0)
        return changes;

    uint64_t wakes = 0;
    // Sets the counter back to zero; otherwise every later poll would return immediately.
    [[maybe_unused]] const auto woken = ::read (wakeFd, &wakes, sizeof (wakes));

    alignas (inotify_event) char buffer[16384];

    for (;;)
    {
        const auto length = ::read (inotifyFd, buffer, sizeof (buffer));

        if (length <= 0)
            break;

        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            // The record is a fixed header plus len bytes of padded name. The offset moves on
            // before any continue below, or the loop would stay on the same event.
            offset += (ssize_t) (sizeof (inotify_event) + event->len);

            const auto folder = folderOf.find (event->wd);

            if (folder == folderOf.end())
                continue;

            if ((event->mask & IN_IGNORED) != 0)
            {
                folderOf.erase (folder);
                continue;
            }

            const bool isFolder = (event->mask & IN_ISDIR) != 0;

            // A new file is taken when its writer closes it; a new folder at once.
            if (event->len == 0 || ((event->mask & IN_CREATE) != 0 && ! isFolder))
                continue;

            // A rename between watched folders gives two changes: the old path as gone, the new
            // one as present.
            changes.push_back ({ folder->second + "/" + juce::String::fromUTF8 (event->name), isFolder,
                                 (event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0 });
        }
    }

    return changes;
}
} // namespace file::index
