/*
 * Tests the library document as a whole: its programs, undo history, file path and modified flag,
 * and the announcements it makes to observers. A test edits the document, then calls settle() to
 * deliver the queued announcements and count them. The fixture owns its document, so no state
 * passes between tests, and each one starts from a titled, unmodified set with no history.
 */
#include "data/EditActions.h"
#include "data/LibraryDocument.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using x47263_data::LibraryData;
using x47263_data::LibraryDocument;
using x47263_data::ProgramData;
namespace names = x47263_action::TransactionName;

namespace
{
// The length passed with the name is in UTF-8 bytes, without the terminator. Byte 40 then holds
// the number of characters: 4 for "Old3", 5 for "Old10", 7 for "Dropped".
ProgramData program (const juce::String& name, const juce::String& author, const juce::String& comment)
{
    ProgramData p;
    p.setNameBytes ({ name.toRawUTF8(), name.getNumBytesAsUTF8() });
    p.getBinary()[40] = (juce::uint8) name.length(); // a byte outside the name, so sounds differ too
    p.getInformation().Programmer = author;
    p.getInformation().Comment = comment;
    return p;
}

LibraryData libraryOf (const juce::String& prefix)
{
    LibraryData library;
    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        library.getProgram (slot) = program (prefix + juce::String (slot), "by " + prefix, "about " + prefix + juce::String (slot));
    return library;
}

// The serialized form holds sounds, names and texts together, so one comparison of two blocks
// covers a whole library.
juce::MemoryBlock bytesOf (const LibraryData& library) { return library.serialize().getBlock(); }

struct Announcements : data::DataChangeObserver
{
    void dataChanged() override { ++count; }
    int count = 0;
};

struct LibraryDocumentTest : ::testing::Test
{
    void SetUp() override
    {
        document.addObserver (&announcements);
        // The observer is attached before this call, so the announcements of opening are counted
        // too; settle() inside it uses them up before the test body starts.
        openOldSet();
    }

    /** As after opening a file: titled, unmodified, no history. */
    void openOldSet()
    {
        document.startOver (libraryOf ("Old"));
        document.setFile (juce::File ("/music/Set.zdrlib"));
        settle();
    }

    // Delivers what is queued and returns how many announcements arrived during this call. Because
    // it takes a difference, the counter needs no reset, but a test must settle after one action
    // before it measures the next.
    int settle()
    {
        const int before = announcements.count;
        testing_support::pumpMessages();
        return announcements.count - before;
    }

    LibraryDocument document;
    Announcements announcements;
};
} // namespace

// Every kind of edit is one undo step and one announcement; undo gives back the exact bytes and
// the saved status, redo the edited bytes and the modified status.
TEST_F (LibraryDocumentTest, EveryEditIsOneStepAndOneAnnouncementAndUndoRestoresBytesAndStatus)
{
    const auto received = libraryOf ("New");
    const auto dropped = program ("Dropped", "Ann", "dropped here");

    // The transaction name serves three purposes: it labels the edit, is the undo description
    // expected afterwards, and identifies the case in a failure message.
    struct Case
    {
        const char* transaction;
        std::function<bool (LibraryDocument&)> edit;
    };

    // The setPrograms and initialisePrograms edits may touch several slots and must still count as
    // one step. The dragInsert case is a swap, passing slot 1's program for slot 0 and slot 0's
    // for slot 1. replaceLibrary is the one edit whose lambda supplies the true itself.
    const Case cases[] = {
        { names::receiveLibrary, [&] (auto& d) { d.replaceLibrary (names::receiveLibrary, received); return true; } },
        { names::receiveSelectedPrograms, [&] (auto& d) { return d.setPrograms (names::receiveSelectedPrograms, { { 1, received.getProgram (1) }, { 9, received.getProgram (9) } }); } },
        { names::loadProgram, [&] (auto& d) { return d.setPrograms (names::loadProgram, { { 4, dropped } }); } },
        { names::pasteProgramData, [&] (auto& d) { return d.setPrograms (names::pasteProgramData, { { 13, dropped } }); } },
        { names::dragInsert, [&] (auto& d) { return d.setPrograms (names::dragInsert, { { 0, d.getProgram (1) }, { 1, d.getProgram (0) } }); } },
        { names::dragCopy, [&] (auto& d) { return d.setPrograms (names::dragCopy, { { 5, d.getProgram (2) }, { 6, d.getProgram (3) } }); } },
        { names::dragCopyPreset, [&] (auto& d) { return d.setPrograms (names::dragCopyPreset, { { 7, dropped } }); } },
        { names::restorePrograms, [&] (auto& d) { return d.setPrograms (names::restorePrograms, { { 2, received.getProgram (2) } }); } },
        { names::importSysEx, [&] (auto& d) { return d.setPrograms (names::importSysEx, { { 0, dropped }, { 12, dropped } }); } },
        { names::clearProgramData, [] (auto& d) { return d.initialisePrograms (names::clearProgramData, { 1, 5, 9 }); } },
        { names::cutProgramData, [] (auto& d) { return d.initialisePrograms (names::cutProgramData, { 3 }); } },
        { names::pasteProgramName, [] (auto& d) { return d.renameProgram (8, "Renamed"); } },
        { names::pasteProgramAuthor, [] (auto& d) { return d.setProgramAuthor (10, juce::String::fromUTF8 ("山田")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.transaction);
        // The cases share one document. Opening the set again drops the previous case's history
        // and modified flag, without which the single undo description and the unmodified state
        // after undo could not be expected.
        openOldSet();
        const auto before = bytesOf (document.getLibrary());

        ASSERT_TRUE (c.edit (document));
        EXPECT_EQ (settle(), 1);
        // Compares the whole list, so a second step left behind by the edit would fail as well as
        // a wrong name.
        EXPECT_EQ (document.getHistory().getUndoDescriptions(), juce::StringArray (c.transaction));
        EXPECT_TRUE (document.isModified());
        EXPECT_EQ (document.getFilePath(), "/music/Set.zdrlib") << "an edit keeps the file";
        const auto after = bytesOf (document.getLibrary());
        // Without a real difference in the bytes, the undo and redo comparisons below would pass
        // even if neither did anything.
        ASSERT_NE (after, before);

        ASSERT_TRUE (document.undo());
        EXPECT_EQ (settle(), 1);
        EXPECT_EQ (bytesOf (document.getLibrary()), before);
        EXPECT_FALSE (document.isModified()) << "the first edit after opening, undone";
        // One undo must empty the history, even for edits of several slots such as the one that
        // clears 1, 5 and 9.
        EXPECT_FALSE (document.canUndo());

        ASSERT_TRUE (document.redo());
        EXPECT_EQ (settle(), 1);
        EXPECT_EQ (bytesOf (document.getLibrary()), after);
        EXPECT_TRUE (document.isModified());
    }
}

TEST_F (LibraryDocumentTest, EditsThatChangeNothingMakeNoStep)
{
    EXPECT_FALSE (document.setPrograms (names::loadProgram, {}));
    EXPECT_FALSE (document.initialisePrograms (names::clearProgramData, {}));
    // libraryOf ("Old") already gave slot 3 this author, so the new value equals the stored one
    // and counts as no edit.
    EXPECT_FALSE (document.setProgramAuthor (3, "by Old"));
    EXPECT_EQ (settle(), 0);

    // A name with no letter it can keep is refused, but the views hear of it to show the stored one.
    EXPECT_FALSE (document.renameProgram (3, juce::String::fromUTF8 ("ゼータ")));
    EXPECT_EQ (settle(), 1);

    EXPECT_FALSE (document.canUndo());
    EXPECT_FALSE (document.isModified());
    // With nothing to undo or redo, both calls return false and, as the last check shows, announce
    // nothing.
    EXPECT_FALSE (document.undo());
    EXPECT_FALSE (document.redo());
    EXPECT_EQ (settle(), 0);
}

TEST_F (LibraryDocumentTest, NewAfterAnAuthorEditLeavesInitialProgramsWithNoAuthorNoCommentAndNoHistory)
{
    ASSERT_TRUE (document.setProgramAuthor (3, "Someone"));
    settle();

    document.newLibrary();
    // One announcement, although the whole library was replaced.
    EXPECT_EQ (settle(), 1);

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
    {
        const auto& p = document.getProgram (slot);
        EXPECT_EQ (p.getBinary(), x47263_data::getInitialProgram()) << slot;
        // The texts are stored outside the binary, so they need checks of their own: resetting
        // only the sound would leave "Someone" as the author of slot 3.
        EXPECT_TRUE (p.getInformation().Programmer.isEmpty()) << slot;
        EXPECT_TRUE (p.getInformation().Comment.isEmpty()) << slot;
    }

    EXPECT_FALSE (document.canUndo());
    EXPECT_FALSE (document.canRedo());
    EXPECT_FALSE (document.isModified());
    EXPECT_TRUE (document.getFilePath().isEmpty());
    EXPECT_TRUE (document.isUntouched());
}

TEST_F (LibraryDocumentTest, TheFileAndTheModifiedFlagFollowOpeningSavingAndCopies)
{
    ASSERT_TRUE (document.setProgramAuthor (0, "Edited"));
    // Setting the file marks the current contents as saved. The flag and path change at once, so
    // this test reads them without calling settle().
    document.setFile (juce::File ("/music/Saved As.zdrlib"));
    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (document.getFilePath(), "/music/Saved As.zdrlib");
    EXPECT_TRUE (document.canUndo()) << "saving keeps the history";

    // The programs stay as they are, yet the document counts as modified, because it no longer
    // belongs to a file.
    document.setUntitledCopy();
    EXPECT_TRUE (document.isModified());
    EXPECT_TRUE (document.getFilePath().isEmpty());
}
