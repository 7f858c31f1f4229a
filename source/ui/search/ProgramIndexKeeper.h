#pragma once

#include "foundation/AsyncNotifier.h"
#include "foundation/BackgroundJobs.h"
#include "foundation/ResultInbox.h"
#include "file/index/ProgramIndex.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
class ProgramIndexListener
{
public:
    virtual ~ProgramIndexListener() = default;

    /** Message thread: the index moved on (files read, a pass ended, a watched file changed). */
    virtual void programIndexChanged() = 0;
};

/** The window's program index: the updater that keeps it current from the folders to search,
    the history and the imported presets, started once the window is on screen, and one
    connection for queries on a thread of its own, so typing never waits for the disk. Only the
    newest query of each kind runs; answers reach the message thread through the keeper's inbox. */
class ProgramIndexKeeper : public AsyncNotifier<ProgramIndexKeeper, ProgramIndexListener>,
                           private juce::FocusChangeListener
{
public:
    ProgramIndexKeeper();
    ~ProgramIndexKeeper() override;

    /** Starts keeping the index current; later calls do nothing. */
    void start();
    bool isStarted() const noexcept { return updater != nullptr; }

    /** The folders to search changed in the preferences. */
    void foldersChanged();

    /** Folders inotify could not watch are looked at again; each time a window of the
        program comes to the front. */
    void recheckUnwatchedFolders();

    file::index::IndexProgress getProgress() const noexcept { return progress; }

    /** "Indexing 4,210 of 10,000 files" while a pass runs; empty once the index is up to date. */
    juce::String describeProgress() const;

    /** "12,345": a count with its thousands grouped, as the pane shows counts. */
    static juce::String grouped (int number);

    /** Runs a search; the answer replaces any older one still waiting. */
    void search (const file::index::SearchQuery& query, std::function<void (const file::index::SearchResults&)> onResults);
    void findDuplicates (std::function<void (const std::vector<file::index::DuplicateGroup>&)> onGroups);

    /** Waits until the queries asked for so far were answered (tests). */
    bool waitForQueries (int milliseconds);

    /** Another database (tests); before start(). */
    void setDatabaseFile (const juce::File& file) { databaseFile = file; }
    /** The collection whose marks the searches filter by (tests); before the first query. */
    void setCollectionFile (const juce::File& file) { collectionFile = file; }

private:
    void notify (ProgramIndexListener& l) override { l.programIndexChanged(); }
    void globalFocusChanged (juce::Component*) override;

    /** Runs a query on the query thread and hands its answer to the message thread. */
    template <typename Result>
    void ask (int kind, std::function<Result (const file::index::ProgramIndex&)> query, std::function<void (const Result&)> deliver);

    class Queries;
    juce::File databaseFile, collectionFile;
    BackgroundJobs& jobs;
    file::index::IndexProgress progress;
    ResultInbox answers;
    std::unique_ptr<Queries> queries;
    std::unique_ptr<file::index::IndexUpdater> updater;
    bool inFront = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProgramIndexKeeper)
};
} // namespace ui
