#include "file/index/IndexDatabase.h"
#include "file/index/SoundFingerprint.h"
#include "file/index/SqliteStatement.h"
#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <string_view>
#include <sqlite3.h>
#include <unordered_set>

namespace file::index
{
namespace
{
const char* const schema = R"sql(
CREATE TABLE files (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    kind TEXT NOT NULL,
    size INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    readable INTEGER NOT NULL);
CREATE TABLE programs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    file INTEGER NOT NULL,
    position INTEGER NOT NULL,
    label TEXT NOT NULL,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL,
    author TEXT NOT NULL,
    comment TEXT NOT NULL,
    fingerprint INTEGER NOT NULL);
CREATE INDEX programs_by_file ON programs (file);
CREATE INDEX programs_by_fingerprint ON programs (fingerprint);
CREATE INDEX programs_by_name ON programs (name_key);
CREATE VIRTUAL TABLE name_text USING fts5 (name, content='programs', content_rowid='id', tokenize='trigram', columnsize=0);
CREATE VIRTUAL TABLE author_text USING fts5 (author, content='programs', content_rowid='id', tokenize='trigram', columnsize=0);
CREATE VIRTUAL TABLE comment_text USING fts5 (comment, content='programs', content_rowid='id', tokenize='trigram', columnsize=0);
)sql";

// The columns every result row reads, in the order readRow() takes them.
#define ZUNDRA_RESULT_COLUMNS "f.path, p.position, p.label, p.name, p.author, p.comment, f.kind, p.fingerprint"

IndexedProgram readRow (const Statement& row)
{
    IndexedProgram program;
    program.file = juce::File (row.text (0));
    program.position = (int) row.integer (1);
    program.positionLabel = row.text (2);
    program.name = row.text (3);
    program.author = row.text (4);
    program.comment = row.text (5);
    program.kind = row.text (6);
    program.fingerprint = fingerprintText (row.integer (7));
    return program;
}

/** Any text that starts with the prefix sorts below this bound. */
juce::String prefixEnd (const juce::String& prefix)
{
    return prefix + juce::String::charToString ((juce::juce_wchar) 0x10ffff);
}

} // namespace

juce::String nameKey (const juce::String& name) { return name.trim().toLowerCase(); }

/** What the collection's terms test, in memory on the query connection's thread: each
    program's sound by its id, and the marked sounds. Joining every text match to its program
    and probing the collection in SQL cost a keystroke hundreds of milliseconds over 300,000
    programs; each part is read again only when another connection changed its file. */
struct IndexDatabase::MarkCache
{
    juce::int64 programsVersion = -1, marksVersion = -1;
    std::vector<juce::int64> soundOfId;
    std::unordered_set<juce::int64> hidden, favourite, reviewed;
    std::unordered_map<juce::int64, int> rating;
    std::map<juce::String, std::unordered_set<juce::int64>> soundsByTag; // by lower-case name

    /** A query's filters with its tags looked up once: a search tests every candidate. */
    struct Filter
    {
        bool hidden = false, favourite = false, reviewed = false;
        int minimumRating = 0;
        std::vector<std::vector<const std::unordered_set<juce::int64>*>> tagGroups; // any of each group, all groups
    };

    Filter prepare (const SearchQuery& query) const
    {
        Filter filter { query.hidden, query.favourite, query.reviewed, query.minimumRating, {} };

        for (const auto& group : query.tagGroups)
        {
            auto& sets = filter.tagGroups.emplace_back();

            for (const auto& tag : group)
                if (const auto tagged = soundsByTag.find (tag.toLowerCase()); tagged != soundsByTag.end())
                    sets.push_back (&tagged->second);
        }

        return filter;
    }

    bool passes (juce::int64 id, const Filter& filter) const
    {
        if (id < 0 || id >= (juce::int64) soundOfId.size())
            return false;

        const auto sound = soundOfId[(size_t) id];

        // Hidden sounds only when asked for, and then only they.
        if ((hidden.count (sound) != 0) != filter.hidden)
            return false;

        if ((filter.favourite && favourite.count (sound) == 0) || (filter.reviewed && reviewed.count (sound) == 0))
            return false;

        if (filter.minimumRating > 0)
            if (const auto r = rating.find (sound); r == rating.end() || r->second < filter.minimumRating)
                return false;

        for (const auto& group : filter.tagGroups)
            if (std::none_of (group.begin(), group.end(), [sound] (const auto* tagged) { return tagged->count (sound) != 0; }))
                return false;

        return true;
    }
};

/** Every program's name, author and comment, folded, in one block, for the searches too short
    for trigrams: a scan of it takes milliseconds where SQLite reading the rows again took
    hundreds over 300,000 programs. Read again only when another connection changed the file. */
struct IndexDatabase::TextCache
{
    juce::int64 programsVersion = -1;
    std::string text;

    struct Entry
    {
        juce::int64 id;
        uint32_t name, author, comment, end; // offsets into text
    };

    std::vector<Entry> entries;

    /** 0 when the name holds the needle, 1 the author, 2 the comment, -1 none. */
    int rankOf (const Entry& e, std::string_view needle) const
    {
        const std::string_view all (text);
        const uint32_t starts[] = { e.name, e.author, e.comment, e.end };

        for (int part = 0; part < 3; ++part)
            if (all.substr (starts[part], starts[part + 1] - starts[part]).find (needle) != std::string_view::npos)
                return part;

        return -1;
    }
};

IndexDatabase::IndexDatabase (const juce::File& file, Access access) : location (file)
{
    missing = ! file.existsAsFile();

    if (access == Access::readOnly)
    {
        if (! openToRead (file))
        {
            noteProblem (file);
            close();
        }

        return;
    }

    file.getParentDirectory().createDirectory();

    if (open (file) && prepareSchema())
        return;

    // Only a file that is really damaged or of another kind is set aside: one that cannot be
    // opened or written now (a full or read-only disk, no permission, a lock) stays as it is.
    if (! isDamaged())
    {
        noteProblem (file);
        close();
        return;
    }

    close();
    setAside = true;

    // A cache: whatever was there is kept beside for a look, beside any earlier one, and the
    // index starts again.
    auto aside = file.getSiblingFile (file.getFileName() + ".set-aside");

    for (int n = 2; aside.exists() || aside.isSymbolicLink(); ++n)
        aside = file.getSiblingFile (file.getFileName() + ".set-aside-" + juce::String (n));

    if (! file.moveFileTo (aside))
    {
        noteProblem (file);
        return;
    }

    for (auto suffix : { "-wal", "-shm" })
        file.getSiblingFile (file.getFileName() + suffix).moveFileTo (aside.getSiblingFile (aside.getFileName() + suffix));

    foreignSchema = false;

    if (! (open (file) && prepareSchema()))
    {
        noteProblem (file);
        close();
}
}

bool IndexDatabase::isDamaged() const
{
    const auto code = failure & 0xff;
    return foreignSchema || code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

void IndexDatabase::noteProblem (const juce::File& file)
{
    const auto folder = file.getParentDirectory().getFullPathName();
    const auto code = failure & 0xff;
    const auto errorNumber = db != nullptr ? sqlite3_system_errno (db) : 0;

    if (code == SQLITE_READONLY || errorNumber == EROFS || errorNumber == EACCES || errorNumber == EPERM)
        problem = folder + " cannot be written (a read-only file system or no permission)";
    else if (code == SQLITE_FULL || errorNumber == ENOSPC || errorNumber == EDQUOT)
        problem = "the disk holding " + folder + " is full";
    else if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        problem = file.getFullPathName() + " is locked by another program";
    else if (isDamaged())
        problem = file.getFullPathName() + " is damaged or of another version: zdrtool index makes it anew";
    else if (missing)
        problem = "there is no index at " + file.getFullPathName() + " yet: run zdrtool index";
    else
        problem = file.getFullPathName() + " cannot be opened" +
                  (db != nullptr ? juce::String (" (") + sqlite3_errmsg (db) + ")" : juce::String());
}

bool IndexDatabase::openToRead (const juce::File& file)
{
    if (missing)
        return false;

    // Read as it is; a folder that cannot take the shared-memory file of a WAL database (a
    // read-only mount) is read as unchanging instead.
    for (const bool immutable : { false, true })
    {
        close();
        auto path = file.getFullPathName();
        int flags = SQLITE_OPEN_READONLY;

        if (immutable)
        {
            path = "file:" + path.replace ("%", "%25").replace ("?", "%3f").replace ("#", "%23") + "?immutable=1";
            flags |= SQLITE_OPEN_URI;
        }

        if (sqlite3_open_v2 (path.toRawUTF8(), &db, flags, nullptr) != SQLITE_OK)
        {
            failure = sqlite3_extended_errcode (db);
            continue;
        }

        sqlite3_busy_timeout (db, 5000);
        Statement query (db, "PRAGMA user_version");

        if (! query.next())
        {
            failure = sqlite3_extended_errcode (db);
            continue;
        }

        if (query.integer (0) != schemaVersion)
        {
            foreignSchema = true;
            return false;
        }

        return true;
    }

    return false;
}

IndexDatabase::~IndexDatabase()
{
    close();
}

bool IndexDatabase::open (const juce::File& file)
{
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        failure = sqlite3_extended_errcode (db);
        return false;
    }

    // Another copy of the program may be writing a batch: wait for it rather than fail.
    sqlite3_busy_timeout (db, 5000);

    Statement journal (db, "PRAGMA journal_mode=WAL");
    // Whole passes write hundreds of thousands of rows: a larger page cache and mapped reads
    // keep SQLite from reading its own pages back through the kernel over and over.
    const bool ready = journal.next() && journal.text (0) == "wal" && exec ("PRAGMA synchronous=NORMAL") &&
                       exec ("PRAGMA cache_size=-32768") && exec ("PRAGMA mmap_size=268435456") && exec ("PRAGMA temp_store=MEMORY");

    if (! ready)
        failure = sqlite3_extended_errcode (db);

    return ready;
}

void IndexDatabase::close()
{
    sqlite3_close_v2 (db);
    db = nullptr;
}

bool IndexDatabase::exec (const char* sql) const { return db != nullptr && sqlite3_exec (db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool IndexDatabase::prepareSchema()
{
    const auto version = [this]() -> int
    {
        Statement query (db, "PRAGMA user_version");
        return query.next() ? (int) query.integer (0) : -1;
    };

    if (const auto found = version(); found == schemaVersion)
    {
        if (Statement (db, "SELECT id, path, kind, size, modified, readable FROM files LIMIT 1").isValid())
            return true;

        failure = sqlite3_extended_errcode (db);
        foreignSchema = (failure & 0xff) == SQLITE_ERROR; // the version is ours, the tables are not
        return false;
    }
    else if (found != 0)
    {
        // An older or foreign schema is made anew; a version that cannot be read says why.
        failure = sqlite3_extended_errcode (db);
        foreignSchema = found > 0;
        return false;
    }

    // Made once, by whichever copy of the program gets here first.
    if (! exec ("BEGIN IMMEDIATE"))
        return false;

    auto made = version() == schemaVersion;

    if (! made && version() == 0)
    {
        // Tables without our version: an older index, or a database of something else.
        if (countOf ("SELECT count(*) FROM sqlite_schema") == 0)
            made = exec (schema) && exec ("PRAGMA user_version=2");
        else
            foreignSchema = true;
    }

    // 2: .syx programs of a library dump labelled by their slots.
    static_assert (schemaVersion == 2, "the version written above");

    if (made && exec ("COMMIT"))
        return true;

    failure = sqlite3_extended_errcode (db);
    exec ("ROLLBACK");
    return false;
}

int IndexDatabase::countOf (const char* sql) const
{
    Statement query (db, sql);
    return query.next() ? (int) query.integer (0) : 0;
}

std::map<juce::String, juce::StringArray> IndexDatabase::filesHoldingSounds (const juce::StringArray& fingerprints) const
{
    std::map<juce::String, juce::StringArray> holders;
    Statement query (db, "SELECT DISTINCT f.path FROM programs p JOIN files f ON f.id = p.file WHERE p.fingerprint = ?1");

    if (! query.isValid())
        return holders;

    for (const auto& fingerprint : fingerprints)
    {
        query.reset();
        query.bind (1, fingerprintValue (fingerprint));

        while (query.next())
            holders[fingerprint].add (query.text (0));
    }

    return holders;
}

int IndexDatabase::countPrograms() const { return countOf ("SELECT count(*) FROM programs"); }
int IndexDatabase::countFiles() const { return countOf ("SELECT count(*) FROM files"); }
int IndexDatabase::countUnreadable() const { return countOf ("SELECT count(*) FROM files WHERE readable = 0"); }

std::unordered_map<juce::String, FileRecord> IndexDatabase::files() const
{
    std::unordered_map<juce::String, FileRecord> result;
    Statement query (db, "SELECT path, size, modified, readable FROM files");

    while (query.next())
        result[query.text (0)] = { query.integer (1), query.integer (2), query.integer (3) != 0 };

    return result;
}

// The text indexes are written once per batch, from the rows the batch added (ids never come
// back, so they are those above the largest at its start): FTS5 writes what it holds at every
// statement, and a statement per program made a pass many times slower.
constexpr const char* textColumns[] = { "name", "author", "comment" };

bool IndexDatabase::beginBatch()
{
    inBatch = exec ("BEGIN IMMEDIATE");

    if (! inBatch && db != nullptr)
    {
        writeFailed = true;
        failure = sqlite3_extended_errcode (db);
        noteProblem (location);
    }

    batchStart = countOf ("SELECT coalesce (max (id), 0) FROM programs");
    return inBatch;
}

bool IndexDatabase::commitBatch()
{
    if (! inBatch)
        return false;

    inBatch = false;
    auto written = true;

    for (const juce::String column : textColumns)
    {
        Statement add (db, ("INSERT INTO " + column + "_text (rowid, " + column + ") SELECT id, " + column + " FROM programs WHERE id > ?1").toRawUTF8());
        written = add.bind (1, batchStart).run() && written;
    }

    if (written && exec ("COMMIT"))
        return true;

    writeFailed = true;
    failure = sqlite3_extended_errcode (db);
    noteProblem (location);
    exec ("ROLLBACK");
    return false;
}

void IndexDatabase::putFile (const juce::String& path, const juce::String& kind, const FileRecord& record,
                             const std::vector<ProgramRecord>& programs)
{
    removeFile (path);

    Statement addFile (db, "INSERT INTO files (path, kind, size, modified, readable) VALUES (?1, ?2, ?3, ?4, ?5)");

    if (! addFile.bind (1, path).bind (2, kind).bind (3, record.size).bind (4, record.modified).bind (5, (juce::int64) record.readable).run())
        return;

    const auto fileId = (juce::int64) sqlite3_last_insert_rowid (db);
    Statement addProgram (db, "INSERT INTO programs (file, position, label, name, name_key, author, comment, fingerprint) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");

    for (const auto& program : programs)
    {
        addProgram.bind (1, fileId).bind (2, (juce::int64) program.position).bind (3, program.label).bind (4, program.name);
        addProgram.bind (5, nameKey (program.name)).bind (6, program.author).bind (7, program.comment).bind (8, fingerprintValue (program.fingerprint));
        addProgram.run();
    }
}

void IndexDatabase::removePrograms (const char* fileCondition, const std::function<void (Statement&)>& bind)
{
    // An external-content text index forgets a row only when told its old text; rows of this
    // batch are not in it yet.
    for (const juce::String column : textColumns)
    {
        Statement forget (db, ("INSERT INTO " + column + "_text (" + column + "_text, rowid, " + column + ") SELECT 'delete', id, " + column
                               + " FROM programs WHERE id <= ?9 AND file IN (SELECT id FROM files WHERE " + fileCondition + ")")
                                  .toRawUTF8());
        bind (forget);
        forget.bind (9, batchStart).run();
    }

    Statement remove (db, (juce::String ("DELETE FROM programs WHERE file IN (SELECT id FROM files WHERE ") + fileCondition + ")").toRawUTF8());
    bind (remove);
    remove.run();

    Statement removeFiles (db, (juce::String ("DELETE FROM files WHERE ") + fileCondition).toRawUTF8());
    bind (removeFiles);
    removeFiles.run();
}

void IndexDatabase::removeFile (const juce::String& path)
{
    removePrograms ("path = ?1", [&] (Statement& statement) { statement.bind (1, path); });
}

void IndexDatabase::removeFolder (const juce::String& folderPath)
{
    // Paths inside the folder sort between "folder/" and "folder0" ('0' follows '/').
    const auto from = folderPath.trimCharactersAtEnd ("/") + "/";
    const auto to = from.dropLastCharacters (1) + "0";
    removePrograms ("path >= ?1 AND path < ?2", [&] (Statement& statement) { statement.bind (1, from).bind (2, to); });
}

void IndexDatabase::clear()
{
    for (const juce::String column : textColumns)
        exec (("INSERT INTO " + column + "_text (" + column + "_text) VALUES ('delete-all')").toRawUTF8());

    exec ("DELETE FROM programs");
    exec ("DELETE FROM files");
}

namespace
{
using Ids = std::vector<juce::int64>;

Ids idsOf (Statement& query)
{
    Ids ids;

    while (query.next())
        ids.push_back (query.integer (0));

    std::sort (ids.begin(), ids.end());
    return ids;
}

/** The ids of a that are not in b (both ascending). */
Ids without (const Ids& a, const Ids& b)
{
    Ids result;
    std::set_difference (a.begin(), a.end(), b.begin(), b.end(), std::back_inserter (result));
    return result;
}

/** The ids as a JSON array, for json_each(): a list of any length bound as one value. */
juce::String jsonList (const Ids& ids)
{
    std::string text ("[");

    for (auto id : ids)
        text.append (std::to_string (id)).push_back (',');

    text.back() = ']';
    return ids.empty() ? juce::String ("[]") : juce::String (text);
}

} // namespace

bool IndexDatabase::attachCollection (const juce::File& collectionFile) const
{
    if (collectionAttached || db == nullptr || collectionFile == juce::File() || ! collectionFile.existsAsFile())
        return collectionAttached;

    Statement attach (db, "ATTACH DATABASE ?1 AS c");
    attach.bind (1, collectionFile.getFullPathName());

    if (! attach.run())
        return false;

    // A collection just being made has no tables yet: looked at again on the next search.
    Statement tables (db, "SELECT count(*) FROM c.sqlite_master WHERE name IN ('marks', 'tags', 'sound_tags')");
    collectionAttached = tables.next() && tables.integer (0) == 3;
    tables.reset();

    if (! collectionAttached)
        exec ("DETACH DATABASE c");

    return collectionAttached;
}

const IndexDatabase::TextCache& IndexDatabase::refreshTextCache() const
{
    if (textCache == nullptr)
        textCache = std::make_unique<TextCache>();

    auto& cache = *textCache;
    Statement versionQuery (db, "PRAGMA main.data_version");
    const auto version = versionQuery.next() ? versionQuery.integer (0) : -2;

    if (version == cache.programsVersion)
        return cache;

    cache.programsVersion = version;
    cache.text.clear();
    cache.entries.clear();
    Statement all (db, "SELECT id, name_key, author, comment FROM programs ORDER BY id");
    const auto folded = [] (const juce::String& s) { return s.toLowerCase().toStdString(); };

    while (all.next())
    {
        TextCache::Entry e {};
        e.id = all.integer (0);
        e.name = (uint32_t) cache.text.size();
        cache.text += all.bytes (1);
        e.author = (uint32_t) cache.text.size();
        cache.text += folded (all.text (2));
        e.comment = (uint32_t) cache.text.size();
        cache.text += folded (all.text (3));
        e.end = (uint32_t) cache.text.size();
        cache.entries.push_back (e);
    }

    return cache;
}

void IndexDatabase::refreshMarkCache() const
{
    if (markCache == nullptr)
        markCache = std::make_unique<MarkCache>();

    auto& cache = *markCache;
    const auto version = [this] (const char* sql) {
        Statement query (db, sql);
        return query.next() ? query.integer (0) : -2;
    };

    if (const auto programs = version ("PRAGMA main.data_version"); programs != cache.programsVersion)
    {
        cache.programsVersion = programs;
        Statement largest (db, "SELECT coalesce (max (id), 0) FROM programs");
        cache.soundOfId.assign ((size_t) (largest.next() ? largest.integer (0) + 1 : 1), 0);
        Statement all (db, "SELECT id, fingerprint FROM programs");

        while (all.next())
            if (const auto id = all.integer (0); id >= 0 && id < (juce::int64) cache.soundOfId.size())
                cache.soundOfId[(size_t) id] = all.integer (1);
    }

    if (const auto marks = version ("PRAGMA c.data_version"); marks != cache.marksVersion)
    {
        cache.marksVersion = marks;
        cache.hidden.clear();
        cache.favourite.clear();
        cache.reviewed.clear();
        cache.rating.clear();
        cache.soundsByTag.clear();

        Statement marked (db, "SELECT sound, favourite, hidden, reviewed, rating FROM c.marks WHERE favourite OR hidden OR reviewed OR rating > 0");

        while (marked.next())
        {
            const auto sound = marked.integer (0);
            if (marked.integer (1) != 0)
                cache.favourite.insert (sound);
            if (marked.integer (2) != 0)
                cache.hidden.insert (sound);
            if (marked.integer (3) != 0)
                cache.reviewed.insert (sound);
            if (marked.integer (4) > 0)
                cache.rating[sound] = (int) marked.integer (4);
        }

        Statement tagged (db, "SELECT st.sound, t.name FROM c.sound_tags st JOIN c.tags t ON t.id = st.tag");

        while (tagged.next())
            cache.soundsByTag[tagged.text (1).toLowerCase()].insert (tagged.integer (0));
    }
}

SearchResults IndexDatabase::search (const SearchQuery& query, int limit, const juce::File& collectionFile) const
{
    SearchResults results;
    const auto wanted = query.words.trim();

    if ((wanted.isEmpty() && ! query.hasFilters()) || db == nullptr || limit <= 0)
        return results;

    const auto attached = attachCollection (collectionFile);

    // Without a collection nothing is marked: a filter by marks finds nothing.
    if (! attached && query.hasFilters())
        return results;

    if (attached)
        refreshMarkCache();

    const auto filter = attached ? markCache->prepare (query) : MarkCache::Filter {};
    const auto keep = [&] (juce::int64 id) { return ! attached || markCache->passes (id, filter); };

    Ids shown;
    std::vector<size_t> rankEnds; // where each rank's rows end in shown

    if (wanted.isNotEmpty() && wanted.length() < 3)
    {
        // Too short for trigrams: a scan of the three texts in memory (a two-letter Japanese
        // surname is a whole word), ranked as the trigram search ranks. bench/ measures it.
        const auto& cache = refreshTextCache();
        const auto needle = nameKey (wanted).toStdString();
        std::array<Ids, 3> ranked;

        for (const auto& entry : cache.entries)
            if (const auto rank = cache.rankOf (entry, needle); rank >= 0 && keep (entry.id))
                ranked[(size_t) rank].push_back (entry.id);

        for (const auto& ids : ranked)
        {
            results.total += (int) ids.size();
            const auto count = std::min (ids.size(), (size_t) limit - shown.size());
            shown.insert (shown.end(), ids.begin(), ids.begin() + (long) count);
            rankEnds.push_back (shown.size());
        }
    }
    else if (wanted.isEmpty())
    {
        // Filters alone: every name that passes them.
        const auto key = nameKey (wanted);
        Statement inRange (db, "SELECT id FROM programs WHERE name_key >= ?1 AND name_key < ?2 ORDER BY name_key, id");
        inRange.bind (1, key).bind (2, prefixEnd (key));

        while (inRange.next())
        {
            if (const auto id = inRange.integer (0); keep (id))
            {
                ++results.total;

                if ((int) shown.size() < limit)
                    shown.push_back (id);
            }
        }

        rankEnds.push_back (shown.size());
    }
    else
    {
        // Each program once, in the first of name, author and comment that holds the text.
        const auto phrase = "\"" + wanted.replace ("\"", "\"\"") + "\"";
        const auto matching = [&] (const char* sql)
        {
            Statement found (db, sql);
            found.bind (1, phrase);
            auto ids = idsOf (found);

            if (attached)
                ids.erase (std::remove_if (ids.begin(), ids.end(), [&] (juce::int64 id) { return ! keep (id); }), ids.end());

            return ids;
        };

        const auto names = matching ("SELECT rowid FROM name_text WHERE name_text MATCH ?1");
        const auto authors = without (matching ("SELECT rowid FROM author_text WHERE author_text MATCH ?1"), names);
        const auto comments = without (without (matching ("SELECT rowid FROM comment_text WHERE comment_text MATCH ?1"), names), authors);
        results.total = (int) (names.size() + authors.size() + comments.size());

        // Within a rank by name. When more match than are shown, the shown ones are the first the
        // index found: sorting every match by name cost a keystroke more than the whole search.
        for (const auto* ranked : { &names, &authors, &comments })
        {
            const auto count = std::min (ranked->size(), (size_t) limit - shown.size());
            shown.insert (shown.end(), ranked->begin(), ranked->begin() + (long) count);
            rankEnds.push_back (shown.size());
        }
    }

    std::unordered_map<juce::int64, IndexedProgram> found;
    Statement rows (db, "SELECT " ZUNDRA_RESULT_COLUMNS ", p.id FROM programs p JOIN files f ON f.id = p.file "
                        "WHERE p.id IN (SELECT value FROM json_each (?1))");
    rows.bind (1, jsonList (shown));

    while (rows.next())
        found[rows.integer (8)] = readRow (rows);

    std::vector<std::pair<juce::String, juce::int64>> rank;

    for (size_t i = 0, start = 0; i < rankEnds.size(); start = rankEnds[i++])
    {
        rank.clear();

        for (auto p = start; p < rankEnds[i]; ++p)
            if (auto row = found.find (shown[p]); row != found.end())
                rank.emplace_back (nameKey (row->second.name), shown[p]);

        std::sort (rank.begin(), rank.end());

        for (const auto& [key, id] : rank)
            results.rows.push_back (std::move (found[id]));
    }

    return results;
}

std::vector<DuplicateGroup> IndexDatabase::duplicates() const
{
    // Grouped here by sorting, from two passes over the programs in one snapshot: far quicker
    // than SQLite grouping and sorting every row.
    struct Entry
    {
        juce::int64 id;
        juce::uint64 sound;
        std::string nameKey;
    };

    if (db == nullptr)
        return {};

    const auto snapshot = exec ("BEGIN");

    std::vector<Entry> entries;
    Statement all (db, "SELECT id, fingerprint, name_key FROM programs ORDER BY id");

    while (all.next())
        entries.push_back ({ all.integer (0), (juce::uint64) all.integer (1), all.bytes (2) });

    std::vector<size_t> bySound (entries.size()), byName;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        bySound[i] = i;

        if (! entries[i].nameKey.empty())
            byName.push_back (i);
    }

    std::sort (bySound.begin(), bySound.end(), [&] (size_t a, size_t b) { return entries[a].sound < entries[b].sound; });
    std::sort (byName.begin(), byName.end(), [&] (size_t a, size_t b)
               { return std::tie (entries[a].nameKey, entries[a].sound) < std::tie (entries[b].nameKey, entries[b].sound); });

    // Runs of one sound with more than one program; runs of one name with more than one sound.
    using Run = std::pair<size_t, size_t>;
    std::vector<Run> soundRuns, nameRuns;
    std::vector<bool> isMember (entries.size());

    const auto findRuns = [&] (const std::vector<size_t>& order, auto sameGroup, auto isGroup, std::vector<Run>& runs)
    {
        for (size_t start = 0, end = 0; start < order.size(); start = end)
        {
            for (end = start + 1; end < order.size() && sameGroup (order[start], order[end]); ++end) {}

            if (isGroup (start, end))
            {
                runs.push_back ({ start, end });

                for (auto i = start; i < end; ++i)
                    isMember[order[i]] = true;
            }
        }
    };

    findRuns (bySound, [&] (size_t a, size_t b) { return entries[a].sound == entries[b].sound; }, [] (size_t start, size_t end) { return end - start > 1; },
              soundRuns);
    findRuns (byName, [&] (size_t a, size_t b) { return entries[a].nameKey == entries[b].nameKey; },
              [&] (size_t start, size_t end) { return entries[byName[start]].sound != entries[byName[end - 1]].sound; }, nameRuns);

    // The members' rows, each file's path made into a File once; the same rows in the same order.
    std::unordered_map<juce::int64, std::pair<juce::File, juce::String>> files;
    Statement fileRows (db, "SELECT id, path, kind FROM files");

    while (fileRows.next())
        files[fileRows.integer (0)] = { juce::File (fileRows.text (1)), fileRows.text (2) };

    std::vector<IndexedProgram> programs (entries.size());
    Statement rows (db, "SELECT id, file, position, label, name, author, comment, fingerprint FROM programs ORDER BY id");

    for (size_t i = 0; rows.next() && i < entries.size(); ++i)
    {
        if (! isMember[i])
            continue;

        auto& program = programs[i];
        const auto& file = files[rows.integer (1)];
        program.file = file.first;
        program.kind = file.second;
        program.position = (int) rows.integer (2);
        program.positionLabel = rows.text (3);
        program.name = rows.text (4);
        program.author = rows.text (5);
        program.comment = rows.text (6);
        program.fingerprint = fingerprintText (rows.integer (7));
    }

    if (snapshot)
        exec ("COMMIT");

    const auto inPlaceOrder = [] (const IndexedProgram& a, const IndexedProgram& b)
    {
        const auto byPath = a.file.getFullPathName().compare (b.file.getFullPathName());
        return byPath != 0 ? byPath < 0 : a.position < b.position;
    };

    std::vector<DuplicateGroup> groups;

    for (const auto* runs : { &soundRuns, &nameRuns })
    {
        const auto sameSound = runs == &soundRuns;
        const auto& order = sameSound ? bySound : byName;

        for (const auto& [start, end] : *runs)
        {
            auto& group = groups.emplace_back (DuplicateGroup { sameSound, {} });

            for (auto i = start; i < end; ++i)
                group.copies.push_back (programs[order[i]]);

            // A name's copies by sound (they are sorted so already), then each sound's by place.
            for (size_t first = 0, last = 0; first < group.copies.size(); first = last)
            {
                for (last = first + 1; last < group.copies.size() && group.copies[last].fingerprint == group.copies[first].fingerprint; ++last) {}

                std::sort (group.copies.begin() + (long) first, group.copies.begin() + (long) last, inPlaceOrder);
            }
        }
    }

    return groups;
}
} // namespace file::index
