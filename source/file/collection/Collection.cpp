/*
 * Keeps a user's marks, tags, sound lists and rejected tags in an SQLite database, and carries
 * them to and from a JSON document. The constructor opens the database and checks or creates its
 * schema; if no usable one results, the connection stays null and isOpen() tells so. Writes that
 * touch several rows go through Transaction, which joins one already running, so merge() can call
 * setEntries() and still succeed or fail as a whole. marksOf() reads marks in bulk, MarkWriter
 * stores them, and change() hands back the earlier marks in the form restore() takes. An import is
 * parsed and checked completely before its first write, and its marks are weighed against the
 * local ones by their changed times.
 */
#include "file/collection/Collection.h"
#include "foundation/RegularFile.h"
#include "file/index/SoundFingerprint.h"
#include "file/index/SqliteStatement.h"
#include "foundation/ApplicationFolders.h"
#include <algorithm>

namespace file::collection
{
using index::Statement;

namespace
{
// Run by prepareSchema() on an empty database. NOCASE on the tag names lets a plain = find a tag
// in another ASCII case, which tagId() and isRejected() rely on. No foreign keys tie the tables
// together, so whoever deletes a list must delete its entries too. The indexes with a WHERE hold
// just the rows that match it, so unmarked sounds cost them nothing.
const char* const schema = R"sql(
CREATE TABLE marks (
    sound INTEGER PRIMARY KEY,
    favourite INTEGER NOT NULL DEFAULT 0,
    hidden INTEGER NOT NULL DEFAULT 0,
    reviewed INTEGER NOT NULL DEFAULT 0,
    rating INTEGER NOT NULL DEFAULT 0,
    changed INTEGER NOT NULL);
CREATE INDEX marks_favourite ON marks (sound) WHERE favourite = 1;
CREATE INDEX marks_hidden ON marks (sound) WHERE hidden = 1;
CREATE INDEX marks_reviewed ON marks (sound) WHERE reviewed = 1;
CREATE INDEX marks_by_rating ON marks (rating, sound) WHERE rating > 0;
CREATE TABLE tags (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    colour INTEGER NOT NULL);
CREATE TABLE sound_tags (
    sound INTEGER NOT NULL,
    tag INTEGER NOT NULL,
    PRIMARY KEY (sound, tag)) WITHOUT ROWID;
CREATE INDEX sound_tags_by_tag ON sound_tags (tag, sound);
CREATE TABLE rejected (
    sound INTEGER NOT NULL,
    tag TEXT NOT NULL COLLATE NOCASE,
    PRIMARY KEY (sound, tag)) WITHOUT ROWID;
CREATE TABLE lists (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    position INTEGER NOT NULL);
CREATE TABLE list_entries (
    list INTEGER NOT NULL,
    position INTEGER NOT NULL,
    bytes BLOB NOT NULL,
    name TEXT NOT NULL,
    PRIMARY KEY (list, position)) WITHOUT ROWID;
)sql";

juce::int64 now() { return juce::Time::currentTimeMillis(); }

// Packs the sounds into one bound parameter that json_each unpacks in SQL, so the query text is
// the same for any number of sounds. Sounds 5 and -7 give "[5,-7]"; no sounds give "[]".
juce::String jsonList (const std::vector<Sound>& sounds)
{
    juce::String text ("[");

    for (size_t i = 0; i < sounds.size(); ++i)
        text << (i == 0 ? "" : ",") << juce::String (sounds[i]);

    return text + "]";
}

bool containsTag (const juce::StringArray& tags, const juce::String& tag) { return tags.contains (tag, true); }

/** A transaction that rolls back unless committed; IMMEDIATE, so another writer waits here
    rather than failing halfway. */
class Transaction
{
public:
    explicit Transaction (sqlite3* db) : database (db)
    {
        // With no connection both flags stay false, so isOpen() refuses and callers stop before
        // writing.
        if (database == nullptr)
            return;

        // Inside another one it joins it: the outer one commits or rolls back the whole.
        joined = sqlite3_get_autocommit (database) == 0;
        // A BEGIN that fails, for instance because the wait for another writer ran out, leaves
        // begun false. Callers must ask isOpen() before they write, or each statement would commit
        // by itself.
        begun = ! joined && sqlite3_exec (database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    ~Transaction()
    {
        // Reached with begun still set when a caller returned early. A joined transaction does
        // nothing here: its caller must pass the failure up, so that the outer one is not
        // committed with half the work in it.
        if (begun)
            sqlite3_exec (database, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    bool isOpen() const noexcept { return begun || joined; }

    bool commit()
    {
        // Nothing is on disk yet at this point; the outer transaction can still roll this work
        // back.
        if (joined)
            return true;

        if (! begun)
            return false;

        // Cleared before the COMMIT, so the destructor does not send a second ROLLBACK whichever
        // way it ends.
        begun = false;

        if (sqlite3_exec (database, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;

        // A COMMIT that fails can leave the transaction open, and the next Transaction on this
        // connection would then join it by mistake.
        sqlite3_exec (database, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* database;
    bool begun = false, joined = false;
};

juce::String hexOf (const x47263_data::ProgramBinary& bytes) { return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0); }

// Reads two digits a byte: for i = 3 the digits at 6 and 7, so "7f" there makes bytes[3] 127.
// Length and digits are checked first, because a partial or odd text must give nothing rather than
// a half-filled record.
std::optional<x47263_data::ProgramBinary> bytesOf (const juce::String& hex)
{
    if (hex.length() != x47263_data::programBinarySize * 2 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;

    x47263_data::ProgramBinary bytes {};

    for (int i = 0; i < x47263_data::programBinarySize; ++i)
        bytes[(size_t) i] = (juce::uint8) hex.substring (i * 2, i * 2 + 2).getHexValue32();

    return bytes;
}

// Sixteen hex digits are exactly 64 bits, the width of a Sound. Capitals are refused.
bool isSoundText (const juce::String& text) { return text.length() == 16 && text.containsOnly ("0123456789abcdef"); }
} // namespace

Sound soundOf (const x47263_data::ProgramBinary& binary) { return index::fingerprintValue (index::soundFingerprint (binary)); }

// Tags compare as a set, without regard to order or case: "Bass", "Pad" equals "pad", "bass".
// Equal counts plus one-way containment are enough as long as neither side repeats a tag, which is
// why the code that adds tags checks for duplicates.
bool Marks::operator== (const Marks& other) const
{
    if (favourite != other.favourite || hidden != other.hidden || reviewed != other.reviewed || rating != other.rating
        || tags.size() != other.tags.size())
        return false;

    for (const auto& tag : tags)
        if (! containsTag (other.tags, tag))
            return false;

    return true;
}

// Works on its own copy, so change() can compare the result with the marks it started from and
// skip sounds that stay the same.
Marks MarkChange::applyTo (Marks marks) const
{
    if (favourite)
        marks.favourite = *favourite;
    if (hidden)
        marks.hidden = *hidden;
    if (reviewed)
        marks.reviewed = *reviewed;
    // Out-of-range ratings are clamped here, 7 to 5 and -1 to 0, while an imported document with
    // such a rating is refused.
    if (rating)
        marks.rating = juce::jlimit (0, 5, *rating);

    // Removal comes first, so a tag named in both lists ends up present, moved to the end.
    for (const auto& tag : removeTags)
        marks.tags.removeString (tag, true);

    for (const auto& tag : addTags)
        if (tag.trim().isNotEmpty() && ! containsTag (marks.tags, tag.trim()))
            marks.tags.add (tag.trim());

    return marks;
}

juce::File Collection::defaultDatabaseFile() { return application::ApplicationFolders::getDataFolder().getChildFile ("collection.sqlite"); }

Collection::Collection (juce::File databaseFile) : file (std::move (databaseFile))
{
    file.getParentDirectory().createDirectory();

    if (open() && prepareSchema())
        return;

    // Read before close(), since the error code belongs to the connection. The handle can be null
    // when SQLite could not even allocate it.
    const auto code = db != nullptr ? sqlite3_errcode (db) : SQLITE_CANTOPEN;
    close();

    // Only a file that is no database of ours is set aside. A busy, unreadable or full one is
    // left as it is and not used, and so is a newer program's collection: it is the user's too.
    if (! (damaged || code == SQLITE_NOTADB || code == SQLITE_CORRUPT) || ! file.existsAsFile())
        return;

    // User data: a damaged file is kept beside under a name of its own, never deleted.
    setAside = file.getSiblingFile (file.getFileName() + ".damaged-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"))
                   .getNonexistentSibling (false);

    // If the rename fails, the database stays where it was and the connection stays closed;
    // clearing setAside keeps getSetAsideFile() from naming a file that does not exist.
    if (! file.moveFileTo (setAside))
    {
        setAside = juce::File();
        return;
    }

    // SQLite finds these two by the database's name. Left behind, they would sit beside the new
    // database as if they were its own, and the damaged one would lose changes that were still in
    // its write-ahead log.
    for (auto suffix : { "-wal", "-shm" })
    {
        const auto part = file.getSiblingFile (file.getFileName() + suffix);
        if (part.exists())
            part.moveFileTo (setAside.getSiblingFile (setAside.getFileName() + suffix));
    }

    // The path is free now, so this opens an empty database and creates the tables. A second
    // failure leaves the collection closed.
    if (! (open() && prepareSchema()))
        close();
}

Collection::~Collection() { close(); }

bool Collection::open()
{
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;

    // Another writer holds the file only for one short transaction.
    sqlite3_busy_timeout (db, 10000);
    // Marking a thousand sounds spread over a large collection touches pages all over it: a
    // larger cache and mapped reads keep those from going through the kernel one by one.
    return exec ("PRAGMA journal_mode = WAL") && exec ("PRAGMA synchronous = NORMAL") && exec ("PRAGMA cache_size = -16384")
           && exec ("PRAGMA mmap_size = 268435456");
}

bool Collection::prepareSchema()
{
    // Taken before the version is read: of two programs opening a new database at once, the second
    // waits here and then finds version 1 instead of creating the tables again.
    Transaction transaction (db);

    if (! transaction.isOpen())
        return false;

    Statement version (db, "PRAGMA user_version");

    if (! version.next())
        return false;

    const auto found = (int) version.integer (0);
    // Ends the read, so that it is not still open when the transaction commits.
    version.reset();

    if (found > schemaVersion)
    {
        // damaged stays false, so the constructor does not rename the database.
        newerSchema = true;
        return false;
    }

    if (found == 0)
    {
        // An empty file is new; anything else without our version is not ours.
        Statement objects (db, "SELECT count(*) FROM sqlite_master");
        if (! objects.next() || objects.integer (0) != 0)
        {
            // Tables under version 0 belong to something else, and this makes the constructor set
            // the database aside.
            damaged = objects.isValid();
            return false;
        }

        objects.reset();

        // Tables and version are written in one transaction, so an interruption leaves neither and
        // the next start begins afresh. Raise this number together with schemaVersion: a higher
        // one here alone would make the next opening take the database for a newer program's.
        if (! exec (schema) || ! exec ("PRAGMA user_version = 1"))
            return false;

        return transaction.commit();
    }

    // Upgrades of later schemas go here, after a copy of the file is kept beside it.
    Statement check (db, "PRAGMA quick_check");
    // A sound database gives the single row "ok"; otherwise the rows describe problems, so the
    // first row decides.
    const auto ok = check.next() && check.text (0) == "ok";
    check.reset();
    damaged = ! ok;

    return ok && transaction.commit();
}

void Collection::close()
{
    if (db != nullptr)
        sqlite3_close_v2 (db);

    // Makes isOpen() false and a second close() harmless; the destructor calls it again after a
    // failed constructor.
    db = nullptr;
}

bool Collection::exec (const char* sql) const { return db != nullptr && sqlite3_exec (db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The bulk read gives each requested sound an entry unless the connection is closed; the fallback
// to empty marks covers that case.
Marks Collection::marksOf (Sound sound) const
{
    const auto found = marksOf (std::vector<Sound> { sound });
    const auto it = found.find (sound);
    return it != found.end() ? it->second : Marks();
}

// Runs one query for marks and one for tags however many sounds are asked for, and joins the rows
// in the map. A sound given twice appears once.
std::map<Sound, Marks> Collection::marksOf (const std::vector<Sound>& sounds) const
{
    std::map<Sound, Marks> found;

    if (db == nullptr || sounds.empty())
        return found;

    const auto list = jsonList (sounds);
    Statement marks (db, "SELECT sound, favourite, hidden, reviewed, rating FROM marks WHERE sound IN (SELECT value FROM json_each (?1))");
    marks.bind (1, list);

    while (marks.next())
    {
        auto& m = found[marks.integer (0)];
        m.favourite = marks.integer (1) != 0;
        m.hidden = marks.integer (2) != 0;
        m.reviewed = marks.integer (3) != 0;
        m.rating = (int) marks.integer (4);
    }

    // Ordering by tag id gives the names in the order the tags were made, not the order they were
    // put on the sound.
    Statement tags (db, "SELECT st.sound, t.name FROM sound_tags st JOIN tags t ON t.id = st.tag "
                        "WHERE st.sound IN (SELECT value FROM json_each (?1)) ORDER BY t.id");
    tags.bind (1, list);

    while (tags.next())
        found[tags.integer (0)].tags.add (tags.text (1));

    // Sounds never marked read as empty marks.
    for (auto sound : sounds)
        found.try_emplace (sound);

    return found;
}

// Finds a tag's id without regard to ASCII case, so "pad" finds "Pad" and the stored spelling
// stays. With make set, a missing tag is inserted; callers run that inside their transaction so a
// rollback takes the tag away too.
std::optional<juce::int64> Collection::tagId (const juce::String& name, bool make)
{
    Statement find (db, "SELECT id FROM tags WHERE name = ?1");
    find.bind (1, name);

    if (find.next())
        return find.integer (0);

    if (! make)
        return std::nullopt;

    // The number of tags so far is the new tag's colour index: the first gets 0, the fourth 3.
    Statement count (db, "SELECT count(*) FROM tags");
    const auto index = count.next() ? (int) count.integer (0) : 0;

    Statement add (db, "INSERT INTO tags (name, colour) VALUES (?1, ?2)");
    add.bind (1, name).bind (2, (juce::int64) colourForTag (index).getARGB());

    if (! add.run())
        return std::nullopt;

    // Kept per connection, so an insert by another program does not disturb it, but it must be
    // read before the next insert here.
    return sqlite3_last_insert_rowid (db);
}

/** The statements one transaction's writes use, prepared once, and the tags' ids as found. */
class Collection::MarkWriter
{
public:
    // Create it after the transaction has opened and drop it with that transaction: the cached ids
    // may belong to tags that a rollback removes.
    explicit MarkWriter (Collection& owner)
        : collection (owner),
          put (owner.db, "INSERT OR REPLACE INTO marks (sound, favourite, hidden, reviewed, rating, changed) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
          clear (owner.db, "DELETE FROM sound_tags WHERE sound = ?1"),
          tag (owner.db, "INSERT OR IGNORE INTO sound_tags (sound, tag) VALUES (?1, ?2)")
    {
    }

    // Replaces everything stored for the sound: its row, then its tags, deleted and inserted anew.
    // That takes several statements, so it needs an open transaction, and after false the caller
    // must not commit.
    bool write (Sound sound, const Marks& marks, juce::int64 changed)
    {
        put.bind (1, sound).bind (2, (juce::int64) marks.favourite).bind (3, (juce::int64) marks.hidden).bind (4, (juce::int64) marks.reviewed);
        put.bind (5, (juce::int64) marks.rating).bind (6, changed);
        clear.bind (1, sound);

        if (! put.run() || ! clear.run())
            return false;

        for (const auto& name : marks.tags)
        {
            // Looks the name up in the database once per writer; a thousand sounds given the same
            // tag cost one tagId() call.
            auto known = ids.find (name.toLowerCase());

            if (known == ids.end())
            {
                const auto id = collection.tagId (name, true);

                if (! id)
                    return false;

                known = ids.emplace (name.toLowerCase(), *id).first;
            }

            tag.bind (1, sound).bind (2, known->second);

            if (! tag.run())
                return false;
        }

        return true;
    }

private:
    Collection& collection;
    Statement put, clear, tag;
    std::map<juce::String, juce::int64> ids;
};

// Gives -1 for a sound without a row, which is below any real time, so in a merge even an incoming
// time of 0 counts as later.
juce::int64 Collection::changedAt (Sound sound) const
{
    Statement changed (db, "SELECT changed FROM marks WHERE sound = ?1");
    changed.bind (1, sound);
    return changed.next() ? changed.integer (0) : -1;
}

std::optional<std::map<Sound, Marks>> Collection::change (const std::vector<Sound>& sounds, const MarkChange& change)
{
    Transaction transaction (db);

    if (! transaction.isOpen())
        return std::nullopt;

    // Read inside the transaction, so no other writer can alter the marks between this read and
    // the writes, and the returned state is the one that was really replaced.
    auto before = marksOf (sounds);
    const auto time = now();
    MarkWriter writer (*this);

    // Sounds the change leaves equal are not written and keep their changed time. Marking a
    // favourite as favourite again therefore does not make it win a later merge.
    for (const auto& [sound, marks] : before)
        if (const auto after = change.applyTo (marks); after != marks && ! writer.write (sound, after, time))
            return std::nullopt;

    if (! transaction.commit())
        return std::nullopt;

    // Holds the unchanged sounds too. An empty request gives an empty map, which is not the same
    // as the empty optional of a failure.
    return before;
}

// Writes each sound without comparing and stamps it with the present time, so an undo counts as
// the latest change in a merge. Empty marks are stored as a row of zeros, not deleted.
bool Collection::restore (const std::map<Sound, Marks>& marks)
{
    Transaction transaction (db);

    if (! transaction.isOpen())
        return false;

    const auto time = now();
    MarkWriter writer (*this);

    for (const auto& [sound, m] : marks)
        if (! writer.write (sound, m, time))
            return false;

    return transaction.commit();
}

std::vector<Tag> Collection::tags() const
{
    std::vector<Tag> all;
    Statement rows (db, "SELECT name, colour FROM tags ORDER BY id");

    while (rows.next())
        all.push_back ({ rows.text (0), juce::Colour ((juce::uint32) rows.integer (1)) });

    return all;
}

bool Collection::setTagColour (const juce::String& name, juce::Colour colour)
{
    Statement set (db, "UPDATE tags SET colour = ?2 WHERE name = ?1");
    set.bind (1, name).bind (2, (juce::int64) colour.getARGB());
    // An UPDATE that matches no tag still succeeds, so the row count tells an unknown name. It is
    // asked only after a successful run, as it would otherwise report an earlier statement.
    return set.run() && sqlite3_changes (db) == 1;
}

juce::Colour Collection::colourForTag (int index)
{
    // Hues spread by the golden angle, so any number of tags stay apart from their neighbours.
    const auto hue = std::fmod (0.08f + 0.381966f * (float) index, 1.0f);
    // Only the hue varies: index 0 gives 0.08, 1 gives about 0.462, 2 about 0.844, and 3 passes 1
    // and wraps to about 0.226.
    return juce::Colour::fromHSV (hue, 0.62f, 0.78f, 1.0f);
}

// Rejecting the same tag twice succeeds without a second row. Both this and isRejected() trim the
// tag, so " Pad" and "Pad" are one rejection.
bool Collection::reject (Sound sound, const juce::String& tag)
{
    Statement add (db, "INSERT OR IGNORE INTO rejected (sound, tag) VALUES (?1, ?2)");
    add.bind (1, sound).bind (2, tag.trim());
    return add.run();
}

bool Collection::isRejected (Sound sound, const juce::String& tag) const
{
    Statement find (db, "SELECT 1 FROM rejected WHERE sound = ?1 AND tag = ?2");
    find.bind (1, sound).bind (2, tag.trim());
    return find.next();
}

std::vector<SoundList> Collection::lists() const
{
    std::vector<SoundList> all;
    Statement rows (db, "SELECT id, name FROM lists ORDER BY position, id");

    while (rows.next())
        all.push_back ({ rows.integer (0), rows.text (1), {} });

    Statement entries (db, "SELECT bytes, name FROM list_entries WHERE list = ?1 ORDER BY position");

    for (auto& list : all)
    {
        // One statement serves all the lists; SQLite refuses new bindings on a statement that is
        // still mid-run, hence the reset first.
        entries.reset();
        entries.bind (1, list.id);

        while (entries.next())
        {
            SoundList::Entry entry;
            const auto bytes = entries.blob (0);
            // The smaller size bounds the copy: a short blob leaves the remaining bytes zero, and
            // a long one is cut off.
            std::memcpy (entry.bytes.data(), bytes.getData(), std::min (bytes.getSize(), entry.bytes.size()));
            entry.name = entries.text (1);
            list.entries.push_back (entry);
        }
    }

    return all;
}

std::optional<juce::int64> Collection::addList (const juce::String& name)
{
    // A new list goes after the highest position in use: 1 and 4 give 5. max() over no rows is
    // NULL, so coalesce makes the first list's position 1.
    Statement add (db, "INSERT INTO lists (name, position) VALUES (?1, (SELECT coalesce (max (position), 0) + 1 FROM lists))");
    add.bind (1, name.trim());

    // A blank name is caught before the insert runs. Names need not be unique.
    if (name.trim().isEmpty() || ! add.run())
        return std::nullopt;

    return sqlite3_last_insert_rowid (db);
}

bool Collection::renameList (juce::int64 id, const juce::String& name)
{
    Statement rename (db, "UPDATE lists SET name = ?2 WHERE id = ?1");
    rename.bind (1, id).bind (2, name.trim());
    // The order matters: a blank name stops before the update runs, and the row count is read only
    // after it succeeded. No match means the id is unknown.
    return name.trim().isNotEmpty() && rename.run() && sqlite3_changes (db) == 1;
}

// Replaces the whole contents of a list, numbering the entries from 0 in the order given. The old
// entries go first because (list, position) is the primary key; the transaction brings them back
// if an insert fails.
bool Collection::setEntries (juce::int64 id, const std::vector<SoundList::Entry>& entries)
{
    Transaction transaction (db);
    Statement exists (db, "SELECT 1 FROM lists WHERE id = ?1");
    exists.bind (1, id);

    // Without this check, entries could be stored for a list that does not exist and that lists()
    // would never show.
    if (! transaction.isOpen() || ! exists.next())
        return false;

    Statement clear (db, "DELETE FROM list_entries WHERE list = ?1");
    clear.bind (1, id);

    if (! clear.run())
        return false;

    Statement add (db, "INSERT INTO list_entries (list, position, bytes, name) VALUES (?1, ?2, ?3, ?4)");

    for (size_t i = 0; i < entries.size(); ++i)
    {
        add.bind (1, id).bind (2, (juce::int64) i).bind (3, entries[i].bytes.data(), entries[i].bytes.size()).bind (4, entries[i].name);

        if (! add.run())
            return false;
    }

    return transaction.commit();
}

// Both deletes share a transaction, so entries cannot outlive their list and later turn up under a
// new list that gets the same id.
bool Collection::removeList (juce::int64 id)
{
    Transaction transaction (db);
    Statement entries (db, "DELETE FROM list_entries WHERE list = ?1");
    Statement list (db, "DELETE FROM lists WHERE id = ?1");
    entries.bind (1, id);
    list.bind (1, id);
    return transaction.isOpen() && entries.run() && list.run() && transaction.commit();
}

// Inserts the list under its old id, so callers holding that id can go on using it; the insert
// fails if another list has the id by now. The position is stored as given, and lists() settles
// ties by id.
bool Collection::restoreList (const SoundList& list, int position)
{
    {
        Transaction transaction (db);
        Statement add (db, "INSERT INTO lists (id, name, position) VALUES (?1, ?2, ?3)");
        add.bind (1, list.id).bind (2, list.name).bind (3, (juce::int64) position);

        if (! transaction.isOpen() || ! add.run() || ! transaction.commit())
            return false;
    }

    return setEntries (list.id, list.entries);
}

// Compare two results from the same Collection. SQLite moves this number for commits made by other
// connections, not for this connection's own, and -1 means it could not be read.
juce::int64 Collection::dataVersion() const
{
    Statement version (db, "PRAGMA data_version");
    return version.next() ? version.integer (0) : -1;
}

juce::var Collection::exportAll() const
{
    // The objects are reference counted: each becomes owned when it is put into a var, as the
    // arrays do with theirs and the return does with this one.
    auto* root = new juce::DynamicObject();
    root->setProperty ("format", exportFormat);
    root->setProperty ("version", schemaVersion);

    juce::Array<juce::var> tagArray;
    for (const auto& tag : tags())
    {
        auto* t = new juce::DynamicObject();
        t->setProperty ("name", tag.name);
        t->setProperty ("colour", tag.colour.toDisplayString (true));
        tagArray.add (t);
    }
    root->setProperty ("tags", tagArray);

    std::vector<Sound> sounds;
    std::map<Sound, juce::int64> changed;
    {
        Statement rows (db, "SELECT sound, changed FROM marks ORDER BY sound");
        while (rows.next())
        {
            sounds.push_back (rows.integer (0));
            changed[rows.integer (0)] = rows.integer (1);
        }
    }

    juce::Array<juce::var> soundArray;
    for (const auto& [sound, marks] : marksOf (sounds))
    {
        auto* s = new juce::DynamicObject();
        // Written as text because a 64-bit value does not survive JSON readers that hold numbers
        // as doubles.
        s->setProperty ("sound", index::fingerprintText (sound));
        s->setProperty ("favourite", marks.favourite);
        s->setProperty ("hidden", marks.hidden);
        s->setProperty ("reviewed", marks.reviewed);
        s->setProperty ("rating", marks.rating);
        juce::Array<juce::var> names;
        for (const auto& tag : marks.tags)
            names.add (tag);
        s->setProperty ("tags", names);
        // merge() needs this time to decide which side's marks are later.
        s->setProperty ("changed", changed[sound]);
        soundArray.add (s);
    }
    root->setProperty ("sounds", soundArray);

    juce::Array<juce::var> rejectedArray;
    {
        Statement rows (db, "SELECT sound, tag FROM rejected ORDER BY sound, tag");
        while (rows.next())
        {
            auto* r = new juce::DynamicObject();
            r->setProperty ("sound", index::fingerprintText (rows.integer (0)));
            r->setProperty ("tag", rows.text (1));
            rejectedArray.add (r);
        }
    }
    root->setProperty ("rejected", rejectedArray);

    juce::Array<juce::var> listArray;
    for (const auto& list : lists())
    {
        auto* l = new juce::DynamicObject();
        // The id is left out, as it means something only in this database; merge() matches lists
        // by name.
        l->setProperty ("name", list.name);
        juce::Array<juce::var> entries;
        for (const auto& entry : list.entries)
        {
            auto* e = new juce::DynamicObject();
            e->setProperty ("name", entry.name);
            e->setProperty ("bytes", hexOf (entry.bytes));
            entries.add (e);
        }
        l->setProperty ("entries", entries);
        listArray.add (l);
    }
    root->setProperty ("lists", listArray);

    return root;
}

namespace
{
/** The document read whole and checked before anything is written. */
struct Incoming
{
    struct SoundMarks
    {
        Sound sound;
        Marks marks;
        juce::int64 changed;
    };

    std::vector<Tag> tags;
    std::vector<SoundMarks> sounds;
    std::vector<std::pair<Sound, juce::String>> rejected;
    std::vector<SoundList> lists;
};

bool isArray (const juce::var& v) { return v.isArray(); }

// The error is set ahead of each group of checks, so a plain return reports the right reason, and
// it is cleared at the end. One bad item refuses the whole document.
std::optional<Incoming> readDocument (const juce::var& document, juce::String& error)
{
    error = "not a collection file";

    if (! document.isObject() || document["format"].toString() != exportFormat)
        return std::nullopt;

    // A missing version, or one written as text, is refused here instead of converting to 0 and
    // passing the next test.
    if (! document["version"].isInt() && ! document["version"].isInt64())
        return std::nullopt;

    if ((int) document["version"] > Collection::schemaVersion)
    {
        error = "made by a newer version of the program";
        return std::nullopt;
    }

    error = "damaged collection file";
    Incoming in;

    // All four arrays must be present, even if empty; the loops below dereference getArray()
    // without a further check.
    for (const auto* key : { "tags", "sounds", "rejected", "lists" })
        if (! isArray (document[key]))
            return std::nullopt;

    for (const auto& t : *document["tags"].getArray())
    {
        const auto name = t["name"].toString().trim();
        if (! t.isObject() || name.isEmpty())
            return std::nullopt;
        in.tags.push_back ({ name, juce::Colour::fromString (t["colour"].toString()) });
    }

    for (const auto& s : *document["sounds"].getArray())
    {
        const auto soundText = s["sound"].toString();
        const auto rating = (int) s["rating"];

        // The text is checked before fingerprintValue() gets it. A missing rating reads as 0 and
        // passes, while 6 refuses the document.
        if (! s.isObject() || ! isSoundText (soundText) || ! isArray (s["tags"]) || rating < 0 || rating > 5)
            return std::nullopt;

        // A missing time reads as 0, so these marks lose to any local ones with a real time but
        // still reach a sound never marked here.
        Incoming::SoundMarks m { index::fingerprintValue (soundText), {}, (juce::int64) s["changed"] };
        m.marks.favourite = (bool) s["favourite"];
        m.marks.hidden = (bool) s["hidden"];
        m.marks.reviewed = (bool) s["reviewed"];
        m.marks.rating = rating;

        for (const auto& tag : *s["tags"].getArray())
        {
            if (tag.toString().trim().isEmpty())
                return std::nullopt;
            // Dropping repeats, whatever their case, keeps the rule that Marks::operator== counts
            // on.
            m.marks.tags.addIfNotAlreadyThere (tag.toString().trim(), true);
        }

        in.sounds.push_back (std::move (m));
    }

    for (const auto& r : *document["rejected"].getArray())
    {
        if (! r.isObject() || ! isSoundText (r["sound"].toString()) || r["tag"].toString().trim().isEmpty())
            return std::nullopt;
        in.rejected.emplace_back (index::fingerprintValue (r["sound"].toString()), r["tag"].toString().trim());
    }

    for (const auto& l : *document["lists"].getArray())
    {
        if (! l.isObject() || l["name"].toString().trim().isEmpty() || ! isArray (l["entries"]))
            return std::nullopt;

        SoundList list;
        // Trimmed as addList() and renameList() do, so merge() can match the names exactly. The id
        // stays 0 until merge() finds or makes the list.
        list.name = l["name"].toString().trim();

        for (const auto& e : *l["entries"].getArray())
        {
            const auto bytes = bytesOf (e["bytes"].toString());
            if (! e.isObject() || ! bytes)
                return std::nullopt;
            list.entries.push_back ({ *bytes, e["name"].toString() });
        }

        in.lists.push_back (std::move (list));
    }

    error.clear();
    return in;
}

// The same bytes under another name are a different entry, and so is the same name in another
// case.
bool sameEntry (const SoundList::Entry& a, const SoundList::Entry& b) { return a.bytes == b.bytes && a.name == b.name; }
} // namespace

MergeResult Collection::merge (const juce::var& document)
{
    MergeResult result;
    // Checked before the transaction opens, so other writers do not wait while a large document is
    // read.
    const auto in = readDocument (document, result.error);

    if (! in)
        return result;

    if (db == nullptr)
    {
        result.error = "the collection is not open";
        return result;
    }

    Transaction transaction (db);

    if (! transaction.isOpen())
    {
        result.error = "the collection is busy";
        return result;
    }

    // Returning destroys the transaction, which rolls everything back. The counts rise as rows are
    // written, so a caller must look at ok before using them.
    const auto fail = [&result] (const char* why) { result.error = why; return result; };
    MarkWriter writer (*this);

    // Tags come before sounds so that new ones get the document's colours; otherwise the writer
    // would make them with colourForTag(). A tag already here keeps its own colour.
    for (const auto& tag : in->tags)
    {
        if (tagId (tag.name, false))
            continue;

        Statement add (db, "INSERT INTO tags (name, colour) VALUES (?1, ?2)");
        add.bind (1, tag.name).bind (2, (juce::int64) tag.colour.getARGB());

        if (! add.run())
            return fail ("could not write the collection");

        ++result.tagsAdded;
    }

    for (const auto& incoming : in->sounds)
    {
        const auto mine = marksOf (incoming.sound);
        const auto mineChanged = changedAt (incoming.sound);
        // The later side wins with its favourite, hidden, reviewed and rating together, not field
        // by field: incoming 2000 beats local 1500, and a tie keeps the local marks.
        auto merged = incoming.changed > mineChanged ? incoming.marks : mine;

        // Tags are a union either way: an import never takes one away.
        merged.tags = mine.tags;
        for (const auto& tag : incoming.marks.tags)
            merged.tags.addIfNotAlreadyThere (tag, true);

        // Sounds that come out equal are left alone, so merging the same marks again neither
        // writes nor counts them.
        if (merged == mine)
            continue;

        // Stores the later of the two times, not the present one, so the merge itself does not
        // pass for a newer change when the sides are compared again.
        if (! writer.write (incoming.sound, merged, std::max (incoming.changed, mineChanged)))
            return fail ("could not write the collection");

        ++result.marksTaken;
    }

    for (const auto& [sound, tag] : in->rejected)
        if (! reject (sound, tag))
            return fail ("could not write the collection");

    auto existing = lists();

    for (const auto& list : in->lists)
    {
        // Names must match exactly, case included. If several lists share the name, the first in
        // display order is used.
        auto same = std::find_if (existing.begin(), existing.end(), [&list] (const SoundList& l) { return l.name == list.name; });

        if (same == existing.end())
        {
            const auto id = addList (list.name);
            if (! id || ! setEntries (*id, list.entries))
                return fail ("could not write the collection");
            ++result.listsAdded;
            continue;
        }

        // A list of the same name keeps its entries and gains the ones it lacks, in order.
        auto entries = same->entries;
        // Each entry is compared with the growing result, so repeats are added once: A, B merged
        // with B, C, C gives A, B, C.
        for (const auto& entry : list.entries)
            if (std::none_of (entries.begin(), entries.end(), [&entry] (const SoundList::Entry& e) { return sameEntry (e, entry); }))
                entries.push_back (entry);

        // Entries are only ever appended here, so an equal size means nothing was gained and no
        // write is needed.
        if (entries.size() != same->entries.size())
        {
            if (! setEntries (same->id, entries))
                return fail ("could not write the collection");
            // Keeps the copy current, so a second list of this name in the document adds to these
            // entries instead of overwriting them.
            same->entries = entries;
            // Counts lists that gained entries as well as new ones.
            ++result.listsAdded;
        }
    }

    if (! transaction.commit())
        return fail ("could not write the collection");

    result.ok = true;
    return result;
}

bool Collection::exportTo (const juce::File& target) const { return target.replaceWithText (juce::JSON::toString (exportAll())); }

std::optional<juce::var> Collection::readFile (const juce::File& source)
{
    // A collection file is far smaller than this.
    juce::MemoryBlock bytes;

    // The limit is 256 MiB; a refused or failed read gives nothing, with no distinction for the
    // caller.
    if (! file::loadRegularFile (source, 256 * 1024 * 1024, bytes).ok())
        return std::nullopt;

    return parseDocument (bytes.getData(), bytes.getSize());
}

std::optional<juce::var> Collection::parseDocument (const void* utf8, size_t size)
{
    // The size test must come first: the cast to int beside it is valid only for sizes up to
    // 2147483647.
    if (size > (size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (utf8), (int) size))
        return std::nullopt;

    return parseDocument (juce::String::fromUTF8 (static_cast<const char*> (utf8), (int) size));
}

// Scans the text once before the parser sees it, following strings so that brackets and digits in
// names do not count. It judges form only; whether the document is a collection is for
// readDocument() to decide.
std::optional<juce::var> Collection::parseDocument (const juce::String& text)
{
    // The framework's parser recurses once per bracket (a collection nests five deep), and adds
    // up a number's digits in 64 bits (a collection's longest number is a time of 13).
    constexpr int deepest = 64, longestNumber = 18;
    int depth = 0, digits = 0;
    bool inString = false, escaped = false;

    for (auto c : text)
    {
        // Counts a run of digits and starts over at anything else, including a decimal point.
        // Eighteen digits fit in 64 bits, as the largest signed value has nineteen, so a run of
        // nineteen is refused.
        digits = ! inString && juce::CharacterFunctions::isDigit (c) ? digits + 1 : 0;

        if (digits > longestNumber)
            return std::nullopt;

        if (inString)
        {
            // The character after a backslash is passed over, so in "a\"[" the inner quote does
            // not end the string and the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;

            continue;
        }

        if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > deepest)
            return std::nullopt;
        else if (c == ']' || c == '}')
            --depth;
    }

    juce::var document;
    return juce::JSON::parse (text, document).failed() ? std::nullopt : std::optional<juce::var> (document);
}
} // namespace file::collection
