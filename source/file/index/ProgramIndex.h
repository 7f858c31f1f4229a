#pragma once

#include "data/ProgramData.h"
#include "file/index/IndexedProgram.h"
#include "file/index/SearchQuery.h"
#include "foundation/BackgroundJobs.h"
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <juce_core/juce_core.h>

namespace file::index
{
class IndexDatabase;

/** The search side of the index: one SQLite connection, used from one thread at a time. */
class ProgramIndex
{
public:
    /** $XDG_CACHE_HOME/zundra-qx-librarian/index.sqlite (normally under ~/.cache). */
    static juce::File defaultDatabaseFile();

    /** Opens the database; a damaged or older one is set aside and rebuilt, one that cannot be
        opened for want of space or permission stays closed with its reason. Never throws.
        Searches filter by the marks in the collection file, when there is one. */
    explicit ProgramIndex (juce::File databaseFile, juce::File collectionFile = {});
    /** Only reads: nothing is created, written or set aside (the command line's searches). */
    static std::unique_ptr<ProgramIndex> openToRead (juce::File databaseFile, juce::File collectionFile = {});
    ~ProgramIndex();

    bool isOpen() const;
    /** Why the index is closed, naming its file or folder; empty when it is open. */
    juce::String getProblem() const;
    /** Whether there was no index file yet. */
    bool isMissing() const;

    /** Names before authors before comments; under 3 characters, a prefix match on names.
        Terms filter by marks; hidden sounds are left out unless asked for. */
    SearchResults search (const SearchQuery& query, int limit = 1000) const;
    SearchResults search (const juce::String& text, int limit = 1000) const { return search (SearchQuery::parse (text), limit); }
    std::vector<DuplicateGroup> findDuplicates() const;

    /** For each of these sounds (fingerprints) the index holds, the files that hold it. */
    std::map<juce::String, juce::StringArray> filesHoldingSounds (const juce::StringArray& fingerprints) const;

    int programCount() const;
    int fileCount() const;
    int unreadableCount() const;

private:
    ProgramIndex (std::unique_ptr<IndexDatabase> opened, juce::File collectionFile);

    std::unique_ptr<IndexDatabase> database;
    juce::File collection;
};

/** Reads the program a result names from its file again (never from the index). */
std::optional<x47263_data::ProgramData> readIndexedProgram (const IndexedProgram&);

/** Keeps the index current on a low-priority thread: a pass over the roots (only files whose
    size or time changed are read), then inotify for changes; folders beyond the watch limit are
    looked at again by recheckUnwatchedFolders(). Progress reaches the callback on the message
    thread, coalesced.

    Thread "Program index": owned by the updater, started by start(). It sleeps in inotify's
    wait and wakes on a change under the roots, on new roots, on a recheck, or to end; it
    ends when the updater is deleted, within one file's read of a pass. While a pass runs it
    reads the next batch of files ahead on the shared pool. */
class IndexUpdater
{
public:
    struct Roots
    {
        juce::Array<juce::File> folders;
        juce::File historyFolder;
        juce::File presetFolder;
    };

    /** The pool must outlive the updater. */
    IndexUpdater (juce::File databaseFile, Roots, std::function<void (IndexProgress)> onProgress, BackgroundJobs& jobs);
    /** Stops promptly, never waiting for a whole pass. */
    ~IndexUpdater();

    void start();
    void setRoots (Roots);
    void recheckUnwatchedFolders();

    /** One pass on the calling thread, without watching, reading ahead on a pool of its own:
        the command-line tool's way. */
    static IndexProgress updateOnce (const juce::File& databaseFile, const Roots&, bool rebuild = false);

private:
    class Worker;
    std::unique_ptr<Worker> worker;
};
} // namespace file::index
