#include "support/LibraryFixture.h"
#include "support/ProgramFileFixtures.h"
#include "support/TestSupport.h"
#include "ui/collection/ListsPane.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"

#include <gtest/gtest.h>

using testing_support::makeProgram;

namespace
{
struct ListsPaneTest : public ::testing::Test
{
    void SetUp() override
    {
        ui::CollectionKeeper::getInstance()->setDatabaseFile (scratch.folder.getChildFile ("collection.sqlite"));
        testing_support::arrangeLibrary ([] (x47263_data::LibraryData& library) {
            for (int slot = 0; slot < 4; ++slot)
                library.getProgram (slot) = makeProgram ("Sound " + juce::String (slot + 1), (juce::uint64) slot + 1);
        });
        testing_support::pumpMessages (20);
        pane.setSize (280, 300);
    }

    juce::StringArray names() const
    {
        juce::StringArray shown;
        if (const auto* list = pane.getChosenList())
            for (const auto& entry : list->entries)
                shown.add (entry.name);
        return shown;
    }

    /** The table's rows as a drag from the table describes them. */
    static std::vector<file::collection::SoundList::Entry> slotsAsEntries (std::initializer_list<int> slots)
    {
        std::vector<file::collection::SoundList::Entry> entries;
        for (auto slot : slots)
            entries.push_back ({ testing_support::library().getProgram (slot).getBinary(), testing_support::library().getProgram (slot).getName() });
        return entries;
    }

    void settle() { testing_support::pumpMessages (30); }

    testing_support::TemporaryFolder scratch;
    ui::ListsPane pane;
};
} // namespace

// Made, filled, reordered, emptied and renamed, each one undo step; an entry keeps the bytes and
// name it came with when the table changes; the library built from the list is one step too.
TEST_F (ListsPaneTest, EditsAreUndoStepsAndTheLibraryIsBuiltFromTheEntries)
{
    auto undo = testing_support::history();
    ASSERT_TRUE (pane.makeList ("Live Set"));
    settle();
    ASSERT_NE (pane.getChosenList(), nullptr);
    EXPECT_EQ (pane.getChosenList()->name, "Live Set");

    ASSERT_TRUE (pane.insertEntries (slotsAsEntries ({ 0, 1, 2 }), -1));
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 1", "Sound 2", "Sound 3" }));

    ASSERT_TRUE (pane.insertEntries (slotsAsEntries ({ 3 }), 1));
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 1", "Sound 4", "Sound 2", "Sound 3" }));

    juce::SparseSet<int> first;
    first.addRange ({ 0, 1 });
    ASSERT_TRUE (pane.moveEntries (first, 3));
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 4", "Sound 2", "Sound 1", "Sound 3" }));

    juce::SparseSet<int> second;
    second.addRange ({ 1, 2 });
    ASSERT_TRUE (pane.removeEntries (second));
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 4", "Sound 1", "Sound 3" }));

    // The table changes; the entries do not.
    testing_support::document().setPrograms ("Test", { { 0, makeProgram ("Other", 99) } });
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 4", "Sound 1", "Sound 3" }));
    EXPECT_TRUE (pane.getChosenList()->entries[1].bytes == makeProgram ("Sound 1", 1).getBinary());

    ASSERT_TRUE (pane.buildLibrary());
    settle();
    EXPECT_EQ (testing_support::library().getProgram (0).getName(), "Sound 4");
    EXPECT_EQ (testing_support::library().getProgram (2).getName(), "Sound 3");
    EXPECT_EQ (testing_support::library().getProgram (3).getBinary(), x47263_data::getInitialProgram()) << "slots past the entries start initial";
    EXPECT_EQ (testing_support::library().getProgram (0).getInformation().Programmer, "");

    // One step each, back to where the list was made.
    ASSERT_TRUE (undo->undo());
    settle();
    EXPECT_EQ (testing_support::library().getProgram (0).getName(), "Other") << "the built library, in one step";
    ASSERT_TRUE (undo->undo()); // the table's own change
    settle();

    for (const auto* expected : { "Sound 4,Sound 2,Sound 1,Sound 3", "Sound 1,Sound 4,Sound 2,Sound 3", "Sound 1,Sound 2,Sound 3", "" })
    {
        ASSERT_TRUE (undo->undo()) << expected;
        settle();
        EXPECT_EQ (names().joinIntoString (","), expected);
    }

    ASSERT_TRUE (undo->undo());
    settle();
    EXPECT_EQ (pane.getChosenList(), nullptr) << "the made list undone";

    ASSERT_TRUE (undo->redo());
    settle();
    ASSERT_NE (pane.getChosenList(), nullptr);
    EXPECT_EQ (pane.getChosenList()->name, "Live Set");

    ASSERT_TRUE (pane.renameChosenList (juce::CharPointer_UTF8 ("\xe3\x83\xa9\xe3\x82\xa4\xe3\x83\x96")));
    settle();
    EXPECT_EQ (pane.getChosenList()->name, juce::String (juce::CharPointer_UTF8 ("\xe3\x83\xa9\xe3\x82\xa4\xe3\x83\x96")));
    ASSERT_TRUE (pane.deleteChosenList());
    settle();
    EXPECT_EQ (pane.getChosenList(), nullptr);
    ASSERT_TRUE (undo->undo());
    settle();
    ASSERT_NE (pane.getChosenList(), nullptr) << "a deleted list comes back";
}

// What the table and the search drag in becomes entries where it is dropped.
TEST_F (ListsPaneTest, DropsFromTheTableAddTheirPrograms)
{
    ASSERT_TRUE (pane.makeList ({}));
    settle();
    EXPECT_EQ (pane.getChosenList()->name, "New List");

    ui::ProgramListDragItem fromTable;
    fromTable.addItem (2);
    fromTable.addItem (0);
    juce::DragAndDropTarget::SourceDetails details (fromTable.toVar(), nullptr, { 10, 40 });
    ASSERT_TRUE (pane.isInterestedInDragSource (details));
    pane.itemDropped (details);
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 3", "Sound 1" }));

    ASSERT_TRUE (pane.makeList ({}));
    settle();
    EXPECT_EQ (pane.getChosenList()->name, "New List 2") << "a name of its own";
}
