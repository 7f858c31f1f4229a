#pragma once

#include "file/index/IndexedProgram.h"
#include "file/index/SearchQuery.h"
#include <functional>
#include <memory>
#include <map>
#include <unordered_map>

struct sqlite3;

namespace file::index
{
class Statement;

/** A program as the index stores it. */
struct ProgramRecord
{
    int position = 0;
    juce::String label, name, author, comment, fingerprint;
};

/** What the index knows of a file: enough to tell whether it changed. */
struct FileRecord
{
    juce::int64 size = 0, modified = 0;
    bool readable = true;
};

/** The SQLite file behind the index. A file that is not a database, is damaged or has another
    schema is renamed aside (beside any earlier one, never over it) and made anew; one that
    cannot be opened or written for want of space or permission, or that another copy holds
    locked, is left as it is, and the index stays closed with the reason. Opened to read only,
    nothing is ever written, created or set aside. */
class IndexDatabase
{
public:
    static constexpr int schemaVersion = 2;

    enum class Access
    {
        readWrite,
        readOnly
    };

    explicit IndexDatabase (const juce::File& file, Access access = Access::readWrite);
    ~IndexDatabase();

    bool isOpen() const noexcept { return db != nullptr; }
    /** True when opening found a file it could not use and set it aside. */
    bool wasSetAside() const noexcept { return setAside; }

    /** Why the index is closed, or why a write failed, in a few English words naming the file
        or its folder; empty when all is well. */
    const juce::String& getProblem() const noexcept { return problem; }

    /** Whether no index file existed when it was opened. */
    bool isMissing() const noexcept { return missing; }

    /** Whether a batch failed to be stored since the index was opened. */
    bool hasWriteFailed() const noexcept { return writeFailed; }

    std::unordered_map<juce::String, FileRecord> files() const;

    /** Writes go in batches: one transaction that other copies of the program wait for. */
    bool beginBatch();
    bool commitBatch();

    /** Writes inside a batch only. */
    void putFile (const juce::String& path, const juce::String& kind, const FileRecord&, const std::vector<ProgramRecord>&);
    void removeFile (const juce::String& path);
    /** Removes every file inside the folder (a folder deleted or moved away). */
    void removeFolder (const juce::String& folderPath);
    void clear();

    /** The query's words and terms; the marks come from the collection file when it exists. */
    SearchResults search (const SearchQuery& query, int limit, const juce::File& collectionFile) const;
    std::vector<DuplicateGroup> duplicates() const;

    /** For each of these sounds the index holds, the paths of the files that hold it. */
    std::map<juce::String, juce::StringArray> filesHoldingSounds (const juce::StringArray& fingerprints) const;

    int countPrograms() const;
    int countFiles() const;
    int countUnreadable() const;

private:
    bool open (const juce::File& file);
    bool openToRead (const juce::File& file);
    void noteProblem (const juce::File& file);
    bool isDamaged() const;
    bool prepareSchema();
    void close();
    bool exec (const char* sql) const;
    void removePrograms (const char* fileCondition, const std::function<void (Statement&)>& bind);
    int countOf (const char* sql) const;

    bool attachCollection (const juce::File& collectionFile) const;
    struct MarkCache;
    void refreshMarkCache() const;
    struct TextCache;
    const TextCache& refreshTextCache() const;

    sqlite3* db = nullptr;
    mutable bool collectionAttached = false;
    mutable std::unique_ptr<MarkCache> markCache;
    mutable std::unique_ptr<TextCache> textCache;
    bool setAside = false;
    bool missing = false;
    bool foreignSchema = false;
    bool writeFailed = false;
    int failure = 0; ///< the SQLite result code of the last failure
    juce::String problem;
    juce::File location;
    bool inBatch = false;
    juce::int64 batchStart = 0;
};

/** The folded form of a name that short searches and name groups compare. */
juce::String nameKey (const juce::String& name);
} // namespace file::index
