#include "file/index/IndexDatabase.h"
#include <sqlite3.h>

namespace file::index
{
namespace
{
/** One prepared statement; every value is bound, never spliced into the text. */
class Statement
{
public:
    Statement (sqlite3* db, const char* sql)
    {
        if (db == nullptr || sqlite3_prepare_v2 (db, sql, -1, &statement, nullptr) != SQLITE_OK)
            statement = nullptr;
    }

    ~Statement() { sqlite3_finalize (statement); }
    Statement (const Statement&) = delete;
    Statement& operator= (const Statement&) = delete;

    bool isValid() const noexcept { return statement != nullptr; }

    Statement& bind (int index, const juce::String& text)
    {
        sqlite3_bind_text (statement, index, text.toRawUTF8(), -1, SQLITE_TRANSIENT);
        return *this;
    }

    Statement& bind (int index, juce::int64 value)
    {
        sqlite3_bind_int64 (statement, index, value);
        return *this;
    }

    /** True while there is a row. */
    bool next() { return statement != nullptr && sqlite3_step (statement) == SQLITE_ROW; }

    bool run()
    {
        if (statement == nullptr)
            return false;

        const auto result = sqlite3_step (statement);
        sqlite3_reset (statement);
        return result == SQLITE_DONE || result == SQLITE_ROW;
    }

    void reset()
    {
        sqlite3_reset (statement);
        sqlite3_clear_bindings (statement);
    }

    juce::String text (int column) const
    {
        const auto* value = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
        return value != nullptr ? juce::String::fromUTF8 (value, sqlite3_column_bytes (statement, column)) : juce::String();
    }

    juce::int64 integer (int column) const { return sqlite3_column_int64 (statement, column); }

private:
    sqlite3_stmt* statement = nullptr;
};

const char* const schema = R"sql(
CREATE TABLE files (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    kind TEXT NOT NULL,
    size INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    readable INTEGER NOT NULL);
CREATE TABLE programs (
    id INTEGER PRIMARY KEY,
    file INTEGER NOT NULL,
    position INTEGER NOT NULL,
    label TEXT NOT NULL,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL,
    author TEXT NOT NULL,
    comment TEXT NOT NULL,
    fingerprint TEXT NOT NULL);
CREATE INDEX programs_by_file ON programs (file);
CREATE INDEX programs_by_fingerprint ON programs (fingerprint);
CREATE INDEX programs_by_name ON programs (name_key);
CREATE VIRTUAL TABLE program_text USING fts5 (name, author, comment, content='programs', content_rowid='id', tokenize='trigram');
CREATE TRIGGER programs_added AFTER INSERT ON programs BEGIN
    INSERT INTO program_text (rowid, name, author, comment) VALUES (new.id, new.name, new.author, new.comment);
END;
CREATE TRIGGER programs_removed AFTER DELETE ON programs BEGIN
    INSERT INTO program_text (program_text, rowid, name, author, comment) VALUES ('delete', old.id, old.name, old.author, old.comment);
END;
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
    program.fingerprint = row.text (7);
    return program;
}

/** Any text that starts with the prefix sorts below this bound. */
juce::String prefixEnd (const juce::String& prefix)
{
    return prefix + juce::String::charToString ((juce::juce_wchar) 0x10ffff);
}

/** A phrase for the trigram index: the whole text, matched as a substring. */
juce::String phraseFor (const juce::String& column, const juce::String& text)
{
    return column + " : \"" + text.replace ("\"", "\"\"") + "\"";
}
} // namespace

juce::String nameKey (const juce::String& name) { return name.trim().toLowerCase(); }

IndexDatabase::IndexDatabase (const juce::File& file)
{
    file.getParentDirectory().createDirectory();

    if (open (file) && prepareSchema())
        return;

    close();
    setAside = true;

    // A cache: whatever was there is kept beside for a look, and the index starts again.
    const auto aside = file.getSiblingFile (file.getFileName() + ".set-aside");
    aside.deleteFile();
    file.moveFileTo (aside);

    for (auto suffix : { "-wal", "-shm" })
        file.getSiblingFile (file.getFileName() + suffix).deleteFile();

    if (! (open (file) && prepareSchema()))
        close();
}

IndexDatabase::~IndexDatabase() { close(); }

bool IndexDatabase::open (const juce::File& file)
{
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;

    // Another copy of the program may be writing a batch: wait for it rather than fail.
    sqlite3_busy_timeout (db, 5000);

    Statement journal (db, "PRAGMA journal_mode=WAL");
    return journal.next() && journal.text (0) == "wal" && exec ("PRAGMA synchronous=NORMAL");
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
        return Statement (db, "SELECT id, path, kind, size, modified, readable FROM files LIMIT 1").isValid();
    else if (found != 0)
        return false;

    // Made once, by whichever copy of the program gets here first.
    if (! exec ("BEGIN IMMEDIATE"))
        return false;

    auto made = version() == schemaVersion;

    if (! made && version() == 0 && countOf ("SELECT count(*) FROM sqlite_schema") == 0)
        made = exec (schema) && exec ("PRAGMA user_version=1");

    static_assert (schemaVersion == 1, "the version written above");

    if (made && exec ("COMMIT"))
        return true;

    exec ("ROLLBACK");
    return false;
}

int IndexDatabase::countOf (const char* sql) const
{
    Statement query (db, sql);
    return query.next() ? (int) query.integer (0) : 0;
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

bool IndexDatabase::beginBatch()
{
    inBatch = exec ("BEGIN IMMEDIATE");
    return inBatch;
}

bool IndexDatabase::commitBatch()
{
    if (! inBatch)
        return false;

    inBatch = false;

    if (exec ("COMMIT"))
        return true;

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
        addProgram.bind (5, nameKey (program.name)).bind (6, program.author).bind (7, program.comment).bind (8, program.fingerprint);
        addProgram.run();
    }
}

void IndexDatabase::removeFile (const juce::String& path)
{
    Statement (db, "DELETE FROM programs WHERE file IN (SELECT id FROM files WHERE path = ?1)").bind (1, path).run();
    Statement (db, "DELETE FROM files WHERE path = ?1").bind (1, path).run();
}

void IndexDatabase::removeFolder (const juce::String& folderPath)
{
    // Paths inside the folder sort between "folder/" and "folder0" ('0' follows '/').
    const auto from = folderPath.trimCharactersAtEnd ("/") + "/";
    const auto to = from.dropLastCharacters (1) + "0";
    Statement (db, "DELETE FROM programs WHERE file IN (SELECT id FROM files WHERE path >= ?1 AND path < ?2)").bind (1, from).bind (2, to).run();
    Statement (db, "DELETE FROM files WHERE path >= ?1 AND path < ?2").bind (1, from).bind (2, to).run();
}

void IndexDatabase::clear()
{
    exec ("DELETE FROM programs");
    exec ("DELETE FROM files");
}

SearchResults IndexDatabase::search (const juce::String& text, int limit) const
{
    SearchResults results;
    const auto wanted = text.trim();

    if (wanted.isEmpty() || db == nullptr)
        return results;

    if (wanted.length() < 3)
    {
        // Too short for trigrams: names that start with it.
        const auto key = nameKey (wanted);
        Statement count (db, "SELECT count(*) FROM programs WHERE name_key >= ?1 AND name_key < ?2");
        count.bind (1, key).bind (2, prefixEnd (key));
        results.total = count.next() ? (int) count.integer (0) : 0;

        Statement rows (db, "SELECT " ZUNDRA_RESULT_COLUMNS " FROM programs p JOIN files f ON f.id = p.file "
                            "WHERE p.name_key >= ?1 AND p.name_key < ?2 ORDER BY p.name_key, f.path, p.position LIMIT ?3");
        rows.bind (1, key).bind (2, prefixEnd (key)).bind (3, (juce::int64) limit);

        while (rows.next())
            results.rows.push_back (readRow (rows));

        return results;
    }

    // Each program once, ranked by the first column it matches in: name, author, comment.
#define ZUNDRA_RANKED_HITS                                                                                 \
    "WITH hits (id, rank) AS (SELECT rowid, 0 FROM program_text WHERE program_text MATCH ?1 "                \
    "UNION ALL SELECT rowid, 1 FROM program_text WHERE program_text MATCH ?2 "                               \
    "UNION ALL SELECT rowid, 2 FROM program_text WHERE program_text MATCH ?3), "                             \
    "best (id, rank) AS (SELECT id, min (rank) FROM hits GROUP BY id) "

    const auto bindPhrases = [&] (Statement& statement)
    {
        statement.bind (1, phraseFor ("name", wanted)).bind (2, phraseFor ("author", wanted)).bind (3, phraseFor ("comment", wanted));
    };

    Statement count (db, ZUNDRA_RANKED_HITS "SELECT count(*) FROM best");
    bindPhrases (count);
    results.total = count.next() ? (int) count.integer (0) : 0;

    Statement rows (db, ZUNDRA_RANKED_HITS "SELECT " ZUNDRA_RESULT_COLUMNS " FROM best JOIN programs p ON p.id = best.id "
                                           "JOIN files f ON f.id = p.file ORDER BY best.rank, p.name_key, f.path, p.position LIMIT ?4");
    bindPhrases (rows);
    rows.bind (4, (juce::int64) limit);
#undef ZUNDRA_RANKED_HITS

    while (rows.next())
        results.rows.push_back (readRow (rows));

    return results;
}

std::vector<DuplicateGroup> IndexDatabase::duplicates() const
{
    std::vector<DuplicateGroup> groups;

    const auto collect = [&] (const char* sql, bool sameSound, int keyColumn)
    {
        Statement rows (db, sql);
        juce::String currentKey;

        while (rows.next())
        {
            const auto key = rows.text (keyColumn);

            if (groups.empty() || groups.back().sameSound != sameSound || key != currentKey)
            {
                groups.push_back ({ sameSound, {} });
                currentKey = key;
            }

            groups.back().copies.push_back (readRow (rows));
        }
    };

    collect ("SELECT " ZUNDRA_RESULT_COLUMNS " FROM programs p JOIN files f ON f.id = p.file WHERE p.fingerprint IN "
             "(SELECT fingerprint FROM programs GROUP BY fingerprint HAVING count(*) > 1) ORDER BY p.fingerprint, f.path, p.position",
             true, 7);
    collect ("SELECT " ZUNDRA_RESULT_COLUMNS ", p.name_key FROM programs p JOIN files f ON f.id = p.file WHERE p.name_key IN "
             "(SELECT name_key FROM programs WHERE name_key <> '' GROUP BY name_key HAVING count(DISTINCT fingerprint) > 1) "
             "ORDER BY p.name_key, p.fingerprint, f.path, p.position",
             false, 8);
    return groups;
}
} // namespace file::index
