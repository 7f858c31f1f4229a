/*
 * Tests a store of marks (favourite, hidden, rating, tags) kept by sound in a SQLite file, and the
 * search terms that filter an index by them. A sound is computed from a program's binary, so
 * copies under different names share their marks. Each change returns the marks as they were
 * before, and restore writes such a snapshot back, which serves for both undo and redo. The later
 * tests take a collection through JSON into another one, write to one file from two threads, and
 * open a file that is no database.
 */
#include "file/collection/Collection.h"
#include "file/index/ProgramIndex.h"
#include "file/index/SearchQuery.h"
#include "support/ProgramFileFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using namespace file::collection;
using file::index::SearchQuery;
using testing_support::makeProgram;
using testing_support::TemporaryFolder;

namespace
{
// Programs made with the same number give the same sound whatever their name, author or comment,
// and the tests build copies that way.
Sound soundOfProgram (const x47263_data::ProgramData& program) { return soundOf (program.getBinary()); }

// A change carries only what is set in it; the other marks of the sound stay as they are. The
// first test relies on this when it adds tags to a sound that is already a favourite.
MarkChange favourite (bool on = true)
{
    MarkChange change;
    change.favourite = on;
    return change;
}

// Tags are added to those the sound already has, they do not replace them.
MarkChange tagged (std::initializer_list<const char*> tags)
{
    MarkChange change;
    for (auto* tag : tags)
        change.addTags.add (tag);
    return change;
}

MarkChange rated (int rating)
{
    MarkChange change;
    change.rating = rating;
    return change;
}
} // namespace

// A mark belongs to the sound: every copy under any name shares it, a renamed one keeps it,
// another sound does not.
TEST (Collection, MarksFollowTheSoundAndNotTheName)
{
    // Declared before the collection and so destroyed after it, which keeps the folder object
    // alive as long as the database inside it is in use.
    TemporaryFolder home;
    Collection collection (home / "collection.sqlite");
    ASSERT_TRUE (collection.isOpen());

    const auto original = makeProgram ("Deep Bass", 0x1234, "Ann");
    const auto copyElsewhere = makeProgram ("My Bass Copy", 0x1234, "Someone Else", "another comment");
    auto renamed = original;
    renamed.setNameBytes ({ "Renamed", 7 });
    auto changedSound = original;
    // Flipping the lowest bit always alters the byte, and a difference of one bit must already
    // make another sound.
    changedSound.getBinary()[40] ^= 1;

    ASSERT_TRUE (collection.change ({ soundOfProgram (original) }, favourite()));
    ASSERT_TRUE (collection.change ({ soundOfProgram (original) }, tagged ({ "Bass", "Dark" })));

    for (const auto* same : std::initializer_list<const x47263_data::ProgramData*> { &copyElsewhere, &renamed })
    {
        const auto marks = collection.marksOf (soundOfProgram (*same));
        EXPECT_TRUE (marks.favourite);
        EXPECT_EQ (marks.tags, juce::StringArray ({ "Bass", "Dark" }));
    }

    EXPECT_TRUE (collection.marksOf (soundOfProgram (changedSound)).isEmpty());
}

// Marking many sounds is one change that can be taken back exactly and done again.
TEST (Collection, BulkMarksUndoAndRedoExactly)
{
    TemporaryFolder home;
    Collection collection (home / "collection.sqlite");

    std::vector<Sound> sounds;
    // The numbers run from 1 to 300, so sounds[0] is the program made with 1.
    for (juce::uint64 i = 1; i <= 300; ++i)
        sounds.push_back (soundOfProgram (makeProgram ("P", i)));

    // Some had marks of their own before.
    ASSERT_TRUE (collection.change ({ sounds[0], sounds[1] }, rated (2)));
    ASSERT_TRUE (collection.change ({ sounds[1] }, tagged ({ "Pad" })));
    // The state to come back to: sounds[0] is rated 2, sounds[1] is rated 2 and tagged Pad, and
    // the other 298 have no marks.
    const auto start = collection.marksOf (sounds);

    // One change that sets, adds and removes at once. For sounds[1] it turns rating 2 with Pad
    // into a favourite rated 4 with only Bass.
    MarkChange change = tagged ({ "Bass" });
    change.favourite = true;
    change.rating = 4;
    change.removeTags.add ("pad"); // tag names are told apart without case
    const auto before = collection.change (sounds, change);
    ASSERT_TRUE (before.has_value());
    // The returned snapshot must also hold the sounds without marks, or an undo could not clear
    // them again.
    EXPECT_EQ (*before, start);

    const auto after = collection.marksOf (sounds);
    for (const auto& [sound, marks] : after)
    {
        EXPECT_TRUE (marks.favourite);
        EXPECT_EQ (marks.rating, 4);
        EXPECT_EQ (marks.tags, juce::StringArray ({ "Bass" }));
    }

    ASSERT_TRUE (collection.restore (*before));
    // Undo has to take marks away as well as put old ones back: 298 sounds become empty again.
    EXPECT_EQ (collection.marksOf (sounds), start);
    EXPECT_EQ (collection.marksOf (sounds[1]).tags, juce::StringArray ({ "Pad" }));

    // Redo is the same call with the later snapshot.
    ASSERT_TRUE (collection.restore (after));
    EXPECT_EQ (collection.marksOf (sounds), after);
}

TEST (SearchQuery, TermsAndWordsAreToldApart)
{
    struct Case
    {
        const char* text;
        const char* words;
        bool favourite, hidden, reviewed;
        int rating;
        // Outer entries must all match, while within one entry any tag will do: tag:bass
        // tag:pad,keys means bass together with either pad or keys.
        std::vector<std::vector<const char*>> tags;
        juce::StringArray unknown;
    };

    // A term with a known beginning but an unusable value, such as rating>=9, is put in unknown
    // and left out of the words. Text that only looks like a term, such as FX:Rise or a bare
    // rating, stays a word.
    const Case cases[] = {
        { "warm pad", "warm pad", false, false, false, 0, {}, {} },
        { "is:favourite bass", "bass", true, false, false, 0, {}, {} },
        { "IS:Favorite is:reviewed is:hidden", "", true, true, true, 0, {}, {} },
        { "rating>=4 lead", "lead", false, false, false, 4, {}, {} },
        { "tag:bass tag:pad,keys", "", false, false, false, 0, { { "bass" }, { "pad", "keys" } }, {} },
        { "tag:\"warm pads\" soft", "soft", false, false, false, 0, { { "warm pads" } }, {} },
        { "\"two words\" tag:x", "two words", false, false, false, 0, { { "x" } }, {} },
        { "rating", "rating", false, false, false, 0, {}, {} },
        { "is:loud rating>=9 tag: rating>3 pad", "pad", false, false, false, 0, {}, { "is:loud", "rating>=9", "tag:", "rating>3" } },
        { "山田 tag:ベース", "山田", false, false, false, 0, { { "ベース" } }, {} },
        { "FX:Rise", "FX:Rise", false, false, false, 0, {}, {} },
    };

    for (const auto& c : cases)
    {
        // Some cases hold Japanese text, so the bytes are explicitly read as UTF-8.
        const auto query = SearchQuery::parse (juce::CharPointer_UTF8 (c.text));
        SCOPED_TRACE (c.text);
        EXPECT_EQ (query.words, juce::String (juce::CharPointer_UTF8 (c.words)));
        EXPECT_EQ (query.favourite, c.favourite);
        EXPECT_EQ (query.hidden, c.hidden);
        EXPECT_EQ (query.reviewed, c.reviewed);
        EXPECT_EQ (query.minimumRating, c.rating);
        // Stops here on a mismatch, because the loop below uses the expected count to index the
        // parsed groups.
        ASSERT_EQ (query.tagGroups.size(), c.tags.size());
        for (size_t i = 0; i < c.tags.size(); ++i)
        {
            juce::StringArray expected;
            for (const auto* tag : c.tags[i])
                expected.add (juce::String (juce::CharPointer_UTF8 (tag)));
            EXPECT_EQ (query.tagGroups[i].joinIntoString ("|"), expected.joinIntoString ("|"));
        }
        EXPECT_EQ (query.unknown.joinIntoString ("|"), c.unknown.joinIntoString ("|"));

        // What a chip writes back reads as the same query.
        const auto again = SearchQuery::parse (query.toText());
        // The two written forms are compared and not the typed text, which may spell a term
        // differently, as IS:Favorite does.
        EXPECT_EQ (again.toText(), query.toText());
    }
}

namespace
{
/** Five indexed programs and a collection beside them; marks are set by name. */
struct MarkedIndex
{
    MarkedIndex()
    {
        tree.createDirectory();
        // Quartz Bass and Bass Copy are both made with 1, so they are one sound under two names
        // and a mark on either shows on both.
        programs = { makeProgram ("Quartz Bass", 1), makeProgram ("Warm Pad", 2), makeProgram ("Glass Keys", 3),
                     makeProgram ("Hidden Gem", 4), makeProgram ("Bass Copy", 1) };
        // An ASSERT returns from the function and cannot be used in a constructor, so a failure is
        // only recorded here.
        EXPECT_TRUE (testing_support::writeLibrary (tree.getChildFile ("bank.zdrlib"), programs));
        // Indexed once, before there are any marks. Later marks need no new pass, because a search
        // reads them from the collection file.
        file::index::IndexUpdater::updateOnce (database, { { tree }, folder / "history", folder / "presets" });
    }

    Sound sound (int i) const { return soundOf (programs[(size_t) i].getBinary()); }

    juce::StringArray find (const juce::String& text) const
    {
        // Opened anew for each search, so marks written since the last one are taken into account.
        const file::index::ProgramIndex index (database, collectionFile);
        juce::StringArray names;
        // Rows whose name begins with Spare are skipped, so the expected lists need only name the
        // five programs above.
        for (const auto& row : index.search (text).rows)
            if (! row.name.startsWith ("Spare"))
                names.add (row.name);
        // Sorted without regard to case, so the expected names are listed alphabetically whatever
        // order the search returns.
        names.sort (true);
        return names;
    }

    TemporaryFolder folder;
    // These initialisers use folder, so it has to stay declared above them: members are
    // initialised in the order of declaration.
    juce::File tree = folder / "tree", database = folder / "cache/index.sqlite", collectionFile = folder / "data/collection.sqlite";
    std::vector<x47263_data::ProgramData> programs;
};
} // namespace

// The terms narrow what the words find, by the marks of the sound of each copy.
TEST (Collection, SearchTermsFilterByMarks)
{
    MarkedIndex index;
    EXPECT_EQ (index.find ("is:favourite"), juce::StringArray()) << "no collection yet: nothing is marked";
    EXPECT_EQ (index.find ("bass"), juce::StringArray ({ "Bass Copy", "Quartz Bass" }));

    {
        Collection collection (index.collectionFile);
        // Marks sound 0 and thereby also Bass Copy, which is program 4 in the list.
        ASSERT_TRUE (collection.change ({ index.sound (0) }, favourite()));
        ASSERT_TRUE (collection.change ({ index.sound (0), index.sound (1) }, tagged ({ "Low" })));
        ASSERT_TRUE (collection.change ({ index.sound (2) }, tagged ({ "Bright" })));
        ASSERT_TRUE (collection.change ({ index.sound (1) }, rated (4)));
        ASSERT_TRUE (collection.change ({ index.sound (2) }, rated (2)));
        MarkChange hide;
        hide.hidden = true;
        ASSERT_TRUE (collection.change ({ index.sound (3) }, hide));
    }

    // The marks set above give the answers. Low is on sounds 0 and 1 but finds three names, since
    // sound 0 has two copies; of the ratings 4 and 2 only Warm Pad's 4 passes rating>=3.
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "is:favourite", { "Bass Copy", "Quartz Bass" } }, // both copies of the one sound
        { "is:favourite copy", { "Bass Copy" } },
        { "tag:low", { "Bass Copy", "Quartz Bass", "Warm Pad" } },
        { "tag:low tag:bright", {} },
        { "tag:low,bright", { "Bass Copy", "Glass Keys", "Quartz Bass", "Warm Pad" } },
        { "rating>=3", { "Warm Pad" } },
        { "rating>=2 tag:low", { "Warm Pad" } },
        { "gem", {} }, // hidden unless asked for
        { "is:hidden", { "Hidden Gem" } },
        { "is:hidden gem", { "Hidden Gem" } },
        { "tag:nothing", {} },
        { "wa", { "Warm Pad" } }, // the short prefix search filters too
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (index.find (text), expected) << text;
}

// Export, then import into an empty home: the same answers; a second import changes nothing;
// what is not a collection is refused and changes nothing.
TEST (Collection, ExportAndImportKeepEverythingAndRefuseForeignFiles)
{
    TemporaryFolder home;
    const auto bytesOf = [] (juce::uint64 sound) { return makeProgram ("x", sound).getBinary(); };

    Collection mine (home / "a/collection.sqlite");
    // Marks are kept by number alone, so 11 and 12 need no program behind them.
    ASSERT_TRUE (mine.change ({ 11, 12 }, tagged ({ "Bass", "ベース" })));
    ASSERT_TRUE (mine.change ({ 12 }, rated (5)));
    ASSERT_TRUE (mine.setTagColour ("Bass", juce::Colours::red));
    ASSERT_TRUE (mine.reject (13, "Pad"));
    const auto list = mine.addList ("Live set");
    ASSERT_TRUE (list.has_value());
    // List entries carry the program's bytes and not just its sound, so an import can bring back
    // the content itself, as checked further down.
    ASSERT_TRUE (mine.setEntries (*list, { { bytesOf (1), "First" }, { bytesOf (2), "Second" } }));

    const auto file = home / "exported.json";
    // Goes through text in a file, so what is merged has passed the JSON writer and parser as a
    // real export would.
    ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (mine.exportAll())));

    Collection other (home / "b/collection.sqlite");
    const auto imported = other.merge (juce::JSON::parse (file));
    ASSERT_TRUE (imported.ok) << imported.error;

    EXPECT_EQ (other.marksOf ({ 11, 12, 13 }), mine.marksOf ({ 11, 12, 13 }));
    // Rejected above as Pad and asked for as pad: tag names match without case here too.
    EXPECT_TRUE (other.isRejected (13, "pad"));
    ASSERT_EQ (other.lists().size(), 1u);
    EXPECT_EQ (other.lists()[0].name, "Live set");
    ASSERT_EQ (other.lists()[0].entries.size(), 2u);
    EXPECT_EQ (other.lists()[0].entries[1].name, "Second");
    EXPECT_TRUE (other.lists()[0].entries[1].bytes == bytesOf (2));
    EXPECT_EQ (other.tags()[0].colour, juce::Colours::red);

    const auto exportedOnce = juce::JSON::toString (other.exportAll());
    const auto again = other.merge (juce::JSON::parse (file));
    EXPECT_TRUE (again.ok);
    EXPECT_EQ (again.marksTaken + again.tagsAdded + again.listsAdded, 0);
    // Comparing the whole export also catches a change that the three counters do not report.
    EXPECT_EQ (juce::JSON::toString (other.exportAll()), exportedOnce);

    // A newer choice here wins over the older one in the file; an import never takes a tag away.
    juce::Thread::sleep (5);
    // Sound 12 goes from 5 to 1 and loses Bass, later than the marks in the file. After the merge
    // the rating stays at 1 because it is newer, but Bass is back because the file still has it.
    MarkChange change = rated (1);
    change.removeTags.add ("Bass");
    ASSERT_TRUE (other.change ({ 12 }, change));
    ASSERT_TRUE (other.merge (juce::JSON::parse (file)).ok);
    EXPECT_EQ (other.marksOf (12).rating, 1);
    EXPECT_TRUE (other.marksOf (12).tags.contains ("Bass"));

    // Taken after the last accepted merge, as the state every refused document below must leave
    // untouched.
    const auto before = juce::JSON::toString (other.exportAll());
    auto document = juce::JSON::parse (file);
    const auto withSound = [&] (const char* sound)
    {
        // Copying a juce::var shares the object it holds, so the copy is made through text;
        // otherwise setting the property would damage document, which is parsed again further
        // down.
        auto copy = juce::JSON::parse (juce::JSON::toString (document));
        copy["sounds"][0].getDynamicObject()->setProperty ("sound", sound);
        return copy;
    };

    // The documents fail at different points, from text that is no JSON to a last one whose head
    // and empty parts are in order and whose only fault is a list entry with a name but no bytes.
    const std::pair<const char*, juce::var> refused[] = {
        { "not JSON", juce::JSON::parse ("{ this is not") },
        { "another program's JSON", juce::JSON::parse ("{\"format\": \"something-else\", \"sounds\": []}") },
        { "a newer version", juce::JSON::parse ("{\"format\": \"zundra-qx-collection\", \"version\": 99}") },
        { "a damaged sound", withSound ("12z") },
        { "a list entry without bytes", juce::JSON::parse ("{\"format\": \"zundra-qx-collection\", \"version\": 1, \"tags\": [], \"sounds\": [], "
                                                           "\"rejected\": [], \"lists\": [{\"name\": \"L\", \"entries\": [{\"name\": \"x\"}]}]}") },
    };

    for (const auto& [what, json] : refused)
    {
        const auto result = other.merge (json);
        EXPECT_FALSE (result.ok) << what;
        EXPECT_TRUE (result.error.isNotEmpty()) << what;
    }

    // Nothing may be half taken over: the list named L, for one, must not have been added before
    // its entry was refused.
    EXPECT_EQ (juce::JSON::toString (other.exportAll()), before);

    // A file nested past any collection is refused before the parser recurses into it; brackets
    // inside names do not count.
    EXPECT_FALSE (Collection::parseDocument (juce::String::repeatedString ("[", 1000000)).has_value());
    // 200 opening brackets inside a string, followed by an escaped quote. A scan that took this
    // quote for the end of the string would lose track of what is inside a name.
    const auto bracketsInAName = Collection::parseDocument ("{\"name\": \"" + juce::String::repeatedString ("[{", 100) + "\\\"\"}");
    ASSERT_TRUE (bracketsInAName.has_value());
    EXPECT_EQ ((*bracketsInAName)["name"].toString(), juce::String::repeatedString ("[{", 100) + "\"");
    EXPECT_TRUE (Collection::parseDocument (juce::JSON::toString (document)).has_value());

    // Numbers the parser would overflow adding up their digits, and bytes that are not UTF-8.
    EXPECT_FALSE (Collection::parseDocument ("{\"changed\": 1111111111111111111111}").has_value());
    // A time of 13 digits is accepted, and a far longer run of digits is fine inside a string,
    // where it is text and not a number.
    EXPECT_TRUE (Collection::parseDocument ("{\"changed\": 1700000000000, \"name\": \"11111111111111111111111\"}").has_value());
    // 0xde opens a two-byte UTF-8 sequence, and the zero after it cannot continue one. With zeros
    // inside and no terminator, the array has to be passed with its size.
    const char broken[] = { '{', '"', 'a', '"', ':', '"', (char) 0xde, 0, 0, '"', '}' };
    EXPECT_FALSE (Collection::parseDocument (broken, sizeof (broken)).has_value());
}

// Two writers at once (the window and zdrtool) lose nothing; a file that is not a collection is
// set aside, never deleted, and a new one started.
TEST (Collection, TwoWritersLoseNothingAndADamagedFileIsSetAside)
{
    TemporaryFolder home;
    const auto file = home / "collection.sqlite";
    {
        // Two separate collections on one file, so the writers meet in the database and not in a
        // shared object.
        Collection first (file), second (file);
        ASSERT_TRUE (first.isOpen() && second.isOpen());

        const auto markMany = [] (Collection& collection, Sound from)
        {
            // The first writer marks 0 to 199 and the second 500 to 699, while both also mark 1000
            // in every step and so compete for it.
            for (Sound sound = from; sound < from + 200; ++sound)
                EXPECT_TRUE (collection.change ({ sound, 1000 }, tagged ({ from == 0 ? "Even" : "Odd" })));
        };

        std::thread a ([&] { markMany (first, 0); });
        std::thread b ([&] { markMany (second, 500); });
        a.join();
        b.join();

        std::vector<Sound> all;
        for (Sound sound = 0; sound < 200; ++sound)
            all.push_back (sound), all.push_back (sound + 500);

        // Each of the 400 sounds was marked by one writer only, so a lost write would show as no
        // tag at all.
        for (const auto& [sound, marks] : first.marksOf (all))
            EXPECT_EQ (marks.tags.size(), 1) << sound;

        // Both tags must be there: a writer that stored its own set of tags in place of adding to
        // it would have wiped out the other's.
        auto both = first.marksOf (1000).tags;
        both.sort (true); // in the order the two writers made the tags
        EXPECT_EQ (both.joinIntoString (","), "Even,Odd");
    }

    // Both collections are closed by the end of the block above, before their file is overwritten.
    // The 4500 characters are well beyond the 100-byte header of a SQLite file.
    const auto garbage = juce::String::repeatedString ("not a database ", 300);
    ASSERT_TRUE (file.replaceWithText (garbage));
    // These are SQLite's write-ahead log and its shared memory file; left behind, they would still
    // belong to the old database.
    for (auto suffix : { "-wal", "-shm" })
        file.getSiblingFile (file.getFileName() + suffix).deleteFile();

    Collection reopened (file);
    ASSERT_TRUE (reopened.isOpen());
    ASSERT_TRUE (reopened.getSetAsideFile().existsAsFile());
    // Set aside means kept unchanged: the content must be the same text that was written.
    EXPECT_EQ (reopened.getSetAsideFile().loadFileAsString(), garbage);
    EXPECT_TRUE (reopened.marksOf (1000).isEmpty());
    // The new collection starts empty but is fully usable, so it must also accept a change.
    EXPECT_TRUE (reopened.change ({ 1 }, favourite()).has_value());
}
