/*
 * Drives a real lists pane through its edits, drops, row menus and keyboard commands, and checks
 * the entries, marks and library programs that result. The pane, the shared CollectionKeeper and
 * the undo history work on the same collection, so a change made through one is checked through
 * another. Changes reach the pane through the message loop, so a test pumps messages between an
 * edit and reading its outcome. Lists and marks go to a database in the fixture's temporary
 * folder, while the programs come from four library slots with known contents.
 */
#include "support/LibraryFixture.h"
#include "support/ProgramFileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/collection/ListsPane.h"
#include "ui/collection/MarkCommands.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/history/CompareComponent.h"

#include <gtest/gtest.h>

using testing_support::makeProgram;

namespace
{
// The pane is a member, so it is already built when SetUp changes the database file and fills the
// library. It has to pick both up as later changes.
struct ListsPaneTest : public ::testing::Test
{
    void SetUp() override
    {
        // The keeper is one shared instance for the whole process. Giving it a file in this test's
        // own folder keeps lists and marks left by one test out of the next.
        ui::CollectionKeeper::getInstance()->setDatabaseFile (scratch.folder.getChildFile ("collection.sqlite"));
        // Slot 0 holds "Sound 1" made with the number 1, and so on up to slot 3 with "Sound 4" and
        // 4. Later checks rebuild a program from the same name and number to compare its bytes, so
        // the two must stay in step.
        testing_support::arrangeLibrary ([] (x47263_data::LibraryData& library) {
            for (int slot = 0; slot < 4; ++slot)
                library.getProgram (slot) = makeProgram ("Sound " + juce::String (slot + 1), (juce::uint64) slot + 1);
        });
        testing_support::pumpMessages (20);
        pane.setSize (280, 300);
    }

    // Gives an empty array both for a list without entries and when no list is chosen. A test that
    // must tell these apart checks getChosenList() as well.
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

    // Runs the message loop for a short while so that queued updates are handled before the pane
    // is read.
    void settle() { testing_support::pumpMessages (30); }

    // Declared before the pane, so it is destroyed after it: the folder outlasts the pane that
    // works on the files inside.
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

    // With the list still empty, the index -1 puts the three entries in it in the order given.
    ASSERT_TRUE (pane.insertEntries (slotsAsEntries ({ 0, 1, 2 }), -1));
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 1", "Sound 2", "Sound 3" }));

    // The index names the entry to insert before: at 1, "Sound 4" lands between "Sound 1" and
    // "Sound 2".
    ASSERT_TRUE (pane.insertEntries (slotsAsEntries ({ 3 }), 1));
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 1", "Sound 4", "Sound 2", "Sound 3" }));

    juce::SparseSet<int> first;
    // A juce::Range leaves out its end, so { 0, 1 } selects row 0 alone.
    first.addRange ({ 0, 1 });
    // The target counts rows as they were before the move. Row 0, "Sound 1", goes in front of old
    // row 3, "Sound 3", and so ends at index 2 once its own place has closed up.
    ASSERT_TRUE (pane.moveEntries (first, 3));
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 4", "Sound 2", "Sound 1", "Sound 3" }));

    juce::SparseSet<int> second;
    // Row 1 alone, which is "Sound 2" after the move.
    second.addRange ({ 1, 2 });
    ASSERT_TRUE (pane.removeEntries (second));
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 4", "Sound 1", "Sound 3" }));

    // The table changes; the entries do not.
    testing_support::document().setPrograms ("Test", { { 0, makeProgram ("Other", 99) } });
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 4", "Sound 1", "Sound 3" }));
    // Entry 1 came from slot 0, the very slot just overwritten with "Other", so matching bytes
    // show that the entry does not read through to the library.
    EXPECT_TRUE (pane.getChosenList()->entries[1].bytes == makeProgram ("Sound 1", 1).getBinary());

    ASSERT_TRUE (pane.buildLibrary());
    settle();
    EXPECT_EQ (testing_support::library().getProgram (0).getName(), "Sound 4");
    EXPECT_EQ (testing_support::library().getProgram (2).getName(), "Sound 3");
    // Slot 3 held "Sound 4" until the build, so an initial program here shows that the build
    // replaces the whole library and does not merely write over the first three slots.
    EXPECT_EQ (testing_support::library().getProgram (3).getBinary(), x47263_data::getInitialProgram()) << "slots past the entries start initial";
    EXPECT_EQ (testing_support::library().getProgram (0).getInformation().Programmer, "");

    // One step each, back to where the list was made.
    ASSERT_TRUE (undo->undo());
    settle();
    EXPECT_EQ (testing_support::library().getProgram (0).getName(), "Other") << "the built library, in one step";
    ASSERT_TRUE (undo->undo()); // the table's own change
    settle();

    // The names after undoing, in turn, the removal, the move, the insertion at 1 and the first
    // insertion. The last is an empty list that still exists.
    for (const auto* expected : { "Sound 4,Sound 2,Sound 1,Sound 3", "Sound 1,Sound 4,Sound 2,Sound 3", "Sound 1,Sound 2,Sound 3", "" })
    {
        ASSERT_TRUE (undo->undo()) << expected;
        settle();
        EXPECT_EQ (names().joinIntoString (","), expected);
    }

    // The seventh undo, matching the seven edits so far: making the list, two insertions, the
    // move, the removal, the table's change and the build.
    ASSERT_TRUE (undo->undo());
    settle();
    EXPECT_EQ (pane.getChosenList(), nullptr) << "the made list undone";

    ASSERT_TRUE (undo->redo());
    settle();
    ASSERT_NE (pane.getChosenList(), nullptr);
    EXPECT_EQ (pane.getChosenList()->name, "Live Set");

    // The name is spelled out as UTF-8 bytes because a plain char literal given to juce::String is
    // taken as ASCII. The same bytes must come back unchanged.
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
    // An empty name leaves the naming to the pane.
    ASSERT_TRUE (pane.makeList ({}));
    settle();
    EXPECT_EQ (pane.getChosenList()->name, "New List");

    ui::ProgramListDragItem fromTable;
    // Slot 2 is added ahead of slot 0, so the expected "Sound 3", "Sound 1" shows that entries
    // follow the order of the drag and are not sorted by slot.
    fromTable.addItem (2);
    fromTable.addItem (0);
    // There is no source component, so the pane has to recognise the drag by its description
    // alone.
    juce::DragAndDropTarget::SourceDetails details (fromTable.toVar(), nullptr, { 10, 40 });
    ASSERT_TRUE (pane.isInterestedInDragSource (details));
    pane.itemDropped (details);
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 3", "Sound 1" }));

    ASSERT_TRUE (pane.makeList ({}));
    settle();
    EXPECT_EQ (pane.getChosenList()->name, "New List 2") << "a name of its own";
}

namespace
{
// Returns the first item with exactly this text, or nullptr. The pointer leads into the menu
// itself, so it is good only while that menu lives and is not changed.
juce::PopupMenu::Item* findItem (juce::PopupMenu& menu, const juce::String& text)
{
    // The true makes the iterator enter submenus too, so callers need not know where an item sits.
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().text == text)
            return &items.getItem();
    return nullptr;
}
} // namespace

// A row menu acts on the rows it was opened for, whatever has the focus when an item is chosen:
// marks show ticked once every row has them, and "Add to List" appends to a list or makes one,
// each one undo step. A library's programs dropped in (as the compare window's rows drag) are read
// from the file.
TEST_F (ListsPaneTest, RowMenusMarkTheirRowsAndAddThemToLists)
{
    auto undo = testing_support::history();
    ASSERT_TRUE (pane.makeList ("Keep"));
    settle();

    std::vector<x47263_data::ProgramData> programs { testing_support::library().getProgram (0), testing_support::library().getProgram (1) };
    // The sounds identify what gets marked, and the function supplies the programs when asked. It
    // holds its own copy of them, so the rows stay the same whatever happens to the library later.
    const ui::RowsToMark rows { { file::collection::soundOf (programs[0].getBinary()), file::collection::soundOf (programs[1].getBinary()) },
                                [programs] { return programs; } };
    // Builds a new menu on each call, since a menu made earlier cannot be relied on to show marks
    // set after it.
    const auto menuFor = [&rows] {
        juce::PopupMenu menu;
        ui::addMarkItems (menu, rows, nullptr);
        return menu;
    };

    auto menu = menuFor();
    auto* favourite = findItem (menu, "Favourite");
    ASSERT_NE (favourite, nullptr);
    EXPECT_FALSE (favourite->isTicked);
    // Runs the item's callback directly, so no menu has to be opened on screen.
    favourite->action();
    findItem (menu, "Rating: 4 Stars")->action();
    settle();

    auto* keeper = ui::CollectionKeeper::getInstance();
    for (const auto& sound : rows.sounds)
    {
        EXPECT_TRUE (keeper->marksOf (sound).favourite);
        EXPECT_EQ (keeper->marksOf (sound).rating, 4);
    }

    auto again = menuFor();
    EXPECT_TRUE (findItem (again, "Favourite")->isTicked);
    EXPECT_TRUE (findItem (again, "Rating: 4 Stars")->isTicked);
    EXPECT_FALSE (findItem (again, "Reviewed")->isTicked);

    // An existing list appears under its own name. "Keep" is still the chosen list, so names()
    // shows what was appended.
    findItem (again, "Keep")->action();
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Sound 1", "Sound 2" }));

    findItem (again, "New List")->action();
    settle();
    const auto lists = keeper->get()->lists();
    ASSERT_EQ (lists.size(), 2u);
    EXPECT_EQ (lists[1].name, "New List");
    EXPECT_EQ (lists[1].entries.size(), 2u);

    ASSERT_TRUE (undo->undo());
    settle();
    EXPECT_EQ (keeper->get()->lists().size(), 1u) << "the new list with its entries, one step";
    ASSERT_TRUE (undo->undo());
    settle();
    EXPECT_TRUE (names().isEmpty()) << "the entries added, one step";
    // Takes back the rating but not the favourite. The two were chosen with no pumping between
    // them and still count as separate steps.
    ASSERT_TRUE (undo->undo());
    settle();
    EXPECT_EQ (keeper->marksOf (rows.sounds[1]).rating, 0);
    EXPECT_TRUE (keeper->marksOf (rows.sounds[1]).favourite) << "each mark its own step";

    // Slots 2 and 4 of a library file on disk, as the compare window drags them.
    const auto file = scratch.folder.getChildFile ("Earlier.zdrlib");
    ASSERT_TRUE (testing_support::writeLibrary (file, { makeProgram ("Then 1", 11), makeProgram ("Then 2", 12), makeProgram ("Then 3", 13),
                                                        makeProgram ("Then 4", 14) }));
    ui::TreeViewDataDragItem earlier;
    // The file's path comes first, then zero-based slots: 1 and 3 stand for "Then 2" and "Then 4".
    // The library's own slots 1 and 3 hold "Sound 2" and "Sound 4", so the names tell which source
    // was read.
    earlier.addItem (file.getFullPathName());
    earlier.addItem (1);
    earlier.addItem (3);
    juce::DragAndDropTarget::SourceDetails details (earlier.toVar(), nullptr, { 10, 40 });
    ASSERT_TRUE (pane.isInterestedInDragSource (details));
    pane.itemDropped (details);
    settle();
    EXPECT_EQ (names(), juce::StringArray ({ "Then 2", "Then 4" }));
}

// The marking keys act on the view that has the focus: in the compare window, on the earlier
// programs of the selected rows, not on the table's programs in those slots.
TEST_F (ListsPaneTest, TheMarkingKeysActOnTheCompareWindowsEarlierPrograms)
{
    // The numbers 21 to 24 give these programs other bytes than the table's, which used 1 to 4, so
    // a mark on one set cannot show up on the other.
    x47263_data::LibraryData then;
    for (int slot = 0; slot < 4; ++slot)
        then.getProgram (slot) = makeProgram ("Then " + juce::String (slot + 1), (juce::uint64) slot + 21);

    ui::CompareComponent compare (then, scratch.folder.getChildFile ("Earlier.zdrlib"));
    // Keyboard focus needs a native window, and getPeer() below has one to return only once the
    // component is on the desktop.
    compare.addToDesktop (0);
    compare.setVisible (true);
    testing_support::pumpMessages (50);
    // Asks the X server to focus the window, using its native handle as the window id, and waits
    // until that has happened.
    ASSERT_TRUE (testing_support::xdotool ("windowfocus --sync " + juce::String ((juce::pointer_sized_uint) compare.getPeer()->getNativeHandle())));
    compare.getTable().deselectAllRows();
    // Both ends are included, so rows 1 and 2 are selected. Clearing the selection first keeps any
    // other row out.
    compare.getTable().selectRangeOfRows (1, 2);
    compare.getTable().grabKeyboardFocus();
    // Focus arrives through the message loop, so the test waits for it. The true also accepts
    // focus held by a child, here the table.
    ASSERT_TRUE (testing_support::pumpUntil ([&compare] { return compare.hasKeyboardFocus (true); }));

    // Neither call names a target: the keyboard focus alone decides which view is marked.
    ASSERT_TRUE (ui::toggleInFocus (ui::MarkFlag::favourite));
    ASSERT_TRUE (ui::rateInFocus (3));
    settle();

    auto* keeper = ui::CollectionKeeper::getInstance();
    // Unselected slots 0 and 3 are checked too, so marking every row would fail just as marking
    // none would.
    for (int slot = 0; slot < 4; ++slot)
    {
        const bool selected = slot == 1 || slot == 2;
        const auto earlier = keeper->marksOf (then.getProgram (slot).getBinary());
        EXPECT_EQ (earlier.favourite, selected) << slot;
        EXPECT_EQ (earlier.rating, selected ? 3 : 0) << slot;
        EXPECT_TRUE (keeper->marksOf (testing_support::library().getProgram (slot).getBinary()).isEmpty()) << "the table's program, slot " << slot;
    }
}
