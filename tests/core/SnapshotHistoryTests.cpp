/*
 * Checks how snapshots of a library are named, stored read-only, listed, compared and moved to the
 * desktop trash, on real files in temporary folders. The history tests add a library of known
 * bytes at a fixed local time, then list the folder and read the files back, so names and order
 * can be stated exactly. The writer test queues snapshots and has to wait for idle before it
 * counts files or warnings. The trash test redirects XDG_DATA_HOME for the whole process and sets
 * it back at its end.
 */
#include "file/FileErrors.h"
#include "file/SnapshotHistory.h"
#include "file/SnapshotWriter.h"
#include "file/platform/DesktopTrash.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using file::SnapshotHistory;

namespace
{
// Fills each slot with one repeated value, base + slot, so the slots differ from each other and
// two bases give different libraries. With base 0x10, slot 8 holds 0x18 throughout.
x47263_data::LibraryData libraryFilledWith (uint8_t base)
{
    x47263_data::LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        library.getProgram (slot).getBinary().fill ((uint8_t) (base + slot));

    return library;
}

// juce::Time counts months from 0, so 11 is December and the names below read 2026-12-16. The last
// argument makes it local time, which is what the file names carry.
const juce::Time noon (2026, 11, 16, 12, 0, 0, 0, true);

// Gives the permission bits alone, without the file type, or -1 when stat fails, which no expected
// mode can equal.
int modeOf (const juce::File& f)
{
    struct stat info;
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}
} // namespace

TEST (SnapshotHistory, FileNamesCarryTheLocalTimeAndTheKind)
{
    EXPECT_EQ (SnapshotHistory::fileNameFor (noon, "received"), "2026-12-16 12-00-00 received.zdrlib");

    struct Case
    {
        const char* name;
        bool readable;
        const char* kind;
    };

    // A trailing number is dropped from the kind, while another extension, month 13, a name
    // without a time and an empty kind make the name unreadable.
    for (const auto& c : { Case { "2026-12-16 10-42-07 received.zdrlib", true, "received" },
                           Case { "2026-12-16 10-42-07 before write 2.zdrlib", true, "before write" },
                           Case { "2026-12-16 10-42-07 received.zdrprog", false, "" },
                           Case { "2026-13-16 10-42-07 received.zdrlib", false, "" },
                           Case { "my library.zdrlib", false, "" },
                           Case { "2026-12-16 10-42-07 .zdrlib", false, "" } })
    {
        juce::Time when;
        juce::String kind;
        EXPECT_EQ (SnapshotHistory::parseFileName (c.name, when, kind), c.readable) << c.name;

        if (c.readable)
        {
            EXPECT_EQ (kind, c.kind) << c.name;
            EXPECT_EQ (when.formatted ("%Y-%m-%d %H-%M-%S"), juce::String (c.name).substring (0, 19)) << c.name;
        }
    }
}

TEST (SnapshotHistory, KeepsReadOnlySnapshotsAndSkipsOneThatRepeatsTheNewest)
{
    testing_support::TemporaryFolder folder;
    const SnapshotHistory history (folder / "history");
    const auto first = libraryFilledWith (0x10);
    juce::File written;

    ASSERT_EQ (history.add (first, {}, file::SnapshotKind::received, noon, &written), SnapshotHistory::Outcome::written);
    EXPECT_EQ (written.getFileName(), "2026-12-16 12-00-00 received.zdrlib");
    EXPECT_EQ (modeOf (written), 0444);

    // The same programs again, even as another kind, add nothing.
    EXPECT_EQ (history.add (first, {}, file::SnapshotKind::beforeWrite, noon + juce::RelativeTime::seconds (5)), SnapshotHistory::Outcome::unchanged);

    // Two slots received: kept and marked; its programs come back in their slots.
    auto changed = first;
    // Slot 8 held 0x18 throughout; flipping one bit makes its byte 3 0x58, which is enough for the
    // library to count as new.
    changed.getProgram (8).getBinary()[3] ^= 0x40;
    ASSERT_EQ (history.add (changed, { 8, 2 }, file::SnapshotKind::received, noon, &written), SnapshotHistory::Outcome::written);
    EXPECT_EQ (written.getFileName(), "2026-12-16 12-00-00 received 2.zdrlib");

    file::Snapshot partial, whole;
    ASSERT_EQ (SnapshotHistory::read (written, partial), file::ReadErrorNoError);
    EXPECT_EQ (partial.slots, (std::vector<int> { 2, 8 }));
    EXPECT_EQ (partial.kind, "received");
    EXPECT_EQ (partial.library.getProgram (8).getBinary(), changed.getProgram (8).getBinary());

    // Newest first; within one second the numbered name is the later one.
    const auto entries = history.list();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].file, written);
    ASSERT_EQ (SnapshotHistory::read (entries[1].file, whole), file::ReadErrorNoError);
    // The slots held by the first argument are the ones compared: partial holds 2 and 8, and of
    // these 8 differs. Swapping the arguments gives another result.
    EXPECT_EQ (SnapshotHistory::differingSlots (partial, whole), (std::vector<int> { 8 }));
    // The 12 slots the partial one does not hold, and B2.
    EXPECT_EQ (SnapshotHistory::differingSlots (whole, partial).size(), 13u);
}

TEST (SnapshotHistory, DamagedAndForeignFilesAreListedAndNeverStopTheList)
{
    testing_support::TemporaryFolder folder;
    const SnapshotHistory history (folder.folder);
    ASSERT_EQ (history.add (libraryFilledWith (1), {}, file::SnapshotKind::received, noon), SnapshotHistory::Outcome::written);
    (folder / "2026-12-17 09-00-00 received.zdrlib").replaceWithText ("not a zip");
    // A foreign name is placed by its file's time, here older than the damaged one's name.
    (folder / "copied by hand.zdrlib").replaceWithText ("not a zip either");
    ASSERT_TRUE ((folder / "copied by hand.zdrlib").setLastModificationTime (noon));

    const auto entries = history.list();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].file.getFileName(), "2026-12-17 09-00-00 received.zdrlib");

    file::Snapshot snapshot;
    EXPECT_EQ (SnapshotHistory::read (entries[0].file, snapshot), file::ReadErrorFailedToUncompressZipFile);

    // The damaged newest one is passed over when deciding whether a snapshot repeats.
    EXPECT_EQ (history.add (libraryFilledWith (1), {}, file::SnapshotKind::received, noon), SnapshotHistory::Outcome::unchanged);
}

TEST (SnapshotWriter, WritesOnItsThreadAndWarnsOncePerRun)
{
    testing_support::TemporaryFolder folder;
    // Atomic, so that the callback may run on another thread than the test's. Declared before both
    // writers, so it outlives them.
    std::atomic<int> warnings { 0 };

    {
        file::SnapshotWriter writer (SnapshotHistory (folder / "history"), [&] (const juce::File&) { ++warnings; });
        writer.keep (libraryFilledWith (1), {}, file::SnapshotKind::received);
        writer.keep (libraryFilledWith (2), { 0 }, file::SnapshotKind::beforeWrite);
        // The files can be counted once the queue has drained; waiting longer than 5 seconds fails
        // the test.
        ASSERT_TRUE (writer.waitUntilIdle (5000));
        EXPECT_EQ (writer.getHistory().list().size(), 2u);
    }

    EXPECT_EQ (warnings.load(), 0);

    // A history folder that cannot exist (a file has its name): every snapshot fails, one warning.
    (folder / "blocked").replaceWithText ("");
    file::SnapshotWriter writer (SnapshotHistory ((folder / "blocked").getChildFile ("history")), [&] (const juce::File&) { ++warnings; });

    for (uint8_t i = 0; i < 3; ++i)
        writer.keep (libraryFilledWith (i), {}, file::SnapshotKind::received);

    ASSERT_TRUE (writer.waitUntilIdle (5000));
    EXPECT_EQ (warnings.load(), 1);
}

TEST (DesktopTrash, ASnapshotMovesToTheTrashWithTheInfoThatPutsItBack)
{
    testing_support::TemporaryFolder folder;
    const auto previous = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // Sends the trash lookup into the temporary folder, away from the user's own trash. This
    // changes the environment of the whole test process.
    setenv ("XDG_DATA_HOME", (folder / "data").getFullPathName().toRawUTF8(), 1);

    const SnapshotHistory history ((folder / "data").getChildFile ("history"));
    juce::File snapshot;
    ASSERT_EQ (history.add (libraryFilledWith (1), {}, file::SnapshotKind::received, noon, &snapshot), SnapshotHistory::Outcome::written);

    // Twice the same name: the second gets a name of its own in the trash.
    for (const auto* expectedName : { "2026-12-16 12-00-00 received.zdrlib", "2026-12-16 12-00-00 received 2.zdrlib" })
    {
        // The first pass uses the snapshot added above. By the second it has left the folder, so
        // adding the same library at the same time is no repeat and takes the same name again.
        if (! snapshot.existsAsFile())
        {
            ASSERT_EQ (history.add (libraryFilledWith (1), {}, file::SnapshotKind::received, noon), SnapshotHistory::Outcome::written);
        }

        ASSERT_TRUE (file::moveToDesktopTrash (snapshot));
        EXPECT_FALSE (snapshot.exists());

        const auto trash = file::getDesktopTrashFolder();
        EXPECT_TRUE (trash.getChildFile ("files").getChildFile (expectedName).existsAsFile()) << expectedName;
        // The info file is named after the file in the trash, but its Path gives the original
        // location, with spaces as %20, so it is the same in both passes. The deletion date
        // depends on the clock and is left unchecked.
        const auto info = trash.getChildFile ("info").getChildFile (juce::String (expectedName) + ".trashinfo").loadFileAsString();
        EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + folder.folder.getFullPathName() + "/data/history/2026-12-16%2012-00-00%20received.zdrlib\nDeletionDate="))
            << info;
    }

    if (previous.isEmpty())
        unsetenv ("XDG_DATA_HOME");
    else
        setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
}
