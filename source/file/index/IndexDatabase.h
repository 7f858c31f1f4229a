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

/** The SQLite file behind the index. Opening never fails for the caller: a file that is not a
    database, is damaged, stays locked or has another schema is renamed aside and made anew. */
class IndexDatabase
{
public:
    static constexpr int schemaVersion = 2;

    explicit IndexDatabase (const juce::File& file);
    ~IndexDatabase();

    bool isOpen() const noexcept { return db != nullptr; }
    /** True when opening found a file it could not use and set it aside. */
    bool wasSetAside() const noexcept { return setAside; }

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
    bool inBatch = false;
    juce::int64 batchStart = 0;
};

/** The folded form of a name that short searches and name groups compare. */
juce::String nameKey (const juce::String& name);
} // namespace file::index
