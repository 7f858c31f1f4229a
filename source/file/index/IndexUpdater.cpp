/*
 * Keeps the index in line with the disk from one low-priority thread, which owns the database
 * connection and the folder watches. A full pass runs first and again after new roots; between
 * passes the thread sleeps in the watcher and stores just the files that events name. Other
 * threads only set a flag, or the roots under their lock, and wake it. Progress goes back through
 * a locked copy and an async update, so the callback runs on the message thread. updateOnce() does
 * a single pass on the calling thread instead.
 */
#include "file/index/IndexPass.h"
#include "file/index/platform/InotifyWatcher.h"
#include <juce_events/juce_events.h>

namespace file::index
{
class IndexUpdater::Worker : public juce::Thread, private juce::AsyncUpdater
{
public:
    // Opens nothing and starts nothing: the database is opened in run(), on the thread that uses
    // it.
    Worker (juce::File file, Roots firstRoots, std::function<void (IndexProgress)> callback, BackgroundJobs& pool)
        : juce::Thread ("Program index"), databaseFile (std::move (file)), roots (std::move (firstRoots)),
          onProgress (std::move (callback)), jobs (pool)
    {
    }

    // The exit flag is set before the wake, so the woken loop sees it and ends. The pending update
    // is cancelled last, when the thread can no longer trigger another.
    ~Worker() override
    {
        signalThreadShouldExit();
        watcher.wake();
        stopThread (10000);
        cancelPendingUpdate();
    }

    void setRoots (Roots newRoots)
    {
        {
            const juce::ScopedLock lock (rootsLock);
            roots = std::move (newRoots);
        }

        // Raised after the roots are in place, so the pass that answers it reads the new ones. It
        // also stops a pass under way, through the shouldStop hook in runPass().
        passWanted = true;
        watcher.wake();
    }

    void recheck()
    {
        recheckWanted = true;
        watcher.wake();
    }

    void run() override
    {
        IndexDatabase database (databaseFile);

        while (! threadShouldExit())
        {
            // The flag is cleared before the pass, not after, so roots set while it runs leave the
            // flag raised for another round.
            if (passWanted.exchange (false))
                runPass (database);

            if (recheckWanted.exchange (false))
                recheckUnwatched (database);

            // Asleep until a file changes or someone wakes the watcher (new roots, a recheck, the end).
            auto changes = watcher.wait (-1);

            // A save is often several events (a temporary file, a rename): take them together.
            for (int i = 0; i < 4 && ! changes.empty(); ++i)
            {
                // At most four further waits, so a steady stream of changes cannot put off the
                // storing for ever; the first quiet wait ends the gathering.
                auto more = watcher.wait (25);

                if (more.empty())
                    break;

                changes.insert (changes.end(), more.begin(), more.end());
            }

            if (! changes.empty() && ! threadShouldExit())
                apply (database, changes);
        }
    }

private:
    // Returns a copy, so a pass or a set of changes works with one set of roots from start to end,
    // whatever setRoots() does meanwhile.
    Roots currentRoots() const
    {
        const juce::ScopedLock lock (rootsLock);
        return roots;
    }

    // Runs on the worker thread. Updates triggered before the message thread gets to them merge
    // into one, so the callback may miss steps in between but gets the latest.
    void report (const IndexProgress& progress)
    {
        {
            const juce::ScopedLock lock (progressLock);
            latest = progress;
        }

        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        IndexProgress progress;

        {
            const juce::ScopedLock lock (progressLock);
            progress = latest;
        }

        // Called outside the lock, so a slow callback does not hold up the worker's next report.
        if (onProgress)
            onProgress (progress);
    }

    // Folders the system has no watch left for are remembered here; changes in them show only at a
    // recheck or the next full pass.
    void watchFolders (const std::vector<juce::String>& folders)
    {
        for (const auto& folder : folders)
            if (watcher.watch (folder) == InotifyWatcher::Added::limitReached)
                unwatched.push_back (folder);
    }

    void runPass (IndexDatabase& database)
    {
        const auto passRoots = currentRoots();
        // Watches start afresh, since the new roots may leave out folders watched before; the
        // walked hook below adds those the pass finds.
        watcher.unwatchAll();
        unwatched.clear();

        PassHooks hooks;
        hooks.shouldStop = [this] { return threadShouldExit() || passWanted.load(); };
        hooks.report = [this] (const IndexProgress& progress) { report (progress); };
        // The pass calls this before it compares or reads files, so a file changed during the
        // reading raises an event that run() picks up afterwards.
        hooks.walked = [this] (const std::vector<juce::String>& folders) { watchFolders (folders); };
        // Kept because apply() updates its counts later and reports it again, with upToDate and
        // filesRead as this pass left them.
        last = runIndexPass (database, passRoots, false, hooks, jobs);
    }

    /** Folders beyond the watch limit: their files are compared with the index again. */
    void recheckUnwatched (IndexDatabase& database)
    {
        if (unwatched.empty())
            return;

        const auto passRoots = currentRoots();
        const auto known = database.files();
        std::vector<InotifyWatcher::Change> changes;

        for (const auto& folder : unwatched)
        {
            FolderWalk walk ([this] { return threadShouldExit(); });
            walk.walk (folder, kindRuleFor (passRoots, folder), false);
            std::set<juce::String> present;

            for (const auto& found : walk.files)
            {
                present.insert (found.path);
                const auto record = known.find (found.path);

                // The same test as in the full pass: a file counts as changed when its size or
                // time differs from the record.
                if (record == known.end() || record->second.size != found.size || record->second.modified != found.modified)
                    changes.push_back ({ found.path, false, false });
            }

            // Only files directly in the folder are compared: for /a, the record /a/b/x.syx has
            // the parent /a/b and is passed over. Subfolders without a watch have their own entry
            // in the list.
            for (const auto& [path, record] : known)
                if (path.upToLastOccurrenceOf ("/", false, false) == folder && present.count (path) == 0)
                    changes.push_back ({ path, false, true });
        }

        if (! changes.empty())
            apply (database, changes);
    }

    // Sorts the changes into files to store, files to forget and folders to forget, then writes
    // removals before additions.
    void apply (IndexDatabase& database, const std::vector<InotifyWatcher::Change>& changes)
    {
        const auto passRoots = currentRoots();
        std::vector<FoundFile> toStore;
        std::vector<juce::String> gone, goneFolders;

        std::set<juce::String> taken;

        for (const auto& change : changes)
        {
            // Names that begin with a dot are passed over, and each path is handled once, however
            // many events named it.
            if (change.path.fromLastOccurrenceOf ("/", false, false).startsWithChar ('.') || ! taken.insert (change.path).second)
                continue;

            const auto rule = kindRuleFor (passRoots, change.path);

            if (change.isFolder)
            {
                if (change.gone)
                {
                    goneFolders.push_back (change.path);
                    continue;
                }

                // A folder that appears may already hold files and subfolders that raised no event
                // of their own, so it is walked whole and its folders are watched too.
                FolderWalk walk ([this] { return threadShouldExit(); });
                walk.walk (change.path, rule);
                watchFolders (walk.folders);
                toStore.insert (toStore.end(), walk.files.begin(), walk.files.end());
            }
            // Whatever the events said, the file as it is now counts.
            else if (auto found = FolderWalk::look (change.path, rule))
            {
                toStore.push_back (std::move (*found));
            }
            else
            {
                // Nothing to index at this path now. After a rename the old path lands here, and
                // the new one, with its own event, is stored.
                gone.push_back (change.path);
            }
        }

        database.beginBatch();

        for (const auto& folder : goneFolders)
            database.removeFolder (folder);

        for (const auto& path : gone)
            database.removeFile (path);

        // Committed before storeFiles(), which opens a batch of its own. With the removals first,
        // a file found again inside a removed folder is stored afterwards and stays.
        database.commitBatch();

        if (! toStore.empty())
            storeFiles (database, toStore);

        // Counted anew from the database, since one change may add, replace or remove many files.
        last.unreadable = database.countUnreadable();
        last.filesTotal = last.filesDone = database.countFiles();
        report (last);
    }

    const juce::File databaseFile;
    // rootsLock guards roots, progressLock guards latest; each is held just for a copy or move.
    juce::CriticalSection rootsLock, progressLock;
    Roots roots;
    std::function<void (IndexProgress)> onProgress;
    BackgroundJobs& jobs;
    // A pass is wanted from the start, so the thread's first round brings the index up to date
    // without a request.
    std::atomic<bool> passWanted { true }, recheckWanted { false };
    InotifyWatcher watcher;
    // Touched by the worker thread alone, as is last below, so neither needs a lock.
    std::vector<juce::String> unwatched;
    IndexProgress latest, last;
};

IndexUpdater::IndexUpdater (juce::File databaseFile, Roots roots, std::function<void (IndexProgress)> onProgress, BackgroundJobs& jobs)
    : worker (std::make_unique<Worker> (std::move (databaseFile), std::move (roots), std::move (onProgress), jobs))
{
}

// Defined here, where Worker is a complete type, as deleting it through the unique_ptr requires.
IndexUpdater::~IndexUpdater() = default;

void IndexUpdater::start()
{
    // A second call while the thread runs does nothing.
    if (! worker->isThreadRunning())
        worker->startThread (juce::Thread::Priority::low);
}

void IndexUpdater::setRoots (Roots roots) { worker->setRoots (std::move (roots)); }

void IndexUpdater::recheckUnwatchedFolders() { worker->recheck(); }

IndexProgress IndexUpdater::updateOnce (const juce::File& databaseFile, const Roots& roots, bool rebuild)
{
    // Opens its own connection and passes no hooks, so the pass runs to its end without reports.
    // The pool is declared after the database and so goes first.
    IndexDatabase database (databaseFile);
    BackgroundJobs jobs (1);
    auto progress = runIndexPass (database, roots, rebuild, {}, jobs);

    // A failed write does not stop the pass, so the result may say upToDate; the problem text is
    // what tells the caller that not everything was stored.
    if (! database.isOpen() || database.hasWriteFailed())
        progress.problem = database.getProblem().isNotEmpty() ? database.getProblem() : "the index could not be written";

    return progress;
}
} // namespace file::index
