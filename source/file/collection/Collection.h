#pragma once

#include "data/ProgramData.h"
#include <juce_graphics/juce_graphics.h>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace file::collection
{
/** A sound as the collection knows it: the fingerprint of its record without the name
    (see file/index/SoundFingerprint.h), so every copy under any name is the same sound. */
using Sound = juce::int64;

Sound soundOf (const x47263_data::ProgramBinary& binary);

/** What the user said about one sound. */
struct Marks
{
    bool favourite = false, hidden = false, reviewed = false;
    int rating = 0; ///< 1 to 5; 0 for none
    juce::StringArray tags; ///< tag names, in the order the tags were made

    bool isEmpty() const noexcept { return ! favourite && ! hidden && ! reviewed && rating == 0 && tags.isEmpty(); }
    bool operator== (const Marks& other) const;
    bool operator!= (const Marks& other) const { return ! operator== (other); }
};

/** One step of marking: only what is set changes. */
struct MarkChange
{
    std::optional<bool> favourite, hidden, reviewed;
    std::optional<int> rating;
    juce::StringArray addTags, removeTags;

    Marks applyTo (Marks marks) const;
};

struct Tag
{
    juce::String name;
    juce::Colour colour;
};

/** A named, ordered list of sounds; each entry keeps the bytes and the name it had when it was
    added, so it never dangles when a file moves or goes. */
struct SoundList
{
    struct Entry
    {
        x47263_data::ProgramBinary bytes {};
        juce::String name;
    };

    juce::int64 id = 0;
    juce::String name;
    std::vector<Entry> entries;
};

/** What merging another collection did. */
struct MergeResult
{
    bool ok = false;
    juce::String error; ///< why nothing was merged
    int marksTaken = 0, tagsAdded = 0, listsAdded = 0;
};

/** The user's collection: marks, tags, lists and rejected suggestions, in an SQLite file of
    its own. User data: never rebuilt or deleted. Every change is one transaction, so the window
    and zdrtool may write at once; each waits for the other's transaction. One connection, used
    from one thread at a time. */
class Collection
{
public:
    static constexpr int schemaVersion = 1;

    /** $XDG_DATA_HOME/zundra-qx-librarian/collection.sqlite (normally under ~/.local/share). */
    static juce::File defaultDatabaseFile();

    /** Opens or makes the database. A file that is not a usable collection is renamed aside
        (never deleted) and a new one started; an older schema is copied aside before it is
        upgraded. */
    explicit Collection (juce::File databaseFile);
    ~Collection();

    bool isOpen() const noexcept { return db != nullptr; }
    /** True when the file is a newer program's collection: left untouched and not used. */
    bool isNewerSchema() const noexcept { return newerSchema; }
    const juce::File& getFile() const noexcept { return file; }
    /** Where a damaged database went when opening set it aside; otherwise no file. */
    const juce::File& getSetAsideFile() const noexcept { return setAside; }

    Marks marksOf (Sound sound) const;
    std::map<Sound, Marks> marksOf (const std::vector<Sound>& sounds) const;

    /** Applies the change to every sound in one transaction; what each had before, or nothing
        when the change was not written. */
    std::optional<std::map<Sound, Marks>> change (const std::vector<Sound>& sounds, const MarkChange& change);
    /** Sets each sound's marks exactly (an undo or a redo); one transaction. */
    bool restore (const std::map<Sound, Marks>& marks);

    /** Every tag, in the order they were made. */
    std::vector<Tag> tags() const;
    bool setTagColour (const juce::String& name, juce::Colour colour);
    /** A colour for a new tag, told apart from the ones before it. */
    static juce::Colour colourForTag (int index);

    /** Suggestions the user turned down for a sound; they never come back. */
    bool reject (Sound sound, const juce::String& tag);
    bool isRejected (Sound sound, const juce::String& tag) const;

    std::vector<SoundList> lists() const;
    std::optional<juce::int64> addList (const juce::String& name);
    bool renameList (juce::int64 id, const juce::String& name);
    bool setEntries (juce::int64 id, const std::vector<SoundList::Entry>& entries);
    bool removeList (juce::int64 id);
    /** Puts a removed list back as it was (an undo). */
    bool restoreList (const SoundList& list, int position);

    /** Everything as one JSON document, sounds' bytes included. */
    juce::var exportAll() const;
    /** Union with another collection: marks the other side changed later win; tags, lists and
        rejections are added; nothing here is removed. A foreign or damaged document changes
        nothing. */
    MergeResult merge (const juce::var& document);

    /** exportAll() written to a file (replaced whole, never half-written); false when it was not. */
    bool exportTo (const juce::File& file) const;
    /** A file's JSON document for merge(); nothing for a file that does not read or is no JSON
        of a sensible size. */
    static std::optional<juce::var> readFile (const juce::File& file);
    /** The same for bytes already read: nothing when they are not UTF-8 (the framework's text
        reads past the end of a broken sequence), no JSON, or nest deeper than a collection ever
        does (the parser would run out of stack). */
    static std::optional<juce::var> parseDocument (const void* utf8, size_t size);
    static std::optional<juce::var> parseDocument (const juce::String& text);

    /** Changes when any connection (another process too) commits a change. */
    juce::int64 dataVersion() const;

private:
    bool open();
    bool prepareSchema();
    void close();
    bool exec (const char* sql) const;
    std::optional<juce::int64> tagId (const juce::String& name, bool make);
    class MarkWriter;
    juce::int64 changedAt (Sound sound) const;

    juce::File file, setAside;
    sqlite3* db = nullptr;
    bool newerSchema = false, damaged = false;

    JUCE_DECLARE_NON_COPYABLE (Collection)
};

/** The JSON document's "format" value. */
inline constexpr const char* exportFormat = "zundra-qx-collection";
} // namespace file::collection
