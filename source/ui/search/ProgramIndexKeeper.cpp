/*
 * Runs index queries away from the message thread and keeps the index itself up to date. A query
 * passes through ask() into one slot per kind in Queries, whose thread runs it on its own
 * ProgramIndex and posts the answer to the inbox, which then calls the caller's callback. start()
 * makes the updater, whose progress is stored here and passed on to the listeners by an async
 * update. Queries do not need start(), because the first of them makes their thread.
 */
#include "ui/search/ProgramIndexKeeper.h"
#include "foundation/CTRVResource.h"
#include "application/SearchFolderPreferences.h"
#include "file/collection/Collection.h"

namespace ui
{
/** One query connection on a thread of its own; each kind of query keeps only its newest.

    Thread "Program Index Queries": owned by the keeper, made with the first query. It sleeps
    until a query is asked and ends when the keeper is deleted, after the query it is running. */
class ProgramIndexKeeper::Queries : private juce::Thread
{
public:
    using Job = std::function<void (const file::index::ProgramIndex&)>;

    // Started in the body, when the members that run() uses have been made.
    Queries (juce::File file, juce::File collection)
        : juce::Thread ("Program Index Queries"), databaseFile (std::move (file)), collectionFile (std::move (collection))
    {
        startThread (juce::Thread::Priority::normal);
    }

    // Wakes the thread if it sleeps and gives a running query up to ten seconds; jobs still in
    // their slots are dropped.
    ~Queries() override { stopThread (10000); }

    void ask (int kind, Job job)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            auto& slot = pending[(size_t) kind];

            // The newer query answers for one that had not run yet.
            if (slot != nullptr)
                ++answered;

            slot = std::move (job);
            ++asked;
        }

        // Called once the lock is released, so the woken thread can take it at once. A notify that
        // comes just before the wait still ends that wait, so the job is not missed.
        notify();
    }

    bool waitUntilAnswered (int milliseconds)
    {
        // Polls every 5 ms and looks at the counts before the clock, so a wait of 0 still reports
        // the present state.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        for (;;)
        {
            {
                const std::lock_guard<std::mutex> sl (lock);

                if (answered == asked)
                    return true;
            }

            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::Thread::sleep (5);
        }
    }

    static constexpr int searchQuery = 0, duplicatesQuery = 1;

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            Job job;

            {
                const std::lock_guard<std::mutex> sl (lock);

                // Takes one job and leaves its slot null. A waiting search goes before a waiting
                // duplicates query, as its slot comes first.
                for (auto& slot : pending)
                    if (slot != nullptr && job == nullptr)
                        job = std::exchange (slot, nullptr);
            }

            if (job == nullptr)
            {
                wait (-1);
                continue;
            }

            // Opened here, after the window: a damaged file is set aside and made again.
            if (index == nullptr)
                index = std::make_unique<file::index::ProgramIndex> (databaseFile, collectionFile);

            // Runs without the lock, so ask() need not wait for a running query.
            job (*index);

            // Counted after the job has posted its answer, so equal counts mean that no query
            // waits or runs.
            const std::lock_guard<std::mutex> sl (lock);
            ++answered;
        }
    }

    const juce::File databaseFile, collectionFile;
    // Touched by the query thread alone while it runs, so it needs no lock.
    std::unique_ptr<file::index::ProgramIndex> index;
    std::mutex lock;
    // Indexed by the kind, so its size must match the number of kinds above; a null slot has
    // nothing waiting.
    std::array<Job, 2> pending;
    int asked = 0, answered = 0;
};

// The pool is made before the keeper, so the shutdown clean-up deletes it after the updater.
ProgramIndexKeeper::ProgramIndexKeeper()
    : databaseFile (file::index::ProgramIndex::defaultDatabaseFile()),
      collectionFile (file::collection::Collection::defaultDatabaseFile()),
      jobs (*BackgroundJobs::getInstance())
{
}

ProgramIndexKeeper::~ProgramIndexKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    updater.reset();
    queries.reset();
}

void ProgramIndexKeeper::start()
{
    if (updater != nullptr)
        return;

    juce::WeakReference<ProgramIndexKeeper> self (this);
    updater = std::make_unique<file::index::IndexUpdater> (
        databaseFile, x47263_preferences::indexRoots (x47263_preferences::getFoldersToSearch()), [self] (file::index::IndexProgress now) {
            if (auto* keeper = self.get())
            {
                keeper->progress = now;
                keeper->triggerAsyncUpdate();
            }
        },
        jobs);
    updater->start();
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

void ProgramIndexKeeper::globalFocusChanged (juce::Component* focused)
{
    // Focus moving between two components leaves inFront true; only a change from no focus to some
    // counts as coming to the front.
    const bool nowInFront = focused != nullptr;

    if (nowInFront && ! inFront)
        recheckUnwatchedFolders();

    inFront = nowInFront;
}

void ProgramIndexKeeper::foldersChanged()
{
    // Before start() there is nothing to tell, as start() reads the folders itself.
    if (updater != nullptr)
        updater->setRoots (x47263_preferences::indexRoots (x47263_preferences::getFoldersToSearch()));
}

void ProgramIndexKeeper::recheckUnwatchedFolders()
{
    if (updater != nullptr)
        updater->recheckUnwatchedFolders();
}

template <typename Result>
void ProgramIndexKeeper::ask (int kind, std::function<Result (const file::index::ProgramIndex&)> query,
                              std::function<void (const Result&)> deliver)
{
    // Made late, so a database or collection file set before the first query is the one used.
    if (queries == nullptr)
        queries = std::make_unique<Queries> (databaseFile, collectionFile);

    // The query thread ends before the inbox goes.
    queries->ask (kind, [this, query, deliver] (const file::index::ProgramIndex& index) {
        // The query runs here, on the query thread, while the capture is being made; only deliver
        // is left for the inbox.
        answers.post ([answer = query (index), deliver] { deliver (answer); });
    });
}

void ProgramIndexKeeper::search (const file::index::SearchQuery& query, std::function<void (const file::index::SearchResults&)> onResults)
{
    ask<file::index::SearchResults> (
        Queries::searchQuery, [query] (const file::index::ProgramIndex& index) { return index.search (query); }, std::move (onResults));
}

void ProgramIndexKeeper::findDuplicates (std::function<void (const std::vector<file::index::DuplicateGroup>&)> onGroups)
{
    ask<std::vector<file::index::DuplicateGroup>> (
        Queries::duplicatesQuery, [] (const file::index::ProgramIndex& index) { return index.findDuplicates(); }, std::move (onGroups));
}

juce::String ProgramIndexKeeper::describeProgress() const
{
    if (progress.upToDate || progress.filesTotal <= 0)
        return {};

    return localised ("SearchIndexing").replace ("%1", grouped (progress.filesDone)).replace ("%2", grouped (progress.filesTotal));
}

juce::String ProgramIndexKeeper::grouped (int number)
{
    // The sign is taken off first, or -123 would become "-,123". Commas go in from the right:
    // 1234567 has seven digits, so i = 4 gives "1234,567" and i = 1 gives "1,234,567"; 123 starts
    // at i = 0 and stays as it is.
    auto digits = juce::String (std::abs (number));

    for (int i = digits.length() - 3; i > 0; i -= 3)
        digits = digits.substring (0, i) + "," + digits.substring (i);

    return number < 0 ? "-" + digits : digits;
}

bool ProgramIndexKeeper::waitForQueries (int milliseconds)
{
    // True at once when no query was ever asked. An answer counts once it is posted, even if its
    // callback has not run yet.
    return queries == nullptr || queries->waitUntilAnswered (milliseconds);
}
} // namespace ui
