/*
 * Drives the file browser tree through real files in a temporary folder and checks what its rows
 * show, drag, load and save. A test normally writes its files first, then calls showTree, which
 * scans the folder on a background thread and waits until the tree has caught up. Rows are then
 * found by relative path through item, which opens the folders on the way. Scan results reach the
 * tree through the message loop, so a check that depends on the disk has to pump messages, mostly
 * through eventually, before it reads rows. The document, its undo history and the selected slots
 * are shared by the whole process, which is why the fixture resets the library and the selection
 * before each test.
 */
#include "foundation/CTRVResource.h"
#include "application/DocumentOperations.h"
#include "foundation/ModalDialogState.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/DataCenter.h"
#include "file/ProgramFiles.h"
#include "file/ZipLibraryFile.h"
#include "support/LibraryFixture.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/filebrowser/CustomFileListTreeDataItem.h"
#include "ui/filebrowser/CustomFileListTreeItem.h"
#include "ui/filebrowser/CustomFileTreeComponent.h"
#include "ui/filebrowser/FileBrowserLookAndFeel.h"
#include "ui/filebrowser/ProgramFileNaming.h"
#include "ui/programlist/ProgramListComponent.h"
#include "ui/style/FontLibrary.h"
#include "ui/window/LeftPaneComponent.h"
#include "ui/window/RightPaneComponent.h"

#include <gtest/gtest.h>

using testing_support::TemporaryFolder;
using testing_support::WhenDialogShows;
using ReplaceAnswer = CustomFileTreeComponent::ReplaceAnswer;

namespace
{
juce::File operator/ (const juce::File& folder, const juce::String& name) { return folder.getChildFile (name); }

// Gives a program that is default in all but its name. The byte count leaves out the terminating
// zero, so the name is stored without one.
x47263_data::ProgramData named (const juce::String& name)
{
    x47263_data::ProgramData program;
    program.setNameBytes (juce::MemoryBlock (name.toRawUTF8(), name.getNumBytesAsUTF8()));
    return program;
}

// Writes the programs in the order of the names, so a name's position in the array is the program
// index that a row for it reports later. Parent folders are created as needed, which lets tests
// name deep paths directly. The ASSERT leaves only this helper: the test is marked as failed but
// runs on.
void writeLibrary (const juce::File& file, const juce::StringArray& names)
{
    file.getParentDirectory().createDirectory();
    x47263_file::ZipLibraryFileWriter writer;

    for (const auto& name : names)
        writer.addProgram (named (name));

    ASSERT_EQ (writer.writeToFile (file), 0);
}

// The single-program counterpart of writeLibrary, with the same handling of parent folders and
// failures. The name goes inside the program and need not match the file name: lead.zdrprog can
// hold "Loaded Lead".
void writeProgram (const juce::File& file, const juce::String& name)
{
    file.getParentDirectory().createDirectory();
    const auto program = named (name);
    ASSERT_EQ (x47263_file::ProgramFileWriter (&program).write (file), 0);
}

/** Pumps the message loop until a condition holds; false if it never does. */
template <typename Condition>
bool eventually (Condition condition, int limitMilliseconds = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;

    // The condition is tested before any pumping, so one that already holds returns at once
    // without running other messages.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        // Short slices keep the wait responsive while still letting queued scan results and
        // refreshes be delivered on this thread.
        testing_support::pumpMessages (5);
    }

    return true;
}

// Lists direct children only, in row order: file rows by file name with extension, program rows by
// program name. It neither opens the item nor waits, so the caller must have done both if the
// children are read lazily.
juce::StringArray namesBelow (const juce::TreeViewItem& item)
{
    juce::StringArray names;

    for (int i = 0; i < item.getNumSubItems(); ++i)
    {
        if (auto* file = dynamic_cast<CustomFileListTreeItem*> (item.getSubItem (i)))
            names.add (file->getFile().getFileName());
        else if (auto* program = dynamic_cast<CustomFileListTreeDataItem*> (item.getSubItem (i)))
            names.add (program->getProgram().getName());
    }

    return names;
}

// A file that cannot be read gives an empty block, so two missing files would compare as equal.
// Tests that use this check separately that the save took place or that the file exists.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Owns the folder, the scanner thread, the directory list and the tree. The order of the members
// matters: the list points to the filter and the thread, and the tree refers to the list, so
// whatever is used is declared before its user and is destroyed after it.
struct FileBrowserTest : ::testing::Test
{
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        testing_support::document().newLibrary();
        // An empty selection means that Return on a program file has no slot to load into until a
        // test chooses one.
        ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({});
    }

    void TearDown() override
    {
        // The tree goes first because it refers to the list. The thread is stopped next, so no
        // scan is running when the list is destroyed. Tests that never call showTree pass through
        // here too: the pointers are then null and the thread was never started.
        tree.reset();
        thread.stopThread (5000);
        list.reset();
    }

    // Files written before this call are part of the first scan; files added later need a refresh.
    // The size matters to tests that scroll, drop by position or paint.
    void showTree (int width = 300, int height = 400)
    {
        list = std::make_unique<juce::DirectoryContentsList> (&filter, thread);
        // The two flags ask for folders as well as files.
        list->setDirectory (home.folder, true, true);
        thread.startThread (juce::Thread::Priority::low);
        tree = std::make_unique<CustomFileTreeComponent> (*list);
        tree->setBounds (0, 0, width, height);
        waitUntilRead();
    }

    // Waits for both the scan and any selection that is still looking for its file, since a
    // selection can outlast the reading of a single folder.
    void waitUntilRead() { ASSERT_TRUE (eventually ([this] { return ! tree->isStillLoading() && ! tree->isSelectionPending(); })); }

    juce::TreeViewItem& root() { return *tree->getRootItem(); }

    // Walks down from the root one level at a time, following the child that is the target or an
    // ancestor of it. For "Folder 20/Deep/keep.zdrprog" it opens Folder 20, then Deep, and returns
    // the file's row. The target itself is not opened. If no child leads on, the failure is
    // recorded and the root row is returned so that there is still a reference to give back.
    CustomFileListTreeItem& item (const juce::String& relativePath)
    {
        const auto target = home.folder.getChildFile (relativePath);
        juce::TreeViewItem* parent = tree->getRootItem();

        for (;;)
        {
            CustomFileListTreeItem* next = nullptr;

            for (int i = 0; i < parent->getNumSubItems() && next == nullptr; ++i)
                if (auto* f = dynamic_cast<CustomFileListTreeItem*> (parent->getSubItem (i)))
                    if (f->getFile() == target || target.isAChildOf (f->getFile()))
                        next = f;

            if (next == nullptr)
            {
                ADD_FAILURE() << "no row for " << relativePath;
                return *dynamic_cast<CustomFileListTreeItem*> (tree->getRootItem());
            }

            if (next->getFile() == target)
                return *next;

            next->setOpen (true);
            // A folder's children are read on the scanner thread, so searching it straight after
            // opening could miss rows that are still to come.
            EXPECT_TRUE (eventually ([&] { return ! next->isStillLoading(); }));
            parent = next;
        }
    }

    TemporaryFolder home;
    juce::TimeSliceThread thread { "Preset Scanner Thread" };
    // File patterns must match the whole name, which is why song.zdrlib.bak is left out although
    // it contains .zdrlib. The second pattern lets every folder through.
    juce::WildcardFileFilter filter { "*.zdrlib;*.zdrprog;*.zdrpreset", "*", "Zundra Data" };
    std::unique_ptr<juce::DirectoryContentsList> list;
    std::unique_ptr<CustomFileTreeComponent> tree;
};
} // namespace

//==============================================================================
TEST_F (FileBrowserTest, RowsShowFoldersAndTheThreeFileKindsWithTheirFlagsAndDrags)
{
    (home / "Songs").createDirectory();
    writeLibrary (home / "bank.zdrlib", { "One" });
    writeProgram (home / "lead.zdrprog", "Lead");
    (home / "set.zdrpreset").replaceWithText ("not read until opened");
    (home / "notes.txt").replaceWithText ("not shown");
    (home / "song.zdrlib.bak").replaceWithText ("not shown");
    showTree();

    // Folders are sorted in among the files by name and without regard to case: "set" comes before
    // "Songs", where a case-sensitive order would put the capital S first.
    EXPECT_EQ (namesBelow (root()), juce::StringArray ({ "bank.zdrlib", "lead.zdrprog", "set.zdrpreset", "Songs" }));

    struct Row
    {
        const char* name;
        bool folder, library, program, preset, mightOpen;
        const char* dragType;
    };

    // Whether a row might open follows from its kind: folders, libraries and presets can, a single
    // program file cannot. The preset here holds plain text, so its content plays no part in that.
    const Row rows[] = {
        { "Songs", true, false, false, false, true, "" },
        { "bank.zdrlib", false, true, false, false, true, ui::DragTypeName::treeViewFileItem },
        { "lead.zdrprog", false, false, true, false, false, ui::DragTypeName::treeViewProgram },
        { "set.zdrpreset", false, false, false, true, true, ui::DragTypeName::presetData },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& r = item (row.name);
        EXPECT_EQ (r.isFolder(), row.folder);
        EXPECT_EQ (r.isLibraryFile(), row.library);
        EXPECT_EQ (r.isProgramFile(), row.program);
        EXPECT_EQ (r.isPresetFile(), row.preset);
        EXPECT_EQ (r.mightContainSubItems(), row.mightOpen);
        // The tree view remembers open rows by unique name, so the full path keeps files of the
        // same name in different folders apart.
        EXPECT_EQ (r.getUniqueName(), (home / row.name).getFullPathName());
        EXPECT_EQ (r.getItemHeight(), 22);

        // The description is an array: the drag type first, then an array of its contents, which
        // for a file row is exactly one full path.
        const auto description = r.getDragSourceDescription();
        EXPECT_TRUE (ui::ProgramPaneDragItem::describes (description, row.dragType));
        EXPECT_EQ (description[1].size(), 1);
        EXPECT_EQ (description[1][0].toString(), (home / row.name).getFullPathName());
        EXPECT_EQ (r.getSizeText().isEmpty(), false);
        EXPECT_TRUE (r.getTimeText().containsChar ('\''));
    }
}

TEST_F (FileBrowserTest, ALibraryFileListsItsProgramsAndADamagedOneListsNothingSilently)
{
    writeLibrary (home / "three.zdrlib", { "Alpha", "Beta", "Gamma" });
    (home / "damaged.zdrlib").replaceWithText ("PK this is no zip archive");
    (home / "set.zdrpreset").replaceWithText ("a preset file");
    showTree();

    auto& three = item ("three.zdrlib");
    // No wait follows: the programs must be listed by the time setOpen returns, unlike the
    // contents of a folder.
    three.setOpen (true);
    ASSERT_EQ (namesBelow (three), juce::StringArray ({ "Alpha", "Beta", "Gamma" }));

    for (int i = 0; i < 3; ++i)
    {
        auto* program = dynamic_cast<CustomFileListTreeDataItem*> (three.getSubItem (i));
        ASSERT_NE (program, nullptr);
        EXPECT_FALSE (program->mightContainSubItems());
        EXPECT_EQ (program->getProgramIndex(), i);

        // Reading the description back through the drag item checks that both sides agree on its
        // layout: the library's path plus the index of the program within it.
        const ui::TreeViewDataDragItem drag (program->getDragSourceDescription());
        EXPECT_TRUE (drag.isValid());
        EXPECT_EQ (drag.getLibraryPath(), three.getFile().getFullPathName());
        EXPECT_EQ (drag.getProgramIndexes(), std::vector<int> { i });
        EXPECT_EQ (tree->getSelectedFile (0), juce::File()) << "nothing is selected";
    }

    // The second argument deselects the other rows, so the count of one below is this program row
    // alone.
    three.getSubItem (1)->setSelected (true, true);
    EXPECT_EQ (tree->getNumSelectedFiles(), 1);
    EXPECT_EQ (tree->getSelectedFile (0), juce::File()) << "a program row names no file";

    // Both files look as if they could open but hold nothing readable. The failure must stay
    // quiet, as a mere click on a row should not raise an error dialog.
    for (const auto* name : { "damaged.zdrlib", "set.zdrpreset" })
    {
        SCOPED_TRACE (name);
        auto& r = item (name);
        EXPECT_TRUE (r.mightContainSubItems());
        r.setOpen (true);
        // Gives a dialog that was posted to the message loop the chance to appear before the test
        // looks for one.
        testing_support::pumpMessages();
        EXPECT_EQ (r.getNumSubItems(), 0);
        EXPECT_EQ (testing_support::findDialogWindow(), nullptr);
        EXPECT_FALSE (ui::ModalDialogState::getInstance()->isModalDialogOpen());
    }
}

TEST_F (FileBrowserTest, RefreshKeepsOpenRowsSelectionAndScrollPositionAndShowsNewFiles)
{
    // Thirty rows of 22 pixels make 660, well over the 200-pixel tree below, so there is room to
    // scroll. The padding gives names such as "Folder 05", which sort in numeric order.
    for (int i = 0; i < 30; ++i)
        (home / ("Folder " + juce::String (i).paddedLeft ('0', 2))).createDirectory();

    writeProgram (home / "Folder 20" / "Deep" / "keep.zdrprog", "Keep");
    writeLibrary (home / "Folder 20" / "bank.zdrlib", { "One", "Two" });
    showTree (300, 200);

    item ("Folder 20/bank.zdrlib").setOpen (true);
    item ("Folder 20/Deep/keep.zdrprog").setSelected (true, true);
    tree->getViewport()->setViewPosition (0, 300);
    // Read back rather than assumed to be 300, because the viewport limits a position to what its
    // content allows.
    const auto scroll = tree->getViewport()->getViewPositionY();
    ASSERT_GT (scroll, 0);
    // Passing false leaves the scroll position out of this state, so the open rows and the scroll
    // position are compared separately.
    const auto openness = tree->getOpennessState (false)->toString();

    // Three kinds of change are made behind the tree's back: a new file beside the selected one, a
    // longer library that is open, and a removed folder above the visible part.
    writeProgram (home / "Folder 20" / "Deep" / "new.zdrprog", "New");
    writeLibrary (home / "Folder 20" / "bank.zdrlib", { "One", "Two", "Three" });
    (home / "Folder 05").deleteRecursively();

    tree->refresh();
    waitUntilRead();

    EXPECT_EQ (tree->getOpennessState (false)->toString(), openness);
    EXPECT_EQ (tree->getSelectedFile (0), home / "Folder 20" / "Deep" / "keep.zdrprog");
    // The position is kept in pixels, even though the loss of Folder 05 moves the rows after it up
    // by one.
    EXPECT_EQ (tree->getViewport()->getViewPositionY(), scroll);
    EXPECT_EQ (namesBelow (item ("Folder 20/Deep")), juce::StringArray ({ "keep.zdrprog", "new.zdrprog" }));
    // The library row must be open again and also show the new content, so a restored row may not
    // reuse its old list of programs.
    EXPECT_EQ (namesBelow (item ("Folder 20/bank.zdrlib")), juce::StringArray ({ "One", "Two", "Three" }));
    EXPECT_FALSE (namesBelow (root()).contains ("Folder 05"));
    // 30 folders less the deleted one. The program and library files lie inside Folder 20 and do
    // not count here.
    EXPECT_EQ (namesBelow (root()).size(), 29);
}

TEST_F (FileBrowserTest, SavingALibraryRefreshesTheTreeThroughTheSavedFileStatus)
{
    (home / "Banks").createDirectory();
    showTree();
    item ("Banks").setOpen (true);
    waitUntilRead();

    const auto saved = home / "Banks" / "saved.zdrlib";
    ASSERT_EQ (x47263_application::saveLibraryFile (saved), 0);
    // Nothing here calls refresh, so the save itself has to trigger it. The row is looked up again
    // on each pass, so no reference is held across the rebuilding of the tree.
    ASSERT_TRUE (eventually ([&] { return namesBelow (item ("Banks")).contains ("saved.zdrlib"); }));
}

TEST_F (FileBrowserTest, SelectingAFileInAFolderNotReadYetWaitsWithoutBlockingAndOpensTheWay)
{
    writeProgram (home / "A" / "B" / "C" / "target.zdrprog", "Target");
    showTree();

    // With the scanner held, no folder below can be read: the call must return all the same.
    thread.stopThread (5000);
    // The target lies three folders down, so the selection can only complete after A, B and C have
    // been read in turn.
    tree->setSelectedFile (home / "A" / "B" / "C" / "target.zdrprog");
    EXPECT_TRUE (tree->isSelectionPending());
    // Messages alone must not finish the selection: without the scanner there is no new content to
    // find the file in.
    testing_support::pumpMessages (100);
    EXPECT_TRUE (tree->isSelectionPending());
    EXPECT_EQ (tree->getNumSelectedFiles(), 0);
    thread.startThread (juce::Thread::Priority::low);
    ASSERT_TRUE (eventually ([this] { return ! tree->isSelectionPending(); }));
    EXPECT_EQ (tree->getSelectedFile (0), home / "A" / "B" / "C" / "target.zdrprog");

    // A search for a missing file also has to come to an end, and it drops the previous selection
    // instead of leaving target.zdrprog selected.
    tree->setSelectedFile (home / "A" / "missing.zdrprog");
    ASSERT_TRUE (eventually ([this] { return ! tree->isSelectionPending(); }));
    EXPECT_EQ (tree->getNumSelectedFiles(), 0) << "a file that is not there clears the selection";
}

TEST_F (FileBrowserTest, DroppedProgramsAreSavedWithSafeNamesAndNeverReplaceAFileUnasked)
{
    auto& library = testing_support::library();
    testing_support::placeProgram (0, named ("Lead"));
    testing_support::placeProgram (1, named ("Pad v1.5"));
    testing_support::placeProgram (2, named ("../../evil/x"));
    testing_support::placeProgram (8, named ("Bass"));
    (home / "Folder").createDirectory();
    showTree();

    // The prefix is the slot's bank and number, with seven slots to a bank: slot 8 is 7 + 1, so
    // B2. For "../../evil/x" the cut at the last dot leaves "../.", removing the separator leaves
    // three dots, and the extension's own dot makes it "A3_....zdrprog".
    struct Case
    {
        int slot;
        const char* fileName;
    };

    // A name loses the text from its last dot on; separators never leave the folder.
    for (const auto& c : { Case { 0, "A1_Lead.zdrprog" }, Case { 1, "A2_Pad v1.zdrprog" }, Case { 2, "A3_....zdrprog" },
                           Case { 8, "B2_Bass.zdrprog" } })
        EXPECT_EQ (ui::ProgramFileNaming::fileFor (home / "Folder", c.slot, library.getProgram (c.slot)), home / "Folder" / c.fileName);

    int questions = 0;
    auto answer = ReplaceAnswer::keepBoth;
    // Takes the place of the dialog that would ask the user. It captures by reference, so the test
    // can change the answer between saves and count the questions. Being asked about a file that
    // does not exist counts as a failure.
    tree->setReplaceQuestion ([&] (const juce::File& f) {
        ++questions;
        EXPECT_TRUE (f.existsAsFile());
        return answer;
    });

    // Dropped on a file row, the programs go into that file's folder.
    writeProgram (home / "Folder" / "other.zdrprog", "Other");
    tree->refresh();
    waitUntilRead();
    auto& fileRow = item ("Folder/other.zdrprog");
    testing_support::pumpMessages(); // the tree lays its rows out on the message loop
    // The position is relative to the tree view, the same coordinates that findDropTarget and the
    // drop details use.
    const auto onFileRow = fileRow.getItemPosition (true).getCentre();
    ASSERT_EQ (tree->findDropTarget (onFileRow.y), &item ("Folder"));
    // Same layout as a program list drag but another type name. It is dropped even after the tree
    // has shown no interest, so itemDropped must ignore it too; the list of names below would
    // reveal any file it wrote.
    const juce::var presetDrag = juce::Array<juce::var> { "PresetDataDragItem", juce::Array<juce::var> { 0 } };
    EXPECT_FALSE (tree->isInterestedInDragSource ({ presetDrag, nullptr, onFileRow }));
    tree->itemDropped ({ presetDrag, nullptr, onFileRow });
    const juce::var listDrag = juce::Array<juce::var> { "ProgramListDragItem", juce::Array<juce::var> { 0, 2, 8 } };
    ASSERT_TRUE (tree->isInterestedInDragSource ({ listDrag, nullptr, onFileRow }));
    tree->itemDropped ({ listDrag, nullptr, onFileRow });
    EXPECT_EQ (questions, 0);
    waitUntilRead();
    // Slot 1 was not part of the drag, so there is no A2 file.
    EXPECT_EQ (namesBelow (item ("Folder")), juce::StringArray ({ "A1_Lead.zdrprog", "A3_....zdrprog", "B2_Bass.zdrprog", "other.zdrprog" }));

    x47263_data::ProgramData read;
    ASSERT_EQ (x47263_file::ProgramFileReader (&read).read (home / "Folder" / "A3_....zdrprog"), 0);
    EXPECT_EQ (read.getName(), "../../evil/x") << "the program keeps its name; only the file name is cleaned";
    // Seen from home/Folder, "../../evil" would be a folder beside home, so that is where a name
    // used as a path would have written.
    EXPECT_FALSE (home.folder.getParentDirectory().getChildFile ("evil").exists());

    // A clash: Keep Both takes the next free name, twice over.
    testing_support::placeProgram (0, named ("Lead"));
    // The first call finds A1_Lead taken and writes "A1_Lead 2". The second finds both taken and
    // writes "A1_Lead 3", yet asks only once, hence two questions in total.
    tree->saveProgramsInto (home / "Folder", { 0 });
    tree->saveProgramsInto (home / "Folder", { 0 });
    EXPECT_EQ (questions, 2);
    EXPECT_TRUE ((home / "Folder" / "A1_Lead 2.zdrprog").existsAsFile());
    EXPECT_TRUE ((home / "Folder" / "A1_Lead 3.zdrprog").existsAsFile());

    // Replace writes over it; Cancel leaves it alone and stops the drop.
    testing_support::placeProgram (0, named ("Lead"));
    // The new name gives slot 8 a file name that is still free, so only the cancelled drop can
    // explain why that file is missing at the end.
    testing_support::placeProgram (8, named ("Changed"));
    answer = ReplaceAnswer::replace;
    const auto before = bytesOf (home / "Folder" / "A1_Lead.zdrprog");
    // Flips one bit of the program, so that a real overwrite changes the bytes of the file. The
    // file name has to stay A1_Lead, or there would be no clash to answer.
    testing_support::arrangeLibrary ([] (x47263_data::LibraryData& l) { l.getProgram (0).getBinary()[40] ^= 1; });
    EXPECT_EQ (tree->saveProgramsInto (home / "Folder", { 0 }).size(), 1u);
    EXPECT_NE (bytesOf (home / "Folder" / "A1_Lead.zdrprog"), before);

    answer = ReplaceAnswer::cancel;
    const auto kept = bytesOf (home / "Folder" / "A1_Lead.zdrprog");
    // The result holds the files that were saved. Slot 0 clashes and is cancelled before slot 8
    // gets its turn, so it is empty.
    EXPECT_TRUE (tree->saveProgramsInto (home / "Folder", { 0, 8 }).empty());
    EXPECT_EQ (bytesOf (home / "Folder" / "A1_Lead.zdrprog"), kept);
    EXPECT_FALSE ((home / "Folder" / "B2_Changed.zdrprog").exists()) << "Cancel ends the drop";
}

TEST_F (FileBrowserTest, AFailedSaveIsReportedAndEndsTheDrop)
{
    testing_support::placeProgram (0, named ("One"));
    testing_support::placeProgram (1, named ("Two"));
    showTree();

    int dialogs = 0;
    // Closes the error dialog, as no user is there to do so, and counts how often it appears. Two
    // slots are dropped, so a loop that went on after the first failure would count two.
    WhenDialogShows error ([&] (juce::DialogWindow& w) {
        ++dialogs;
        EXPECT_EQ (w.getName(), localised ("CommonErrorDialogTitle"));
        w.exitModalState (0);
    });

    // Saving does not create a missing target folder; it fails there, unlike the writeProgram
    // helper above.
    EXPECT_TRUE (tree->saveProgramsInto (home / "no such folder", { 0, 1 }).empty());
    EXPECT_TRUE (error.hasRun());
    EXPECT_EQ (dialogs, 1) << "one report, then the drop stops";
}

TEST_F (FileBrowserTest, ReturnOnAProgramFileLoadsItIntoTheFirstSelectedSlotAsOneStep)
{
    writeProgram (home / "lead.zdrprog", "Loaded Lead");
    writeLibrary (home / "bank.zdrlib", { "Opened" });
    showTree();
    auto undo = testing_support::history();
    auto& library = testing_support::library();

    item ("lead.zdrprog").setSelected (true, true);
    // The key counts as handled even when there is no slot to load into.
    EXPECT_TRUE (tree->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    testing_support::pumpMessages();
    EXPECT_FALSE (undo->canUndo()) << "no slot selected: nothing loads";

    // First means first in the given order, not the lowest slot: the program must go to 9 and
    // leave 2 alone.
    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 9, 2 });
    EXPECT_TRUE (tree->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    testing_support::pumpMessages();
    EXPECT_EQ (library.getProgram (9).getName(), "Loaded Lead");
    EXPECT_NE (library.getProgram (2).getName(), "Loaded Lead");
    undo->undo();
    EXPECT_NE (library.getProgram (9).getName(), "Loaded Lead");
    EXPECT_FALSE (undo->canUndo()) << "one step";

    // Return on a library file opens it as the document, whatever slots are selected, so the
    // document's path changes as well as its programs.
    item ("bank.zdrlib").setSelected (true, true);
    EXPECT_TRUE (tree->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (library.getProgram (0).getName(), "Opened");
    EXPECT_EQ (testing_support::document().getFilePath(), (home / "bank.zdrlib").getFullPathName());
}

TEST_F (FileBrowserTest, TheLeftPaneShowsTheHomeFolder)
{
    const auto homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Written before the pane is made, so that its first scan finds the file. The pane brings its
    // own tree and list, so showTree is not used in this test. The file lies outside the temporary
    // folder and is therefore deleted by hand at the end.
    writeLibrary (homeFolder / "in-home.zdrlib", { "One" });
    LeftPaneComponent pane;
    auto& browser = pane.getFileTree();
    EXPECT_EQ (browser.getName(), "Program File Browser");
    EXPECT_EQ (browser.getContentsList().getDirectory(), homeFolder);
    ASSERT_TRUE (eventually ([&] { return ! browser.isStillLoading(); }));
    EXPECT_TRUE (namesBelow (*browser.getRootItem()).contains ("in-home.zdrlib")) << namesBelow (*browser.getRootItem()).joinIntoString (", ") << " in " << homeFolder.getFullPathName();
    EXPECT_FALSE (namesBelow (*browser.getRootItem()).contains (".config")) << "hidden folders stay hidden";
    (homeFolder / "in-home.zdrlib").deleteFile();
}

TEST_F (FileBrowserTest, EveryRowDraggedOntoTheProgramListDoesWhatItsKindSays)
{
    writeLibrary (home / "bank.zdrlib", { "Bank 1", "Bank 2", "Bank 3" });
    writeProgram (home / "lead.zdrprog", "File Lead");
    (home / "set.zdrpreset").replaceWithText ("a preset file");
    (home / "Folder").createDirectory();
    showTree();

    auto& library = testing_support::library();
    auto undo = testing_support::history();

    // Every slot gets a name of its own, so a program that lands in the wrong slot, or a neighbour
    // that was overwritten, shows up by name.
    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        testing_support::placeProgram (slot, named ("Slot " + juce::String (slot)));

    RightPaneComponent pane;
    pane.setBounds (0, 0, 900, 555);
    auto& table = pane.getProgramList().getTable();
    // Makes the table take in its row count before positions within it are used.
    table.updateContent();
    // The middle of a row lies at the header height, plus the rows above it, plus half a row,
    // which keeps the point clear of the borders between rows.
    const auto overRow = [&] (int row) { return juce::Point<int> (40, table.getHeaderHeight() + row * table.getRowHeight() + table.getRowHeight() / 2); };

    // Follows the order of a real drag: ask for interest, enter, drop. A refusal returns false
    // before the table is touched, so callers can check both outcomes with the same helper.
    const auto dropOnto = [&] (const juce::var& description, int row) {
        const juce::DragAndDropTarget::SourceDetails details (description, tree.get(), overRow (row));

        if (! table.isInterestedInDragSource (details))
            return false;

        table.itemDragEnter (details);
        table.itemDropped (details);
        testing_support::pumpMessages();
        return true;
    };

    // One program of the library file replaces the slot it lands on, as one step.
    auto& bank = item ("bank.zdrlib");
    bank.setOpen (true);
    ASSERT_TRUE (dropOnto (bank.getSubItem (1)->getDragSourceDescription(), 2));
    EXPECT_EQ (library.getProgram (2).getName(), "Bank 2");
    EXPECT_EQ (library.getProgram (3).getName(), "Slot 3");
    undo->undo();
    EXPECT_EQ (library.getProgram (2).getName(), "Slot 2");
    // This also relies on placeProgram leaving no undo steps; otherwise the slots filled above
    // would still be there to undo.
    EXPECT_FALSE (undo->canUndo());

    // A program file goes into the slot it lands on.
    ASSERT_TRUE (dropOnto (item ("lead.zdrprog").getDragSourceDescription(), 5));
    EXPECT_EQ (library.getProgram (5).getName(), "File Lead");

    // Preset files and folders name no program for a slot: the list shows no interest.
    EXPECT_FALSE (dropOnto (item ("set.zdrpreset").getDragSourceDescription(), 6));
    EXPECT_FALSE (dropOnto (item ("Folder").getDragSourceDescription(), 6));
    EXPECT_EQ (library.getProgram (6).getName(), "Slot 6");

    // The library file replaces the whole library, once the user agreed to drop the loaded program.
    {
        // The lead.zdrprog program was loaded into slot 5 and not undone, so the document has
        // unsaved changes and replacing it must ask first. "no" goes on without saving them.
        WhenDialogShows discard ([] (juce::DialogWindow& w) {
            EXPECT_EQ (w.getName(), localised ("FileDiscardCheckTitle"));
            testing_support::findChild<juce::TextButton> (w, "no")->triggerClick();
        });
        ASSERT_TRUE (dropOnto (bank.getDragSourceDescription(), 0));
        EXPECT_TRUE (discard.hasRun()) << "the program loaded into B6 was not saved";
    }
    EXPECT_EQ (library.getProgram (0).getName(), "Bank 1");
    EXPECT_EQ (library.getProgram (2).getName(), "Bank 3");
    // Dropping the whole library opens it as the document, path included, whereas dropping one of
    // its programs only changed a slot.
    EXPECT_EQ (testing_support::document().getFilePath(), bank.getFile().getFullPathName());
}

TEST_F (FileBrowserTest, RowsShowSizeAndDateColumnsOnlyWhereTheWidthAllows)
{
    writeProgram (home / "lead.zdrprog", "Lead");
    showTree (600, 300);
    x47263_ui::FileBrowserLookAndFeel lookAndFeel;
    // The look and feel is local while the tree belongs to the fixture and lives longer, so it has
    // to be taken off again before the test ends.
    tree->setLookAndFeel (&lookAndFeel);
    tree->setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::white);

    // Paints one row into a transparent image and counts the pixels from a given x onwards that
    // were drawn on at all. Colour and exact text do not matter, so the check does not depend on
    // how the font renders.
    const auto inkRightOf = [&] (int width, int from) {
        juce::Image image (juce::Image::ARGB, width, 22, true);
        {
            // The inner scope ends the Graphics object before the pixels are read, so that all
            // drawing has reached the image.
            juce::Graphics g (image);
            item ("lead.zdrprog").paintItem (g, width, 22);
        }

        int ink = 0;
        for (int x = from; x < width; ++x)
            for (int y = 0; y < 22; ++y)
                ink += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return ink;
    };

    // The name ends well before the middle; only the wide row draws the size and date there.
    EXPECT_GT (inkRightOf (600, 300), 0);
    // One pixel below the limit is the widest row that must still leave the columns out.
    EXPECT_EQ (inkRightOf (x47263_ui::FileBrowserLookAndFeel::widthForColumns - 1, 150), 0);
    // Neither file exists on disk, so the colour has to come from the name alone. A kind the
    // browser does not know gets a transparent colour.
    EXPECT_NE (x47263_ui::FileBrowserLookAndFeel::kindColour (home / "a.ZDRLIB"), x47263_ui::FileBrowserLookAndFeel::kindColour (home / "b.zdrprog"));
    EXPECT_TRUE (x47263_ui::FileBrowserLookAndFeel::kindColour (home / "notes.txt").isTransparent());
    tree->setLookAndFeel (nullptr);
}

TEST_F (FileBrowserTest, ADropGoesToTheFolderUnderThePointerWhetherOpenOrNot)
{
    writeProgram (home / "Open" / "inside.zdrprog", "Inside");
    writeLibrary (home / "Open" / "bank.zdrlib", { "One" });
    (home / "Closed").createDirectory();
    testing_support::placeProgram (3, named ("Dropped"));
    showTree();
    item ("Open/bank.zdrlib").setOpen (true);
    testing_support::pumpMessages(); // the tree lays its rows out on the message loop

    // Rows are 22 pixels high, so 11 below the top is the middle.
    const auto centreOf = [&] (juce::TreeViewItem& row) { return row.getItemPosition (true).getY() + 11; };
    auto& open = item ("Open");
    auto& closed = item ("Closed");
    auto& bank = item ("Open/bank.zdrlib");

    EXPECT_EQ (tree->findDropTarget (centreOf (open)), &open) << "an open folder takes the drop itself";
    EXPECT_EQ (tree->findDropTarget (centreOf (item ("Open/inside.zdrprog"))), &open);
    ASSERT_EQ (bank.getNumSubItems(), 1);
    EXPECT_EQ (tree->findDropTarget (centreOf (*bank.getSubItem (0))), &open) << "a program row's library file's folder";
    EXPECT_EQ (tree->findDropTarget (centreOf (closed)), &closed);
    // The tree is 400 pixels high, so this is y = 398, far below the five rows shown under the
    // root.
    EXPECT_EQ (tree->findDropTarget (tree->getHeight() - 2), tree->getRootItem()) << "below the rows: the home folder";

    const juce::var slots = juce::Array<juce::var> { "ProgramListDragItem", juce::Array<juce::var> { 3 } };
    // Interest is decided by the description alone, so the position can stay empty. Slots from the
    // program list are accepted; the tree's own file rows are not, so files cannot be moved about
    // within it.
    EXPECT_TRUE (tree->isInterestedInDragSource ({ slots, nullptr, {} }));
    EXPECT_FALSE (tree->isInterestedInDragSource ({ item ("Open/inside.zdrprog").getDragSourceDescription(), nullptr, {} }));

    tree->itemDragEnter ({ slots, nullptr, { 40, centreOf (*bank.getSubItem (0)) } });
    tree->itemDropped ({ slots, nullptr, { 40, centreOf (*bank.getSubItem (0)) } });
    EXPECT_TRUE ((home / "Open" / "A4_Dropped.zdrprog").existsAsFile());

    // The same slot is saved under the same file name, but in another folder, so there is no clash
    // and no question to answer.
    tree->itemDropped ({ slots, nullptr, { 40, centreOf (closed) } });
    EXPECT_TRUE ((home / "Closed" / "A4_Dropped.zdrprog").existsAsFile());
}
