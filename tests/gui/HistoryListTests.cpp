/*
 * Checks the list of kept library snapshots and the question asked when a backup cannot be
 * written. Snapshots go to a temporary folder with chosen times, and the list reads them in the
 * background, so results are waited for by pumping the message loop. For the question, the folder
 * is made unusable and the keeper runs on a second thread while the main thread serves the dialog.
 */
#include "support/GuiTestSupport.h"
#include "support/ProgramFileFixtures.h"
#include "support/TestSupport.h"
#include "foundation/CTRVResource.h"
#include "ui/history/HistoryKeeper.h"
#include "ui/history/HistoryListComponent.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::makeProgram;
using testing_support::pumpUntil;

// Needs a name for each slot, as the vector is read without a bounds check. The seed depends only
// on the slot, so two libraries differ just where their names do, which is what the counts below
// rely on.
x47263_data::LibraryData libraryNamed (const std::vector<juce::String>& names)
{
    x47263_data::LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        library.getProgram (slot) = makeProgram (names[(size_t) slot], (juce::uint64) slot + 1);

    return library;
}
} // namespace

TEST (HistoryList, ListsTheFolderNewestFirstAndFillsInEachSnapshotsCountInTheBackground)
{
    ui::FontLibrary::getInstance()->registerNamedFonts();
    testing_support::TemporaryFolder folder;
    const file::SnapshotHistory history (folder.folder);

    std::vector<juce::String> names;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        names.push_back ("Slot " + juce::String (slot));

    // Whole seconds: the file names keep no more.
    const auto start = juce::Time ((juce::Time::getCurrentTime().toMilliseconds() / 1000) * 1000 - 3600 * 1000);
    // Times count from an hour ago, so even the latest snapshot, three minutes on, lies in the
    // past.
    const auto minutes = [&] (int m) { return start + juce::RelativeTime::minutes (m); };

    // Oldest first: all 14 slots, then two changed, then one more.
    ASSERT_EQ (history.add (libraryNamed (names), {}, file::SnapshotKind::received, minutes (0)), file::SnapshotHistory::Outcome::written);
    // Two slots change here and one more below, which gives each snapshot its own count against
    // the one before it.
    names[0] = "Changed A1";
    names[1] = "Changed A2";
    ASSERT_EQ (history.add (libraryNamed (names), {}, file::SnapshotKind::received, minutes (1)), file::SnapshotHistory::Outcome::written);
    names[5] = "Changed A6";
    ASSERT_EQ (history.add (libraryNamed (names), {}, file::SnapshotKind::beforeWrite, minutes (2)),
               file::SnapshotHistory::Outcome::written);

    {
        // Gone before its first job can report: nothing reaches it afterwards.
        ui::HistoryListComponent early (history);
    }

    ui::HistoryListComponent list (history);
    // Rows are only drawn inside the bounds, so the list needs a size before it can ask for
    // counts.
    list.setSize (320, 200);
    EXPECT_TRUE (list.getEntries().empty()) << "the folder is listed in the background";
    ASSERT_TRUE (pumpUntil ([&] { return list.getEntries().size() == 3; }));

    const auto& entries = list.getEntries();
    EXPECT_EQ (entries[0].time, minutes (2));
    EXPECT_EQ (entries[1].time, minutes (1));
    EXPECT_EQ (entries[2].time, minutes (0));

    // Rows ask for their counts as they are drawn.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (list.getDifferingCount (row), -1);

    // Taking a picture paints the list without a window on screen, and painting is what starts the
    // counting. Until a count arrives it reads as -1.
    list.createComponentSnapshot (list.getLocalBounds());
    ASSERT_TRUE (pumpUntil (
        [&] { return list.getDifferingCount (0) != -1 && list.getDifferingCount (1) != -1 && list.getDifferingCount (2) != -1; }));
    // Each count compares a snapshot with the next older one: slot 5 alone changed in the newest,
    // slots 0 and 1 in the middle one. The oldest has nothing before it, so all its slots count.
    EXPECT_EQ (list.getDifferingCount (0), 1);
    EXPECT_EQ (list.getDifferingCount (1), 2);
    EXPECT_EQ (list.getDifferingCount (2), x47263_data::numLibrarySlots);

    // A newer snapshot shows after a refresh, and the counts stay with their files.
    names[13] = "Changed B7";
    ASSERT_EQ (history.add (libraryNamed (names), {}, file::SnapshotKind::received, minutes (3)), file::SnapshotHistory::Outcome::written);
    list.refresh();
    ASSERT_TRUE (pumpUntil ([&] { return list.getEntries().size() == 4; }));
    EXPECT_EQ (list.getEntries()[0].time, minutes (3));
    // The former row 0 is now row 1 and still shows 1, with no new drawing or waiting in between.
    EXPECT_EQ (list.getDifferingCount (1), 1);
    EXPECT_EQ (list.getDifferingCount (3), x47263_data::numLibrarySlots);
}

// Before a write from the window: when what it replaces cannot be kept, the user is asked, and
// only "Write Anyway" writes; closing the question does not.
TEST (HistoryKeeper, AWriteWhoseBackupCannotBeKeptAsksFirstAndDoesNotWriteByDefault)
{
    testing_support::TemporaryFolder data;
    const auto dataHomeBefore = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", data.folder.getFullPathName().toRawUTF8(), 1);
    // A file where the history folder would be: no snapshot can be written, even by root.
    ASSERT_TRUE ((data / "zundra-qx-librarian").createDirectory());
    ASSERT_TRUE ((data / "zundra-qx-librarian/history").replaceWithText ("in the way"));

    {
        // The keeper lives in a block of its own, so it is gone before the variable is put back.
        ui::HistoryKeeper keeper;
        const auto library = libraryNamed ({ "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N" });

        for (const bool writeAnyway : { false, true })
        {
            // Written by the other thread and read here while pumping; -1 means that no answer has
            // come yet.
            std::atomic<int> answer { -1 };
            juce::String question;
            // Set up before the thread starts, so the dialog cannot appear with nobody there to
            // answer it.
            testing_support::WhenDialogShows respond ([&] (juce::DialogWindow& window) {
                auto* message = testing_support::findChild<juce::TextEditor> (window, "message");
                question = message != nullptr ? message->getText() : juce::String();
                testing_support::saveSnapshot (window, "backup-not-kept-question");
                // If the button is missing the window is closed instead, so the run ends with a
                // wrong answer rather than waiting on an open dialog.
                if (auto* button = testing_support::findChild<juce::TextButton> (window, "yes"); writeAnyway && button != nullptr)
                    button->triggerClick();
                else
                    window.exitModalState (0);
            });

            // The call returns only after the question is answered, and the dialog needs the
            // message loop of this thread. Making the call here would leave nobody to serve the
            // dialog.
            std::thread communication ([&] { answer = keeper.keepBeforeWrite (library, {}) ? 1 : 0; });
            EXPECT_TRUE (testing_support::pumpUntil ([&] { return answer >= 0; }));
            communication.join();
            EXPECT_TRUE (respond.hasRun()) << "nobody was asked";
            EXPECT_EQ (question, localised ("HistoryBackupWriteAnyway"));
            EXPECT_TRUE (question.isNotEmpty());
            // Closing the window counts as no, and only the button gives 1.
            EXPECT_EQ (answer, writeAnyway ? 1 : 0);
        }
    }

    ::setenv ("XDG_DATA_HOME", dataHomeBefore.toRawUTF8(), 1);
}
