/*
 * Checks the SQLite index of programs end to end: files are written to a temporary tree, a pass
 * reads them into the database, and searches, duplicate groups and counts are compared with what
 * was written. The index is driven in three ways: by one blocking pass, by a background updater
 * that watches the folders, and by zdrtool run as a child process with its own home. A pass skips
 * unchanged files, so several tests run passes in a row and judge the later ones by how many files
 * they read. The last tests kill a run, start two at once and fill the disk, and expect the index
 * to survive.
 */
#include "file/DumpFiles.h"
#include "file/MemoryBasedZipBuilder.h"
#include "file/ProgramImport.h"
#include "file/SnapshotHistory.h"
#include "file/index/ProgramIndex.h"
#include "file/index/SoundFingerprint.h"
#include "support/ProgramFileFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <sqlite3.h>
#include <unistd.h>

using namespace file::index;
using testing_support::makeProgram;
using testing_support::TemporaryFolder;

namespace
{
// The folders of one test. Just the tree exists at the start: a test that needs history or presets
// makes them, and a pass has to cope with their absence and with a missing cache folder. The
// folder member stands first because the initializers of tree and database use it.
struct IndexFolders
{
    IndexFolders() { tree.createDirectory(); }

    // The roots have different rules. The tree is searched for several kinds of file, the second
    // folder holds history snapshots, and in the third just presets count.
    IndexUpdater::Roots roots() const { return { { tree }, folder / "history", folder / "presets" }; }
    // Runs one pass to its end before returning, so a search right after it sees the result. With
    // rebuild, unchanged files are read again too.
    IndexProgress update (bool rebuild = false) const { return IndexUpdater::updateOnce (database, roots(), rebuild); }

    TemporaryFolder folder;
    juce::File tree = folder / "tree";
    juce::File database = folder / "cache/index.sqlite";
};

// Keeps the order of the rows, so comparing the list also checks the ranking.
juce::StringArray namesOf (const std::vector<IndexedProgram>& rows)
{
    juce::StringArray names;

    for (const auto& row : rows)
        names.add (row.name);

    return names;
}

/** SQLite's own check that each text index holds exactly the texts of the programs' rows. */
bool textIndexesMatchThePrograms (const juce::File& database)
{
    sqlite3* db = nullptr;
    // The check is written as an INSERT, hence the read-write open, though it adds no row. The
    // rank value 1 makes it compare the index with the content table and not just with itself.
    // After a failure the remaining statements are skipped, so a failed open runs none.
    auto sound = sqlite3_open_v2 (database.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;

    for (auto* check : { "INSERT INTO name_text (name_text, rank) VALUES ('integrity-check', 1)",
                         "INSERT INTO author_text (author_text, rank) VALUES ('integrity-check', 1)",
                         "INSERT INTO comment_text (comment_text, rank) VALUES ('integrity-check', 1)" })
        sound = sound && sqlite3_exec (db, check, nullptr, nullptr, nullptr) == SQLITE_OK;

    // A failed open may still hand back a handle, so it is closed in both cases; closing a null
    // handle does nothing.
    sqlite3_close (db);
    return sound;
}

/** Pumps messages until the condition holds; false when it never did. */
bool pumpUntil (const std::function<bool()>& condition)
{
    // The condition can run up to 501 times, so it must bear repeating. The check after the loop
    // catches what the last round of messages made true.
    for (int i = 0; i < 500; ++i)
    {
        if (condition())
            return true;

        testing_support::pumpMessages (20);
    }

    return condition();
}

/** Sets environment variables for the child programs a test starts, and puts them back. */
struct ScopedEnvironment
{
    // Environment variables belong to the whole process, so two of these must not overlap on
    // different threads. A name should appear once in the list, since the destructor puts the
    // values back in the order they were saved.
    explicit ScopedEnvironment (const std::vector<std::pair<const char*, juce::String>>& values)
    {
        for (const auto& [name, value] : values)
        {
            const char* old = ::getenv (name);
            // The old value is copied before setenv, which may overwrite what getenv pointed to. A
            // variable that was not set is kept apart from an empty one, so that the destructor
            // unsets the first and restores the second as empty.
            saved.push_back ({ name, old != nullptr ? std::optional<std::string> (old) : std::nullopt });
            ::setenv (name, value.toRawUTF8(), 1);
        }
    }

    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved)
            value ? ::setenv (name.c_str(), value->c_str(), 1) : ::unsetenv (name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

/** zdrtool with its home, cache and preferences in the folder, searching the tree. */
struct ToolHome
{
    explicit ToolHome (const juce::File& tree)
    {
        // The runs pass no folder to the tool; it takes the tree from its preferences, so this
        // file must exist before the first run. The create call also makes the missing parent
        // folders.
        const auto preferences = home / ".config/VEXA Zundra QX Librarian/PreferencesData.xml";
        preferences.create();
        auto root = juce::XmlElement ("PreferencesData");
        root.createNewChildElement ("FoldersToSearch")->setAttribute ("Value", tree.getFullPathName());
        root.writeTo (preferences);
    }

    juce::String run (const juce::StringArray& arguments, int* exitCode = nullptr) const
    {
        const ScopedEnvironment environment (variables());
        return runInEnvironment (arguments, exitCode);
    }

    /** Without setting the variables: for runs at once, inside one ScopedEnvironment. */
    static juce::String runInEnvironment (const juce::StringArray& arguments, int* exitCode = nullptr)
    {
        juce::StringArray command { ZDRTOOL_PATH };
        command.addArray (arguments);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut));
        // Reads to the end of the output before waiting. The other way round, a tool that filled
        // the pipe would block while the test waited for it. Standard error is not captured, so it
        // cannot disturb exact comparisons.
        const auto out = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);

        if (exitCode != nullptr)
            *exitCode = (int) process.getExitCode();

        return out;
    }

    // HOME alone is not enough: XDG variables that are already set win over it, and the tool could
    // then reach the cache or preferences of the user running the tests.
    std::vector<std::pair<const char*, juce::String>> variables() const
    {
        return { { "HOME", home.folder.getFullPathName() },
                 { "XDG_CONFIG_HOME", (home / ".config").getFullPathName() },
                 { "XDG_CACHE_HOME", (home / ".cache").getFullPathName() },
                 { "XDG_DATA_HOME", (home / ".local/share").getFullPathName() } };
    }

    // Has to agree with XDG_CACHE_HOME above, as tests open the tool's database directly.
    juce::File database() const { return home / ".cache/zundra-qx-librarian/index.sqlite"; }

    TemporaryFolder home;
};
} // namespace

TEST (ProgramIndex, RanksNamesBeforeAuthorsBeforeCommentsAndShortTextMatchesAnywhereToo)
{
    IndexFolders folders;
    // The text bass is spread over names, an author (Bassist) and a comment, so each rank has a
    // match. Five programs leave nine of the library's 14 slots spare, which the last search
    // counts.
    ASSERT_TRUE (testing_support::writeLibrary (folders.tree.getChildFile ("a.zdrlib"),
                                                { makeProgram ("Deep Bass", 1, "Ann"), makeProgram ("Pad", 2, "Bassist"),
                                                  makeProgram ("Lead", 3, "Ann", "walking bass line"), makeProgram ("Basic", 4),
                                                  makeProgram ("Strings", 5, juce::CharPointer_UTF8 ("ベース太郎"),
                                                               juce::CharPointer_UTF8 ("深いベースの音")) }));
    (folders.tree.getChildFile ("sub")).createDirectory();
    ASSERT_TRUE (testing_support::writeProgram (folders.tree.getChildFile ("sub/b.zdrprog"), makeProgram ("Bassoon", 6, "Cy")));
    ASSERT_TRUE (testing_support::writeProgram (folders.tree.getChildFile ("sub/c.zdrprog"),
                                                makeProgram ("Organ", 7, juce::CharPointer_UTF8 ("山田 花子"))));

    // More names in one rank than a search shows.
    std::vector<x47263_data::ProgramData> many;

    // Written from 4099 down to 0, so sorted results cannot come from the order of insertion. The
    // leading zeros make text order equal number order, with Walk 0002 before Walk 0010.
    for (int i = 4099; i >= 0; --i)
        many.push_back (makeProgram ("Walk " + juce::String (i).paddedLeft ('0', 4), 100000 + (juce::uint64) i));

    ASSERT_TRUE (testing_support::writeSysEx (folders.tree.getChildFile ("many.syx"), many));
    folders.update();

    const ProgramIndex index (folders.database);
    ASSERT_TRUE (index.isOpen());

    // Within one rank the expected rows are in name order. For g, Organ and Strings match by name,
    // and Lead follows through the word walking in its comment. The quotation mark and the star
    // are taken as plain text, not as query syntax, so those two searches find nothing.
    const struct
    {
        const char* text;
        juce::StringArray names;
    } cases[] = {
        { "bass", { "Bassoon", "Deep Bass", "Pad", "Lead" } },
        { "BAS", { "Basic", "Bassoon", "Deep Bass", "Pad", "Lead" } },
        // Too short for trigrams, and still found anywhere in names, authors and comments.
        { "  ba ", { "Basic", "Bassoon", "Deep Bass", "Pad", "Lead" } },
        { "g", { "Organ", "Strings", "Lead" } },
        { "山田", { "Organ" } },
        { "田", { "Organ" } },
        { "ass l", { "Lead" } },
        { "ベース", { "Strings" } },
        { "深いベ", { "Strings" } },
        { "ベー", { "Strings" } },
        { "a\"b", {} },
        { "bass*", {} },
    };

    for (const auto& c : cases)
    {
        const auto results = index.search (juce::CharPointer_UTF8 (c.text));
        EXPECT_EQ (namesOf (results.rows), c.names) << c.text;
        EXPECT_EQ (results.total, c.names.size()) << c.text;
    }

    const auto lead = index.search ("walking").rows;
    ASSERT_EQ (lead.size(), 1u);
    EXPECT_EQ (lead[0].file, folders.tree.getChildFile ("a.zdrlib"));
    // Positions count from 0 and slot labels from 1, so position 2 is A3.
    EXPECT_EQ (lead[0].position, 2);
    EXPECT_EQ (lead[0].positionLabel, "A3");
    EXPECT_EQ (lead[0].kind, "library");
    EXPECT_EQ (lead[0].author, "Ann");
    EXPECT_EQ (lead[0].comment, "walking bass line");
    // Loads the program again from its file and place, and compares bytes and texts, not just the
    // columns of the row.
    EXPECT_EQ (readIndexedProgram (lead[0]), makeProgram ("Lead", 3, "Ann", "walking bass line"));

    // The limit cuts the rows but not the total: 4101 programs match and three are returned.
    const auto cut = index.search ("walk", 3);
    EXPECT_EQ (cut.total, 4100 + 1) << "and the comment of \"Lead\"";
    ASSERT_EQ (cut.rows.size(), 3u);
    EXPECT_TRUE (cut.rows[0].name.startsWith ("Walk ") && cut.rows[0].name < cut.rows[1].name && cut.rows[1].name < cut.rows[2].name);
    // A limit of 4102 lets the 4101 matches through, and the comment match comes after the last
    // name.
    EXPECT_EQ (index.search ("alk", 4102).rows.back().name, "Lead");

    const auto limited = index.search ("spa", 4);
    EXPECT_EQ (limited.rows.size(), 4u);
    EXPECT_EQ (limited.total, 9) << "the library's nine spare slots";
}

TEST (ProgramIndex, TheFingerprintLeavesOutTheNameAndDuplicatesGroupSoundsAndNames)
{
    // The number given to makeProgram settles the sound: two programs made with 77 differ in name
    // alone.
    const auto base = makeProgram ("One", 77);
    const auto withByte = [&] (int index, juce::uint8 value)
    {
        auto program = base;
        program.getBinary()[(size_t) index] = value;
        return program;
    };

    // The name lies in bytes 16 to 31. Both its ends are tried, then its neighbours 15 and 32,
    // then the ends of the program, 0 and 79.
    const struct
    {
        x47263_data::ProgramData other;
        bool sameSound;
    } cases[] = {
        { makeProgram ("Another name", 77), true },
        { withByte (16, 'X'), true },
        { withByte (31, 'X'), true },
        { withByte (0, 0xff), false },
        { withByte (15, 1), false },
        { withByte (32, 1), false },
        { withByte (79, 1), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (soundFingerprint (c.other.getBinary()) == soundFingerprint (base.getBinary()), c.sameSound) << c.other.getName();

    IndexFolders folders;
    // The number 10 links Warm and Cold by sound, and the name links Warm with WARM, whose sound
    // is that of 11. Solo shares nothing. The 13 slots left spare in this library must not form a
    // group either, or there would be more than two.
    ASSERT_TRUE (testing_support::writeLibrary (folders.tree.getChildFile ("one.zdrlib"), { makeProgram ("Warm", 10, "Ann") }));
    ASSERT_TRUE (testing_support::writeProgram (folders.tree.getChildFile ("two.zdrprog"), makeProgram ("Cold", 10, "Bo")));
    ASSERT_TRUE (testing_support::writeSysEx (folders.tree.getChildFile ("three.syx"), { makeProgram ("WARM", 11), makeProgram ("Solo", 12) }));
    folders.update();

    const auto groups = ProgramIndex (folders.database).findDuplicates();
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_TRUE (groups[0].sameSound);
    EXPECT_EQ (namesOf (groups[0].copies), (juce::StringArray { "Warm", "Cold" }));
    EXPECT_EQ (groups[0].copies[0].fingerprint, groups[0].copies[1].fingerprint);
    EXPECT_EQ (groups[0].copies[1].positionLabel, "");
    EXPECT_FALSE (groups[1].sameSound);
    // Lower-cased because the test leaves open which spelling comes first.
    EXPECT_EQ (namesOf (groups[1].copies).joinIntoString (",").toLowerCase(), "warm,warm");
    EXPECT_NE (groups[1].copies[0].fingerprint, groups[1].copies[1].fingerprint);
}

// Dumps inside a Standard MIDI File, in the entries of a zip archive and in hex text are found
// by search and by duplicates, with their place, and load from there; an import counts the
// sounds the index holds in other files.
TEST (ProgramIndex, ProgramsInMidiFilesArchivesAndHexTextAreFoundWithTheirPlace)
{
    // Joins edit-buffer dumps end to end, taking 100 bytes for each program. The temporary dump
    // lives until append has copied from it.
    const auto dumps = [] (const std::vector<x47263_data::ProgramData>& programs)
    {
        juce::MemoryBlock bytes;

        for (const auto& program : programs)
            bytes.append (x47263_file::makeSysExEditBufferDump (program).getData(), 100);

        return bytes;
    };

    IndexFolders folders;
    const auto midi = x47263_file::makeMidiFileOfDumps (dumps ({ makeProgram ("Mid One", 1), makeProgram ("Mid Two", 2) }));
    ASSERT_TRUE (folders.tree.getChildFile ("bank.mid").replaceWithData (midi.getData(), midi.getSize()));

    MemoryBasedZipBuilder builder;
    builder.addEntry ("notes/read me.txt", juce::MemoryBlock ("no dumps", 8));
    builder.addEntry ("sounds/pair.syx", dumps ({ makeProgram ("Zip One", 3), makeProgram ("Zip Two", 4) }));
    juce::MemoryBlock zip;
    {
        // The stream makes the block larger than what is written and trims it to the true length
        // when it is destroyed. The braces end it before zip.getSize() is used below; otherwise
        // the file could get extra bytes at its end.
        juce::MemoryOutputStream out (zip, false);
        ASSERT_TRUE (builder.writeToStream (out));
    }
    ASSERT_TRUE (folders.tree.getChildFile ("pack.zip").replaceWithData (zip.getData(), zip.getSize()));

    const auto hex = dumps ({ makeProgram ("Hex One", 5) });
    // The hex digits come in pairs parted by spaces behind a line of prose, so the dump has to be
    // found among other text.
    const auto text = "My favourite:\n" + juce::String::toHexString (hex.getData(), (int) hex.getSize()) + "\n";
    ASSERT_TRUE (folders.tree.getChildFile ("forum.txt").replaceWithText (text));
    // A text file without dumps is nothing unusual, so neither this one nor the large one counts
    // as unreadable. A .syx file without dumps does count, as the zdrtool test further down shows.
    ASSERT_TRUE (folders.tree.getChildFile ("diary.txt").replaceWithText ("Dear diary, nothing here."));
    folders.tree.getChildFile ("huge log.txt").create();
    ASSERT_EQ (::truncate (folders.tree.getChildFile ("huge log.txt").getFullPathName().toRawUTF8(), 5 * 1024 * 1024), 0);
    ASSERT_TRUE (testing_support::writeLibrary (folders.tree.getChildFile ("copy.zdrlib"), { makeProgram ("Copy", 4) }));

    // A library's dump names its programs by slot, as libraries do; edit-buffer dumps by place.
    x47263_data::LibraryData dumped;
    // Slots count from 0, with seven to a letter: 10 is 7 + 3, the fourth slot of B, hence the
    // label B4. The same dump is second in its file, hence position 1.
    dumped.getProgram (9) = makeProgram ("Syx Before", 6);
    dumped.getProgram (10) = makeProgram ("Syx Slot", 7);
    ASSERT_EQ (x47263_file::writeSysExFile (folders.tree.getChildFile ("dump.syx"), x47263_file::makeSysExProgramDumps (dumped, { 9, 10 })), 0);
    ASSERT_TRUE (testing_support::writeSysEx (folders.tree.getChildFile ("edits.syx"), { makeProgram ("Syx First", 8), makeProgram ("Syx Edit", 9) }));

    const auto progress = folders.update();
    EXPECT_EQ (progress.unreadable, 0);

    ProgramIndex index (folders.database);
    const struct
    {
        const char* name;
        const char* file;
        const char* kind;
        int position;
        const char* label;
    } expected[] = {
        { "Mid Two", "bank.mid", "mid", 1, "2" },
        { "Zip Two", "pack.zip", "zip", 1, "sounds/pair.syx 2" },
        { "Hex One", "forum.txt", "txt", 0, "1" },
        { "Syx Slot", "dump.syx", "syx", 1, "B4" },
        { "Syx Edit", "edits.syx", "syx", 1, "2" },
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto found = index.search (e.name);
        ASSERT_EQ (found.rows.size(), 1u);
        const auto& row = found.rows[0];
        EXPECT_EQ (row.file.getFileName(), e.file);
        EXPECT_EQ (row.kind, e.kind);
        EXPECT_EQ (row.position, e.position);
        EXPECT_EQ (row.positionLabel, e.label);

        const auto read = readIndexedProgram (row);
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (read->getName(), e.name);
    }

    const auto groups = index.findDuplicates();
    ASSERT_EQ (groups.size(), 1u);
    EXPECT_TRUE (groups[0].sameSound);
    auto copies = namesOf (groups[0].copies);
    // Sorted because the order of the copies is not what is tested here.
    copies.sort (false);
    EXPECT_EQ (copies, (juce::StringArray { "Copy", "Zip Two" }));

    // The archive's own copies are not "already in the index"; the library's copy of one is.
    x47263_file::ProgramImporter importer;
    importer.addPath (folders.tree.getChildFile ("pack.zip"));
    auto result = importer.takeResult();
    // Fills in alreadyIndexed by sound. Zip Two sounds like Copy in the library and counts; Zip
    // One is held by the archive alone and does not.
    x47263_file::countSoundsAlreadyIndexed (result, index);
    ASSERT_EQ (result.sources.size(), 1u);
    EXPECT_EQ (result.sources[0].programs(), 2);
    EXPECT_EQ (result.sources[0].alreadyIndexed, 1);
}

TEST (ProgramIndex, APassReadsOnlyNewAndChangedFilesAndForgetsDeletedOnes)
{
    IndexFolders folders;
    const auto& tree = folders.tree;
    ASSERT_TRUE (testing_support::writeLibrary (tree.getChildFile ("good.zdrlib"), { makeProgram ("Good", 1) }));
    (tree.getChildFile ("bad.zdrlib")).replaceWithText ("not an archive");
    (tree.getChildFile ("notes.md")).replaceWithText ("Good");
    (tree.getChildFile (".hidden")).createDirectory();
    // Hidden folders are not entered, so this program must not be found.
    ASSERT_TRUE (testing_support::writeProgram (tree.getChildFile (".hidden/h.zdrprog"), makeProgram ("Hidden", 2)));
    (tree.getChildFile ("sub")).createDirectory();
    // The link leads back to the tree that holds it. A scan that followed it would go round in
    // circles or count files twice.
    ASSERT_TRUE ((tree).createSymbolicLink (tree.getChildFile ("sub/loop"), true));
    // Sparse: over the size limit without taking the space.
    (tree.getChildFile ("big.syx")).create();
    // A file over the limit is left out of the total and is not counted as unreadable.
    ASSERT_EQ (::truncate ((tree.getChildFile ("big.syx")).getFullPathName().toRawUTF8(), 65 * 1024 * 1024), 0);

    x47263_data::LibraryData received;
    received.getProgram (3) = makeProgram ("Received", 3);
    ASSERT_EQ (file::SnapshotHistory (folders.folder / "history").add (received, { 3 }, file::SnapshotKind::received),
               file::SnapshotHistory::Outcome::written);
    (folders.folder / "presets").createDirectory();
    ASSERT_TRUE (testing_support::writePreset (folders.folder / "presets/p.izdrpreset",
                                               { makeProgram ("First", 20), makeProgram ("Second", 21) }, "P1"));
    // A library in the presets folder is passed over, so Stray must not be found.
    ASSERT_TRUE (testing_support::writeLibrary (folders.folder / "presets/stray.zdrlib", { makeProgram ("Stray", 22) }));

    const auto first = folders.update();
    EXPECT_TRUE (first.upToDate);
    EXPECT_EQ (first.filesTotal, 4) << "good, bad, the snapshot and the preset";
    EXPECT_EQ (first.filesRead, 4);
    EXPECT_EQ (first.unreadable, 1);

    // Opened once and kept over the later passes: its searches and counts must show what those
    // passes store.
    const ProgramIndex index (folders.database);
    EXPECT_EQ (index.fileCount(), 4);
    EXPECT_EQ (index.unreadableCount(), 1);

    const struct
    {
        const char* name;
        int found;
        const char* kind;
        const char* label;
    } kinds[] = {
        { "Good", 1, "library", "A1" },  { "Hidden", 0, "", "" },        { "Received", 1, "history", "A4" },
        { "First", 1, "preset", "1" },   { "Second", 1, "preset", "2" }, { "Stray", 0, "", "" },
    };

    for (const auto& k : kinds)
    {
        const auto rows = index.search (k.name).rows;
        ASSERT_EQ ((int) rows.size(), k.found) << k.name;

        if (k.found > 0)
        {
            EXPECT_EQ (rows[0].kind, k.kind) << k.name;
            EXPECT_EQ (rows[0].positionLabel, k.label) << k.name;
        }
    }

    EXPECT_EQ (index.programCount(), 14 + 1 + 2) << "a snapshot holds only its slots, a preset its NumOfProg";

    // An unreadable file is remembered as well, so it is not tried again while it stays the same,
    // but it still counts in filesDone.
    const auto second = folders.update();
    EXPECT_EQ (second.filesRead, 0) << "nothing changed, the unreadable file included";
    EXPECT_EQ (second.filesDone, 4);
    EXPECT_EQ (second.unreadable, 1);

    ASSERT_TRUE (testing_support::writeLibrary (tree.getChildFile ("good.zdrlib"), { makeProgram ("Better", 1) }));
    ASSERT_TRUE (testing_support::writeLibrary (tree.getChildFile ("bad.zdrlib"), { makeProgram ("Mended", 5) }));
    ASSERT_TRUE ((folders.folder / "presets/p.izdrpreset").deleteFile());

    // Two files were rewritten and one was deleted, so two are read and three remain: good, bad
    // and the snapshot.
    const auto third = folders.update();
    EXPECT_EQ (third.filesRead, 2);
    EXPECT_EQ (third.unreadable, 0);
    EXPECT_EQ (index.fileCount(), 3);

    for (auto [name, found] : { std::pair { "Good", 0 }, { "Better", 1 }, { "Mended", 1 }, { "First", 0 } })
    {
        EXPECT_EQ ((int) index.search (name).rows.size(), found) << name;
        EXPECT_EQ (index.search (name).total, found) << name;
    }

    // Replaced and deleted rows are where a text index could drift from its table, so the check
    // comes after both.
    EXPECT_TRUE (textIndexesMatchThePrograms (folders.database));

    EXPECT_EQ (index.programCount(), 14 + 14 + 1);
    // A rebuild reads the three files though none changed, and the equal count after it shows that
    // no rows were doubled.
    EXPECT_EQ (folders.update (true).filesRead, 3);
    EXPECT_EQ (index.programCount(), 14 + 14 + 1);
}

TEST (ProgramIndex, AnUnusableDatabaseIsSetAsideAndRebuilt)
{
    // Makes a valid SQLite file with the wrong tables or version, and closes it so that the pass
    // finds it free.
    const auto writeDatabase = [] (const juce::File& file, const char* sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &db);
        sqlite3_exec (db, sql, nullptr, nullptr, nullptr);
        sqlite3_close (db);
    };

    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    } cases[] = {
        { "not a database", [] (const juce::File& f) { f.replaceWithText (juce::String::repeatedString ("damaged ", 1000)); } },
        { "a database of something else", [&] (const juce::File& f) { writeDatabase (f, "CREATE TABLE files (name TEXT);"); } },
        { "an older schema", [&] (const juce::File& f) { writeDatabase (f, "CREATE TABLE files (path TEXT); PRAGMA user_version=0;"); } },
        { "another version", [&] (const juce::File& f) { writeDatabase (f, "CREATE TABLE files (path TEXT); PRAGMA user_version=7;"); } },
    };

    for (const auto& c : cases)
    {
        IndexFolders folders;
        // SQLite creates a missing file but not a missing folder.
        folders.database.getParentDirectory().createDirectory();
        c.make (folders.database);
        // An empty list still gives a library of 14 spare programs, enough to show that the new
        // index was filled.
        ASSERT_TRUE (testing_support::writeLibrary (folders.tree.getChildFile ("a.zdrlib"), {}));

        EXPECT_TRUE (folders.update().upToDate) << c.what;
        const ProgramIndex index (folders.database);
        EXPECT_TRUE (index.isOpen()) << c.what;
        EXPECT_EQ (index.programCount(), 14) << c.what;
        EXPECT_TRUE (folders.database.getSiblingFile ("index.sqlite.set-aside").existsAsFile()) << c.what;
    }

    // A second damaged index goes beside the first one set aside, never over it.
    IndexFolders twice;
    ASSERT_TRUE (twice.database.getParentDirectory().createDirectory());

    // The first pass leaves a sound index in place, which the second round damages again. The
    // number in the text tells afterwards which file went where.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (twice.database.replaceWithText ("damaged " + juce::String (i)));
        twice.update();
    }

    EXPECT_EQ (twice.database.getSiblingFile ("index.sqlite.set-aside").loadFileAsString(), "damaged 0");
    EXPECT_EQ (twice.database.getSiblingFile ("index.sqlite.set-aside-2").loadFileAsString(), "damaged 1");

    // A sound index is kept as it is.
    IndexFolders folders;
    ASSERT_TRUE (testing_support::writeLibrary (folders.tree.getChildFile ("a.zdrlib"), {}));
    folders.update();
    // A rebuilt index would have read the library again, so 0 shows that the stored one was used.
    EXPECT_EQ (folders.update().filesRead, 0);
    EXPECT_EQ (ProgramIndex (folders.database).programCount(), 14);
    EXPECT_FALSE (folders.database.getSiblingFile ("index.sqlite.set-aside").exists());
}

TEST (IndexUpdater, FilesSavedMovedAndDeletedInWatchedFoldersReachTheIndexWithoutARescan)
{
    IndexFolders folders;
    ASSERT_TRUE (testing_support::writeLibrary (folders.tree.getChildFile ("first.zdrlib"), { makeProgram ("Early", 1) }));

    // Declared before the updater, as is jobs, because the updater uses both and they have to
    // outlive it. The test reads the reports without a lock, so the callback has to run on this
    // thread, while pumpUntil pumps messages.
    std::vector<IndexProgress> reports;
    BackgroundJobs jobs;
    IndexUpdater updater (folders.database, folders.roots(), [&] (IndexProgress p) { reports.push_back (p); }, jobs);
    updater.start();
    // The first pass must be over before files change, or it could pick up the changes itself and
    // the watching would go untested.
    ASSERT_TRUE (pumpUntil ([&] { return ! reports.empty() && reports.back().upToDate; }));
    EXPECT_EQ (reports.back().filesTotal, 1);

    const ProgramIndex index (folders.database);
    const auto found = [&] (const char* name) { return (int) index.search (name).rows.size(); };
    EXPECT_EQ (found ("Early"), 1);

    // Written in place, saved by the safe writer (a rename), in a folder made after the pass.
    ASSERT_TRUE (testing_support::writeProgram (folders.folder / "outside.zdrprog", makeProgram ("Fresh", 2)));
    ASSERT_TRUE ((folders.folder / "outside.zdrprog").copyFileTo (folders.tree.getChildFile ("copied.zdrprog")));
    ASSERT_TRUE (testing_support::writeLibrary (folders.tree.getChildFile ("saved.zdrlib"), { makeProgram ("Saved", 3) }));
    (folders.tree.getChildFile ("later/deeper")).createDirectory();
    // The file may be in the new folder before that folder is watched, so the updater has to look
    // at what is already inside and not just wait for events.
    ASSERT_TRUE (testing_support::writeProgram (folders.tree.getChildFile ("later/deeper/x.zdrprog"), makeProgram ("Later", 4)));

    // The searches themselves are polled, because the changes may arrive in one report or in
    // several.
    EXPECT_TRUE (pumpUntil ([&] { return found ("Fresh") == 1 && found ("Saved") == 1 && found ("Later") == 1; }));

    // Moving a file out of the watched tree has to count as deleting it.
    ASSERT_TRUE ((folders.tree.getChildFile ("first.zdrlib")).moveFileTo (folders.folder / "moved-away.zdrlib"));
    ASSERT_TRUE ((folders.tree.getChildFile ("later")).deleteRecursively());
    EXPECT_TRUE (pumpUntil ([&] { return found ("Early") == 0 && found ("Later") == 0; }));
    EXPECT_EQ (found ("Saved"), 1);
    EXPECT_TRUE (reports.back().upToDate);
    EXPECT_TRUE (textIndexesMatchThePrograms (folders.database));
}

TEST (ZdrtoolIndex, IndexSearchAndDuplicatesPrintTheIndexAndItsJson)
{
    TemporaryFolder tree;
    ASSERT_TRUE (testing_support::writeLibrary (tree / "one.zdrlib", { makeProgram ("Warm", 10, juce::CharPointer_UTF8 ("鈴木一郎")) }));
    ASSERT_TRUE (testing_support::writeProgram (tree / "two.zdrprog", makeProgram ("Cold", 10)));
    (tree / "broken.syx").replaceWithText ("no dumps");
    const ToolHome home (tree.folder);

    int exitCode = -1;
    // The library gives 14 programs and two.zdrprog one. The broken file is reported but does not
    // make the run fail.
    EXPECT_EQ (home.run ({ "index" }, &exitCode), "files: 3\nprograms: 15\nunreadable: 1\n");
    EXPECT_EQ (exitCode, 0);

    const auto search = juce::JSON::parse (home.run ({ "search", juce::String (juce::CharPointer_UTF8 ("鈴木一")), "--json" }));
    EXPECT_EQ ((int) search["total"], 1);
    ASSERT_EQ (search["rows"].size(), 1);
    const auto& row = search["rows"][0];
    EXPECT_EQ (row["name"].toString(), "Warm");
    EXPECT_EQ (row["author"].toString(), juce::String (juce::CharPointer_UTF8 ("鈴木一郎")));
    EXPECT_EQ (row["file"].toString(), (tree / "one.zdrlib").getFullPathName());
    EXPECT_EQ (row["label"].toString(), "A1");
    EXPECT_EQ (row["kind"].toString(), "library");

    const auto duplicates = juce::JSON::parse (home.run ({ "duplicates", "--json" }));
    ASSERT_EQ (duplicates["groups"].size(), 1);
    EXPECT_TRUE ((bool) duplicates["groups"][0]["sameSound"]);
    EXPECT_EQ (duplicates["groups"][0]["copies"][1]["file"].toString(), (tree / "two.zdrprog").getFullPathName());

    const auto text = home.run ({ "search", "co" });
    EXPECT_TRUE (text.startsWith ("Cold")) << text;
    EXPECT_TRUE (text.endsWith ("1 of 1 programs\n")) << text;

    EXPECT_EQ (home.run ({ "index", "--rebuild" }), "files: 3\nprograms: 15\nunreadable: 1\n");
}

TEST (ZdrtoolIndex, AnIndexKilledWhileItIsBuiltIsFinishedByTheNextRunsTwoOfThemAtOnce)
{
    TemporaryFolder tree;

    // Copies, which are quick to make: the run has to last long enough to be caught.
    ASSERT_TRUE (testing_support::writeLibrary (tree / "lib0.zdrlib", {}));

    for (int f = 1; f < 800; ++f)
        ASSERT_TRUE ((tree / "lib0.zdrlib").copyFileTo (tree / ("lib" + juce::String (f) + ".zdrlib")));

    const ToolHome home (tree.folder);
    juce::ChildProcess child;
    {
        // The child gets its copy of the environment when it starts, so the variables can be put
        // back straight after.
        const ScopedEnvironment environment (home.variables());
        ASSERT_TRUE (child.start (juce::StringArray { ZDRTOOL_PATH, "index" }, 0));
    }

    // Killed once some batches are in and before the last; looked at without waiting for its lock.
    const auto filesIndexed = [&]
    {
        sqlite3* db = nullptr;
        int count = 0;

        // Opened without a busy timeout. If the database is locked, or the file or table is not
        // there yet, the count stays 0 and the loop below asks again. The callback captures
        // nothing because SQLite takes a plain function pointer, so the count reaches it through
        // the void pointer.
        if (sqlite3_open_v2 (home.database().getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec (db, "SELECT count(*) FROM files", [] (void* c, int, char** values, char**)
                          { *static_cast<int*> (c) = std::atoi (values[0]); return 0; }, &count, nullptr);

        sqlite3_close (db);
        return count;
    };

    int filesAtKill = 0;

    // Ends once a first batch is stored, or when the child has ended by itself.
    while (child.isRunning() && (filesAtKill = filesIndexed()) == 0)
        juce::Thread::sleep (1);

    ASSERT_TRUE (child.kill());
    // The killed process has to be gone, and its file locks with it, before the next runs open the
    // database.
    child.waitForProcessToFinish (5000);
    ASSERT_GT (filesAtKill, 0);
    ASSERT_LT (filesAtKill, 800) << "the run ended before it was killed: the tree is too small to catch it";

    // Two copies at once finish it, each waiting for the other's batches.
    juce::String outputs[2];
    {
        // One environment serves both runs. Two of these at once would save and restore each
        // other's values, which is why run is not used here.
        const ScopedEnvironment environment (home.variables());
        juce::WaitableEvent secondDone;
        juce::Thread::launch ([&] { outputs[1] = ToolHome::runInEnvironment ({ "index" }); secondDone.signal(); });
        outputs[0] = ToolHome::runInEnvironment ({ "index" });
        // The thread refers to outputs and secondDone and needs the environment, so the wait comes
        // before this scope ends.
        secondDone.wait (30000);
    }

    // 800 libraries of 14 slots give 11200. Both runs must report the finished index, whichever of
    // them stored the last batch.
    for (const auto& output : outputs)
        EXPECT_EQ (output, "files: 800\nprograms: 11200\nunreadable: 0\n");

    // The libraries hold nothing but spare slots, so this total shows that none is missing and
    // none was stored twice.
    EXPECT_EQ (ProgramIndex (home.database()).search ("spare").total, 11200);
    EXPECT_TRUE (textIndexesMatchThePrograms (home.database()));
}

namespace
{
/** A small tmpfs over a folder for as long as it lives (root only; not mounted otherwise). */
struct SmallDisk
{
    // Without root, mounted stays false and point is an ordinary folder, so a test has to look at
    // mounted first. The path goes to the shell in single quotes and must not contain one.
    explicit SmallDisk (const juce::File& folder) : point (folder)
    {
        point.createDirectory();
        mounted = ::geteuid() == 0 && std::system (("mount -t tmpfs -o size=2m tmpfs '" + point.getFullPathName() + "' 2>/dev/null").toRawUTF8()) == 0;
    }

    ~SmallDisk()
    {
        if (mounted)
            std::system (("umount '" + point.getFullPathName() + "'").toRawUTF8());
    }

    // Writes until the disk is full; the failure of dd is the wanted end, so its status is
    // ignored. Call it only while mounted, since on an ordinary folder it would fill the disk that
    // holds it.
    void fill() const { std::system (("dd if=/dev/zero of='" + point.getFullPathName() + "/filler' bs=64k 2>/dev/null").toRawUTF8()); }

    void makeReadOnly() const
    {
        // Deleted while the disk can still be written. It leaves free space, so failures after the
        // remount come from the read-only state and not from a full disk.
        point.getChildFile ("filler").deleteFile();
        std::system (("mount -o remount,ro '" + point.getFullPathName() + "'").toRawUTF8());
    }

    juce::File point;
    bool mounted = false;
};

struct ToolRun
{
    int exitCode = -1;
    juce::String out, err;
};

ToolRun runWithErrors (const ToolHome& home, const juce::StringArray& arguments)
{
    const ScopedEnvironment environment (home.variables());
    // Kept beside .cache and not inside it, so messages can still be written when the small disk
    // is full or read-only.
    const auto errors = home.home / "stderr.txt";
    // The shell is there to send standard error to the file. The tool's path becomes $0 and the
    // arguments $@, so the shell passes them on unparsed, and exec puts the tool in the shell's
    // place, which makes the exit code the tool's own.
    juce::StringArray command { "sh", "-c", "exec \"$0\" \"$@\" 2>\"" + errors.getFullPathName() + "\"", ZDRTOOL_PATH };
    command.addArray (arguments);
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut));
    ToolRun run;
    run.out = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    run.exitCode = (int) process.getExitCode();
    run.err = errors.loadFileAsString();
    return run;
}
} // namespace

// The cache on a disk that fills up or turns read-only: searches read the index as it is, a
// pass that cannot store everything fails and says why, and the good index is never set aside.
TEST (ZdrtoolIndex, AFullOrReadOnlyCacheDiskNeverDestroysTheIndex)
{
    TemporaryFolder tree;
    ASSERT_TRUE (testing_support::writeLibrary (tree / "one.zdrlib", { makeProgram ("Warm", 10) }));
    const ToolHome home (tree.folder);
    // Declared after home, so it is unmounted before the folder around it goes.
    const SmallDisk disk (home.home / ".cache");

    // Skipping leaves the test here, before fill could write to a real disk.
    if (! disk.mounted)
        GTEST_SKIP() << "a small disk needs root and tmpfs";

    const auto cache = disk.point.getChildFile ("zundra-qx-librarian");
    ASSERT_EQ (runWithErrors (home, { "index" }).exitCode, 0);

    const auto searchFindsWarm = [&] (const char* when) {
        const auto search = runWithErrors (home, { "search", "Warm" });
        EXPECT_EQ (search.exitCode, 0) << when << search.err;
        EXPECT_TRUE (search.out.endsWith ("1 of 1 programs\n")) << when << search.out << search.err;
    };
    // Looks for both signs of a lost index: a file moved aside, and an index.sqlite that is
    // missing or empty.
    const auto nothingSetAside = [&] (const char* when) {
        EXPECT_EQ (cache.findChildFiles (juce::File::findFiles, false, "*set-aside*").size(), 0) << when;
        EXPECT_GT (cache.getChildFile ("index.sqlite").getSize(), 0) << when;
    };

    // Forty new libraries give the next pass something to store; with nothing new it might succeed
    // even on a full disk.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE (testing_support::writeLibrary (tree / ("more-" + juce::String (i) + ".zdrlib"), { makeProgram ("More " + juce::String (i), i) }));

    disk.fill();
    searchFindsWarm ("full");
    const auto fullPass = runWithErrors (home, { "index" });
    EXPECT_NE (fullPass.exitCode, 0) << fullPass.out;
    EXPECT_TRUE (fullPass.err.contains ("not every file could be stored")) << fullPass.err;
    // Another run would fail the same way while the disk is full, so the message must not advise
    // one.
    EXPECT_FALSE (fullPass.err.contains ("run zdrtool index")) << fullPass.err;
    nothingSetAside ("full");
    searchFindsWarm ("full, after the pass");

    disk.makeReadOnly();
    searchFindsWarm ("read-only");
    const auto duplicates = runWithErrors (home, { "duplicates" });
    EXPECT_EQ (duplicates.exitCode, 0) << duplicates.err;
    // The new libraries are still waiting to be stored, so this pass has to write, and its message
    // must name the folder that refuses.
    const auto readOnlyPass = runWithErrors (home, { "index" });
    EXPECT_NE (readOnlyPass.exitCode, 0);
    EXPECT_TRUE (readOnlyPass.err.contains (cache.getFullPathName() + " cannot be written")) << readOnlyPass.err;
    nothingSetAside ("read-only");
}
