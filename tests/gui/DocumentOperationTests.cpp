#include "application/ApplicationStartupProcess.h"
#include "foundation/CTRVResource.h"
#include "application/CommandLineProcessor.h"
#include "application/DocumentOperations.h"
#include "application/ZundraLibrarianApplication.h"
#include "foundation/ModalDialogState.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/DataCenter.h"
#include "data/EditActions.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "file/PresetFileManager.h"
#include "file/ProgramFiles.h"
#include "file/DumpFiles.h"
#include "file/ProgramImport.h"
#include "file/ProgramListText.h"
#include "file/SysExFile.h"
#include "menu/ApplicationMenuCommands.h"
#include "menu/CommandIDs.h"
#include "support/LibraryFixture.h"
#include "support/GuiTestSupport.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"
#include "support/VirtualMidiSupport.h"
#include "ui/dialogs/ImportReportComponent.h"
#include "ui/dragdrop/FileDropRules.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>
#include <numeric>

namespace ops = x47263_application;
using testing_support::findChild;
using x47263_data::LibraryData;
using x47263_data::ProgramData;

namespace
{
//==============================================================================
struct SeenDialog
{
    juce::String title, message;
};

/** Answers the modal dialogs that open one after the other, each with the next answer in the
    list ("yes", "no", "cancel", "escape"; "ok" is the single button of a message). Dialogs
    beyond the list are recorded and closed, so a test never hangs on one. */
class DialogAnswers : private juce::Timer
{
public:
    // Looks for a dialog every 20 ms. The operation under test blocks in a modal loop, but that
    // loop still delivers timer callbacks, so the answers arrive while the call is waiting. A
    // non-empty prefix also saves a picture of each dialog.
    explicit DialogAnswers (std::vector<juce::String> answersInOrder = {}, juce::String snapshotPrefix = {})
        : answers (std::move (answersInOrder)), snapshots (std::move (snapshotPrefix))
    {
        startTimer (20);
    }
    // Ends the polling while the members that timerCallback uses still exist.
    ~DialogAnswers() override { stopTimer(); }

    const std::vector<SeenDialog>& seen() const noexcept { return dialogs; }

    juce::StringArray titles() const
    {
        juce::StringArray result;
        for (const auto& d : dialogs)
            result.add (d.title);
        return result;
    }

private:
    // Handles at most one new dialog per tick: it records the title and text first, as the window
    // may be gone afterwards, then takes the next answer and acts on it. A second dialog of the
    // same operation is picked up by a later tick.
    void timerCallback() override
    {
        auto* window = testing_support::findDialogWindow();

        // triggerClick only posts the click, so an answered window can still be open at the next
        // tick. Without this test it would be recorded twice and use up the answer meant for the
        // following dialog.
        if (window == nullptr || window == lastAnswered.getComponent())
            return;

        // A SafePointer turns null when the window is deleted, so a later dialog that happens to
        // get the same address still counts as new.
        lastAnswered = window;
        // A dialog without a "message" editor is recorded with an empty text, so it still counts
        // in seen().
        auto* message = findChild<juce::TextEditor> (*window, "message");
        dialogs.push_back ({ window->getName(), message != nullptr ? message->getText() : juce::String() });

        // The size is read after the push, so pictures are numbered from 1: the first dialog with
        // prefix "document-dialog" becomes "document-dialog-1".
        if (snapshots.isNotEmpty())
            testing_support::saveSnapshot (*window, snapshots + "-" + juce::String (dialogs.size()));

        // Past the end of the list the answer becomes a name that is not one of the listed
        // answers. If no button bears it, the last branch closes the window with 0, and the extra
        // entry in seen() makes the test's count fail.
        const auto answer = next < answers.size() ? answers[next++] : juce::String ("unexpected");

        // Escape is sent as a key press instead of a button click, so the window's own key
        // handling is covered. Going through Component reaches the public virtual function.
        if (answer == "escape")
            static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else if (auto* button = findChild<juce::TextButton> (*window, answer == "ok" ? juce::String ("yes") : answer))
            button->triggerClick();
        else
            window->exitModalState (0);
    }

    std::vector<juce::String> answers;
    juce::String snapshots;
    // Index of the next unused answer; it only grows, so each answer serves one dialog.
    size_t next = 0;
    std::vector<SeenDialog> dialogs;
    juce::Component::SafePointer<juce::DialogWindow> lastAnswered;
};

/** Stands in for the desktop's file chooser. */
struct FakeFilePicker
{
    FakeFilePicker()
    {
        // The function keeps a pointer to this object, so the object must stay where it is until
        // the destructor has taken the function out again.
        ops::setFilePicker ([this] (const ops::FileChooserRequest& request) {
            requests.push_back (request);
            // The state has to be sampled here, during the call: once the operation returns, the
            // chooser no longer counts as open. With several requests only the last sample is
            // kept.
            modalWhileAsked = ui::ModalDialogState::getInstance()->isModalDialogOpen();
            return answer;
        });
    }

    // Removes the function before its captured pointer dangles; otherwise the next file question
    // would write into a destroyed object.
    ~FakeFilePicker() { ops::setFilePicker (nullptr); }

    juce::File answer; ///< juce::File() answers "cancelled"
    std::vector<ops::FileChooserRequest> requests;
    bool modalWhileAsked = false;
};

// Collects notifications from two sources. It does not register itself: the test adds it to the
// source it wants to watch and must remove it before it goes out of scope.
struct Counter : data::PresetDataChangeBroadcasterObserver, application::LastSavedFileStatusListener
{
    void presetDataChanged() override { ++presetNotifications; }
    void lastSavedFileChanged (const juce::String& path) override { lastSavedPaths.add (path); }

    int presetNotifications = 0;
    juce::StringArray lastSavedPaths;
};

//==============================================================================
ProgramData makeProgram (const juce::String& name, const juce::String& author = {})
{
    // The name is stored as its UTF-8 bytes without a terminating zero. The comment is derived
    // from the name, so two programs with different names differ in their information as well, and
    // a mixed-up slot shows in a comparison.
    ProgramData program;
    program.setNameBytes (juce::MemoryBlock (name.toRawUTF8(), name.getNumBytesAsUTF8()));
    program.getInformation().Programmer = author;
    program.getInformation().Comment = "comment of " + name;
    return program;
}

LibraryData makeLibrary (const juce::String& prefix)
{
    // The same prefix gives an equal library each time, so a test can rebuild the expected content
    // instead of keeping a copy. Prefix "Kept" names slot 2 "Kept2", which makes each slot
    // distinct from the others.
    LibraryData library;
    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        library.getProgram (slot) = makeProgram (prefix + juce::String (slot), "author " + prefix);
    return library;
}

// Gives a reference to the live library. Writing const auto before = library() takes a copy, which
// the before-and-after comparisons rely on; a reference would follow the change and compare equal
// to itself.
const LibraryData& library() { return testing_support::library(); }
testing_support::HistoryProbe undoManager() { return testing_support::history(); }
application::DataEditStatus& editStatus() { return LibraryDocumentTestAccess::editStatus (testing_support::document()); }
application::LastSavedFileStatus& lastSaved() { return LibraryDocumentTestAccess::savedFile (testing_support::document()); }
ui::SelectedProgramStatus& selection() { return *ui::SelectedProgramStatus::getInstance(); }

void writeLibraryFile (const LibraryData& content, const juce::File& file)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and fails again at its next check of the file.
    ASSERT_EQ (x47263_file::LibraryFileWriter (&content).write (file), 0);
}

LibraryData readLibraryFile (const juce::File& file)
{
    LibraryData content;
    // EXPECT is needed because ASSERT only works in functions returning void. After a failed read
    // the caller gets whatever the reader left in the content, and its comparison then fails too.
    EXPECT_EQ (x47263_file::LibraryFileReader (&content).read (file), 0) << file.getFullPathName();
    return content;
}

void writeZip (const juce::File& file, const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    // The builder takes ownership of the streams handed to addEntry, and each stream keeps its own
    // copy of the text, so nothing refers to the caller's strings when the archive is written. The
    // fixed entry time keeps the bytes independent of when the test runs.
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 6, name, juce::Time (2024, 0, 1, 12, 0));

    // FileOutputStream continues at the end of an existing file, so an old archive has to go first
    // or the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
}

void writePresetFile (const juce::File& file, const juce::String& dataId, const juce::String& name)
{
    // One name serves both the preset and its first program, while the other programs stay at
    // their defaults. The tests recognise a loaded preset by this name, not by its file name.
    x47263_data::PresetData preset;
    preset.getInformation().DataID = dataId;
    preset.getInformation().Name = name;
    preset.getInformation().NumOfProg = 14;
    preset.getProgram (0) = makeProgram (name);
    ASSERT_EQ (x47263_file::PresetFileWriter (&preset).write (file), 0);
}

// Expected messages are derived from the error code, so the tests hold whatever the wording or
// language of the texts.
juce::String readErrorText (int code) { return localised (file::getReadErrorKey (code)); }
juce::String writeErrorText (int code) { return localised (file::getWriteErrorKey (code)); }

//==============================================================================
struct DocumentOperationTest : ::testing::Test
{
    // Brings the shared state to a known start: a new library, slot 0 selected and no presets.
    // Pumping comes last, so notifications caused by this reset are delivered before a test
    // attaches its own listener and begins counting.
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        testing_support::document().newLibrary();
        selection().setSelectedPrograms ({ 0 });
        x47263_data::DataCenter::getInstance()->getPresetLibrary().clear();
        testing_support::pumpMessages();
    }

    // Checks that no operation left the modal state open, which would stop dialogs in later tests.
    // The pump delivers what is still queued now, so it does not arrive in the middle of the next
    // test.
    void TearDown() override
    {
        EXPECT_FALSE (ui::ModalDialogState::getInstance()->isModalDialogOpen()) << "every dialog was closed again";
        testing_support::pumpMessages();
    }

    /** An edit through the undo manager, as the program list makes it. */
    static void renameSlot (int slot, const juce::String& name)
    {
        // Adds one step to the undo history and sets the modified flag, which makes it the tests'
        // standard way to create an unsaved edit.
        testing_support::document().renameProgram (slot, name);
    }

    testing_support::TemporaryFolder folder;
    // Present in each test of this fixture, so a file question gets an answer at once. Left alone
    // it answers "cancelled".
    FakeFilePicker picker;
};
} // namespace

//==============================================================================
TEST_F (DocumentOperationTest, BrokenLibraryFileReportsItsCodeAndChangesNothing)
{
    // Both manifests are well-formed XML. The first fails because it names another product; the
    // second names the right product but lists two entries that the archive does not contain, so
    // reading gets one stage further before it fails.
    const auto otherDevice = "<VexaMSLibrarian_Data><Product>another synth</Product><Contents/></VexaMSLibrarian_Data>";
    const auto missingEntries = "<VexaMSLibrarian_Data><Product>zundra qx</Product><Contents>"
                                "<ProgramData><Information>Prog_000.prog_info</Information>"
                                "<ProgramBinary>Prog_000.prog_bin</ProgramBinary></ProgramData></Contents></VexaMSLibrarian_Data>";
    // make writes the broken file to the path it is given. For "missing" it writes nothing, so the
    // open meets a path without a file.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        int code;
    };

    // The rows follow the stages of reading: archive, manifest, product, program entries. A
    // missing file and a file that is no archive share one code, because both fail when the
    // archive is unpacked.
    const Case cases[] = {
        { "missing", [] (const juce::File&) {}, file::ReadErrorFailedToUncompressZipFile },
        { "not a zip", [] (const juce::File& f) { f.replaceWithText ("just some text, not an archive"); }, file::ReadErrorFailedToUncompressZipFile },
        { "no manifest", [] (const juce::File& f) { writeZip (f, { { "Prog_000.prog_bin", "x" } }); }, file::ReadErrorFailedToParseXmlDocument },
        { "other instrument", [&] (const juce::File& f) { writeZip (f, { { "FileInformation.xml", otherDevice } }); }, file::ReadErrorDifferentTargetDevice },
        { "entries missing", [&] (const juce::File& f) { writeZip (f, { { "FileInformation.xml", missingEntries } }); }, file::ReadErrorProgramDataMissing },
    };

    // A library with unsaved edits, one undoable step and a remembered file.
    const auto before = makeLibrary ("Kept");
    testing_support::document().startOver (before);
    renameSlot (2, "Edited");
    const auto edited = library();
    const auto undoBefore = undoManager().getUndoDescriptions();
    // startOver leaves no undo steps behind, so the rename is the only one. The checks below
    // compare the whole list of descriptions, and a list of known size makes an added step
    // visible.
    ASSERT_EQ (undoBefore.size(), 1);
    lastSaved().setLastSavedFile ("/music/Previous.zdrlib");
    ASSERT_TRUE (editStatus().isModified());

    // Compares each part of the document state that an open could touch. The redo check matters as
    // well: an open that was carried out and then rolled back by undo would leave a redo step
    // behind.
    const auto expectNothingChanged = [&] (const char* name) {
        EXPECT_TRUE (library() == edited) << name;
        EXPECT_EQ (undoManager().getUndoDescriptions(), undoBefore) << name;
        EXPECT_FALSE (undoManager().canRedo()) << name;
        EXPECT_TRUE (editStatus().isModified()) << name;
        EXPECT_EQ (lastSaved().getLastSavedFile(), "/music/Previous.zdrlib") << name;
    };

    for (const auto& c : cases)
    {
        const auto file = folder / (juce::String (c.name).replaceCharacter (' ', '_') + ".zdrlib");
        c.make (file);

        EXPECT_EQ (ops::openLibraryFile (file), c.code) << c.name;
        expectNothingChanged (c.name);

        // Through the checked path: drop the changes, then the error message of that code.
        DialogAnswers answers ({ "no", "ok" }, &c == cases ? "document-dialog" : "");
        ops::openLibraryFileChecked (file);
        // Two dialogs in this order: the question about unsaved changes, then the error. Although
        // the first was answered with "no", the edits must survive, because the file turned out to
        // be unreadable; expectNothingChanged verifies that below.
        ASSERT_EQ (answers.seen().size(), 2u) << c.name;
        EXPECT_EQ (answers.seen()[0].title, localised ("FileDiscardCheckTitle"));
        EXPECT_EQ (answers.seen()[0].message, localised ("FileDiscardCheckMessage"));
        EXPECT_EQ (answers.seen()[1].title, localised ("CommonErrorDialogTitle"));
        EXPECT_EQ (answers.seen()[1].message, readErrorText (c.code)) << c.name;
        EXPECT_TRUE (readErrorText (c.code).isNotEmpty());
        expectNothingChanged (c.name);
    }
}

TEST_F (DocumentOperationTest, HostileLibraryFilesGiveTheirCodeAndChangeNothing)
{
    const auto before = makeLibrary ("Kept");
    testing_support::document().startOver (before);
    renameSlot (2, "Edited");
    const auto edited = library();
    const auto undoBefore = undoManager().getUndoDescriptions();
    lastSaved().setLastSavedFile ("/music/Previous.zdrlib");

    for (const auto& hostile : testing_support::hostileFiles())
    {
        if (hostile.code == file::ReadErrorNoError)
            continue; // files that read are opened like any other

        SCOPED_TRACE (hostile.name);
        const auto file = folder / "Hostile.zdrlib";
        // Each round overwrites the same file, so the folder should hold exactly one entry at the
        // end of a round. The count below would reveal unpacked content or temporary files that
        // the read left behind.
        ASSERT_TRUE (file.replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize()));

        // This is the path without questions, which reports only through its return value, so no
        // DialogAnswers is needed.
        EXPECT_EQ (ops::openLibraryFile (file), hostile.code);
        EXPECT_TRUE (library() == edited);
        EXPECT_EQ (undoManager().getUndoDescriptions(), undoBefore);
        EXPECT_TRUE (editStatus().isModified());
        EXPECT_EQ (lastSaved().getLastSavedFile(), "/music/Previous.zdrlib");

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_TRUE (after == hostile.bytes) << "the file is only read";
        EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    }
}

TEST_F (DocumentOperationTest, TheRememberedFileIsTheExactPath)
{
    // Two files whose names differ only in case are two files: each save goes where the
    // title says.
    const auto upper = folder / "Bank.zdrlib";
    // Needs a file system that tells upper and lower case apart; on one that does not, both names
    // are the same file and the second write replaces the first.
    const auto lower = folder / "bank.zdrlib";
    writeLibraryFile (makeLibrary ("Upper"), upper);
    writeLibraryFile (makeLibrary ("Lower"), lower);

    Counter counter;
    lastSaved().addListener (&counter);

    ASSERT_EQ (ops::openLibraryFile (upper), 0);
    EXPECT_EQ (lastSaved().getLastSavedFile(), upper.getFullPathName());
    ASSERT_EQ (ops::openLibraryFile (lower), 0);
    EXPECT_EQ (lastSaved().getLastSavedFile(), lower.getFullPathName());
    testing_support::pumpMessages();
    // Only the last notification matters here. The test leaves open how many arrive for two opens,
    // but the final one has to name the lower-case file.
    EXPECT_EQ (counter.lastSavedPaths.size() > 0 ? counter.lastSavedPaths[counter.lastSavedPaths.size() - 1] : juce::String(),
               lower.getFullPathName())
        << "the window title follows";

    renameSlot (0, "Changed");
    EXPECT_TRUE (ops::saveLibrary());
    // The library in memory now differs from both files in slot 0, so equality with the lower-case
    // file shows that the save reached it. The upper-case file is compared with freshly made
    // content.
    EXPECT_TRUE (readLibraryFile (lower) == library());
    EXPECT_TRUE (readLibraryFile (upper) == makeLibrary ("Upper")) << "the other file is untouched";
    EXPECT_TRUE (picker.requests.empty());

    // The counter is a local object, so it must be taken off the list before the test returns.
    lastSaved().removeListener (&counter);
}

TEST_F (DocumentOperationTest, OpeningIsOneUndoableStepAndResetsTheEditStatus)
{
    const auto previous = makeLibrary ("Old");
    testing_support::document().startOver (previous);
    const auto file = folder / "Bank.zdrlib";
    const auto opened = makeLibrary ("Bank");
    writeLibraryFile (opened, file);

    Counter counter;
    lastSaved().addListener (&counter);

    ASSERT_EQ (ops::openLibraryFile (file), 0);
    EXPECT_TRUE (library() == opened);
    EXPECT_FALSE (editStatus().isModified());
    EXPECT_EQ (lastSaved().getLastSavedFile(), file.getFullPathName());
    // The open is stored in the history as one named step, which is what the undo further down
    // takes back.
    EXPECT_EQ (undoManager().getUndoDescription(), "Receive Library");
    testing_support::pumpMessages();
    // The comparison covers the full list: one open gives exactly one notification, with the full
    // path.
    EXPECT_EQ (counter.lastSavedPaths, juce::StringArray (file.getFullPathName()));

    // The flag follows the edits after the open.
    const struct
    {
        const char* step;
        std::function<void()> run;
        bool modified;
    } steps[] = {
        { "rename", [] { renameSlot (0, "Renamed"); }, true },
        { "undo rename", [] { undoManager().undo(); }, false },
        { "redo rename", [] { undoManager().redo(); }, true },
        { "undo rename again", [] { undoManager().undo(); }, false },
    };

    // The steps build on each other, so their order matters: rename gives true, undo false, redo
    // true, undo false. The flag therefore returns to unmodified when the history is back at the
    // opened state, and the last undo leaves the open itself as the next step to undo.
    for (const auto& s : steps)
    {
        s.run();
        EXPECT_EQ (editStatus().isModified(), s.modified) << s.step;
    }

    // Undoing the open brings the old library back; the remembered file stays.
    ASSERT_TRUE (undoManager().undo());
    EXPECT_TRUE (library() == previous);
    EXPECT_EQ (lastSaved().getLastSavedFile(), file.getFullPathName());
    // The history was empty after startOver, so with the open undone nothing is left.
    EXPECT_FALSE (undoManager().canUndo());

    lastSaved().removeListener (&counter);
}

TEST_F (DocumentOperationTest, ASnapshotOpensAsAnUntitledModifiedCopySoSavingNeverWritesIt)
{
    const auto snapshot = folder / "2026-12-16 10-42-07 received.zdrlib";
    const auto then = makeLibrary ("Then");
    writeLibraryFile (then, snapshot);
    juce::MemoryBlock before;
    ASSERT_TRUE (snapshot.loadFileAsData (before));
    // A path is remembered beforehand so that the check for an empty one below proves it was
    // cleared, not just never set.
    lastSaved().setLastSavedFile ((folder / "Working.zdrlib").getFullPathName());

    ASSERT_EQ (ops::openLibraryFileAsCopy (snapshot), 0);
    EXPECT_TRUE (library() == then);
    // Modified although nobody edited it: with no remembered file, the copy exists only in memory,
    // and leaving it has to raise the question about unsaved changes.
    EXPECT_TRUE (editStatus().isModified());
    EXPECT_EQ (lastSaved().getLastSavedFile(), "");

    // Save asks for a name, as for any untitled library; the snapshot stays as it was.
    picker.answer = folder / "Copy.zdrlib";
    renameSlot (0, "Edited");
    ASSERT_TRUE (ops::saveLibrary());
    // Exactly one request proves that saving took the route of an untitled library. Had the
    // snapshot been remembered, the save would have gone there without a question.
    EXPECT_EQ (picker.requests.size(), 1u);
    EXPECT_EQ (lastSaved().getLastSavedFile(), picker.answer.getFullPathName());

    juce::MemoryBlock after;
    ASSERT_TRUE (snapshot.loadFileAsData (after));
    EXPECT_EQ (after, before);
}

TEST_F (DocumentOperationTest, DiscardCheckAnswers)
{
    const auto rememberedFile = folder / "Remembered.zdrlib";
    const auto chosenFile = folder / "Chosen";
    const auto directory = folder / "directory.zdrlib";
    directory.createDirectory();

    // What the document remembers as its file before the check: no path, an ordinary file, or a
    // folder, which cannot be replaced by a file and so makes the save fail.
    enum Remembered
    {
        nothing,
        aFile,
        aDirectory
    };

    // One row describes the starting state, the user's answers and the outcome. expected is the
    // return value: 0 means the caller may go on and replace the library, 1 means it must stop.
    struct Case
    {
        const char* name;
        bool modified;
        Remembered remembered;
        std::vector<juce::String> answers;
        juce::File pickerAnswer;
        int expected;
        std::vector<juce::String> titleKeys;
        size_t pickerCalls;
        juce::File savedTo; ///< where the library is expected to be written
    };

    // A cancelled chooser and a failed save both give 1, like "cancel" itself: as long as the
    // changes are neither saved nor given up, the caller must not continue. The failing save needs
    // two answers, one for the question and one for the error message.
    const Case cases[] = {
        { "no unsaved changes", false, nothing, {}, {}, 0, {}, 0, {} },
        { "no: drop the changes", true, aFile, { "no" }, {}, 0, { "FileDiscardCheckTitle" }, 0, {} },
        { "cancel", true, aFile, { "cancel" }, {}, 1, { "FileDiscardCheckTitle" }, 0, {} },
        { "escape", true, aFile, { "escape" }, {}, 1, { "FileDiscardCheckTitle" }, 0, {} },
        { "yes, untitled, chooser cancelled", true, nothing, { "yes" }, {}, 1, { "FileDiscardCheckTitle" }, 1, {} },
        { "yes, untitled, file chosen", true, nothing, { "yes" }, chosenFile, 0, { "FileDiscardCheckTitle" }, 1, folder / "Chosen.zdrlib" },
        { "yes, remembered file", true, aFile, { "yes" }, {}, 0, { "FileDiscardCheckTitle" }, 0, rememberedFile },
        { "yes, save fails", true, aDirectory, { "yes", "ok" }, {}, 1, { "FileDiscardCheckTitle", "CommonErrorDialogTitle" }, 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Earlier rows may have written either file, so both are put back to their starting state.
        // The remembered file gets content that differs from the library in memory, which makes a
        // write to it detectable.
        rememberedFile.deleteFile();
        (folder / "Chosen.zdrlib").deleteFile();
        writeLibraryFile (makeLibrary ("Disk"), rememberedFile);
        const auto rememberedBytes = rememberedFile.loadFileAsString();

        testing_support::document().startOver (makeLibrary ("Memory"));
        // Sets the flag directly, so a row can count as modified without any step in the undo
        // history.
        editStatus().setModified (c.modified);
        const auto rememberedPath = c.remembered == aFile ? rememberedFile.getFullPathName()
                                    : c.remembered == aDirectory ? directory.getFullPathName() : juce::String();
        lastSaved().setLastSavedFile (rememberedPath);
        picker.requests.clear();
        picker.answer = c.pickerAnswer;

        DialogAnswers answers (c.answers);
        EXPECT_EQ (ops::confirmDiscardChanges(), c.expected);

        std::vector<juce::String> titles;
        for (const auto& key : c.titleKeys)
            titles.push_back (localised (key));
        std::vector<juce::String> seenTitles;
        for (const auto& d : answers.seen())
            seenTitles.push_back (d.title);
        EXPECT_EQ (seenTitles, titles);

        // Fatal on purpose: the checks below read the first request, which does not exist if the
        // chooser was not asked.
        ASSERT_EQ (picker.requests.size(), c.pickerCalls);
        if (c.pickerCalls > 0)
        {
            EXPECT_EQ (picker.requests[0].mode, ops::FileChooserRequest::Mode::save);
            EXPECT_EQ (picker.requests[0].title, localised ("FileSaveLibraryTitle"));
            EXPECT_EQ (picker.requests[0].patterns, "*.zdrlib");
            EXPECT_TRUE (picker.modalWhileAsked) << "the chooser counts as a modal dialog";
        }

        if (c.remembered == aDirectory)
        {
            EXPECT_EQ (answers.seen().back().message, writeErrorText (file::WriteErrorDeleteFile));
        }

        // An empty file in the table means that nothing may be written. Otherwise the chosen file,
        // the remembered path and the cleared flag must agree with each other.
        if (c.savedTo != juce::File())
        {
            EXPECT_TRUE (readLibraryFile (c.savedTo) == library());
            EXPECT_EQ (lastSaved().getLastSavedFile(), c.savedTo.getFullPathName());
            EXPECT_FALSE (editStatus().isModified());
        }
        else
        {
            EXPECT_EQ (rememberedFile.loadFileAsString(), rememberedBytes) << "nothing was written";
            EXPECT_FALSE ((folder / "Chosen.zdrlib").exists());
            EXPECT_EQ (lastSaved().getLastSavedFile(), rememberedPath);
            // The flag stays as it was even for the answer "no", where the check returns 0:
            // dropping the changes only gives permission, and the library itself is not touched
            // here.
            EXPECT_EQ (editStatus().isModified(), c.modified);
        }
    }
}

TEST_F (DocumentOperationTest, DiscardCheckOverAnotherModalDialogStops)
{
    editStatus().setModified (true);
    auto* modal = ui::ModalDialogState::getInstance();
    // Makes the state look as if a dialog were open without showing one. The returned value has to
    // go back to endModalDialog at the end.
    const bool nested = modal->beginModalDialog();

    DialogAnswers answers;
    // With a dialog already open the question cannot be asked, and the result is 1, stop.
    // Returning 0 would let the caller throw unsaved changes away without the user's consent.
    EXPECT_EQ (ops::confirmDiscardChanges(), 1);
    EXPECT_FALSE (ops::saveLibraryAs());
    testing_support::pumpMessages (100);
    EXPECT_TRUE (answers.seen().empty());
    EXPECT_TRUE (picker.requests.empty());
    EXPECT_TRUE (modal->isModalDialogOpen()) << "the outer dialog still counts as open";

    modal->endModalDialog (nested);
}

TEST_F (DocumentOperationTest, SavingForcesTheLibraryExtension)
{
    // An ending that is already there is replaced, not kept: in "My.Bank" the part after the last
    // dot counts as the extension, so the file becomes "My.zdrlib". A program file's extension is
    // exchanged in the same way.
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = {
        { "Bank", "Bank.zdrlib" },
        { "Bank.zdrlib", "Bank.zdrlib" },
        { "My.Bank", "My.zdrlib" },
        { "Lead.zdrprog", "Lead.zdrlib" },
    };

    Counter counter;
    lastSaved().addListener (&counter);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        // An empty path makes the library untitled, so the save below has to go through the
        // chooser.
        lastSaved().setLastSavedFile ({});
        testing_support::document().startOver (makeLibrary (c.chosen));
        editStatus().setModified (true);
        picker.answer = folder / c.chosen;
        counter.lastSavedPaths.clear();

        // Untitled: saving asks for a file.
        EXPECT_TRUE (ops::saveLibrary());
        const auto written = folder / c.written;
        EXPECT_TRUE (readLibraryFile (written) == library());
        EXPECT_EQ (lastSaved().getLastSavedFile(), written.getFullPathName());
        EXPECT_FALSE (editStatus().isModified());
        testing_support::pumpMessages();
        EXPECT_EQ (counter.lastSavedPaths, juce::StringArray (written.getFullPathName())) << "the window title follows";
        // "Bank" and "Bank.zdrlib" lead to the same file. If it stayed, the first name would meet
        // an existing file and raise the question about replacing it, and nothing in this test
        // answers dialogs.
        written.deleteFile();
    }

    // With a remembered file, saving writes there without asking.
    const auto asked = picker.requests.size();
    // The remembered path is still that of the last row, "Lead.zdrlib", whose file was deleted in
    // the loop. The save therefore creates the file anew, and the unchanged number of requests
    // shows that it did not ask.
    renameSlot (0, "Again");
    EXPECT_TRUE (ops::saveLibrary());
    EXPECT_EQ (picker.requests.size(), asked);
    EXPECT_TRUE (readLibraryFile (folder / "Lead.zdrlib") == library());
    EXPECT_FALSE (editStatus().isModified());

    lastSaved().removeListener (&counter);
}

TEST_F (DocumentOperationTest, AddingTheExtensionNeverReplacesAFileUnasked)
{
    // The chooser warns about the name as typed; a different file the forced name points at is
    // only replaced after a second question.
    const struct
    {
        const char* name;
        const char* chosen;
        std::vector<juce::String> answers;
        bool saved;
        size_t questions;
    } cases[] = {
        { "typed without extension, replace refused", "Bank", { "cancel" }, false, 1 },
        { "typed without extension, replace agreed", "Bank", { "ok" }, true, 1 },
        { "typed without extension, escape", "Bank", { "escape" }, false, 1 },
        { "typed in full: the chooser already asked", "Bank.zdrlib", {}, true, 0 },
    };

    const auto existing = folder / "Bank.zdrlib";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rows that save replace this file, so each round writes it again. Its content differs
        // from the library in memory, so a refused replacement can be told from one that happened.
        writeLibraryFile (makeLibrary ("Disk"), existing);
        const auto oldText = existing.loadFileAsString();
        testing_support::document().startOver (makeLibrary ("Memory"));
        editStatus().setModified (true);
        lastSaved().setLastSavedFile ({});
        picker.answer = folder / c.chosen;

        // The row's answers go to the second question only; the chooser has already been answered
        // by the picker. For "ok" the button named "yes" is pressed.
        DialogAnswers answers (c.answers);
        EXPECT_EQ (ops::saveLibraryAs(), c.saved);
        // "Bank" leads to "Bank.zdrlib", a name the user did not type, so one question follows.
        // Typed in full, the forced name equals the chosen one and no question may appear.
        ASSERT_EQ (answers.seen().size(), c.questions);

        if (c.questions > 0)
        {
            EXPECT_EQ (answers.seen()[0].title, localised ("FileSaveLibraryTitle"));
            EXPECT_EQ (answers.seen()[0].message, localised ("FileReplaceCheckMessage").replace ("%s", "Bank.zdrlib"));
            EXPECT_TRUE (answers.seen()[0].message.contains ("Bank.zdrlib"));
        }

        if (c.saved)
        {
            EXPECT_TRUE (readLibraryFile (existing) == library());
            EXPECT_EQ (lastSaved().getLastSavedFile(), existing.getFullPathName());
            EXPECT_FALSE (editStatus().isModified());
        }
        else
        {
            EXPECT_EQ (existing.loadFileAsString(), oldText);
            EXPECT_TRUE (lastSaved().getLastSavedFile().isEmpty());
            EXPECT_TRUE (editStatus().isModified());
        }
    }
}

TEST_F (DocumentOperationTest, FailedSaveKeepsTheOldFileAndTheStatus)
{
    const auto existing = folder / "Existing.zdrlib";

    struct Case
    {
        const char* name;
        juce::File target;
        bool limitFileSize;
        int code;
    };

    // Three points of failure: the old target cannot be removed because it is a folder, the new
    // file cannot be opened because its parent is missing, and writing breaks off part-way because
    // of a size limit. Only the last row aims at the existing file.
    const Case cases[] = {
        { "target is a folder", folder / "AFolder.zdrlib", false, file::WriteErrorDeleteFile },
        { "folder does not exist", (folder / "missing").getChildFile ("New.zdrlib"), false, file::WriteErrorOpenFile },
        { "disk full while writing", existing, true, file::WriteErrorWriteData },
    };
    (folder / "AFolder.zdrlib").createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeLibraryFile (makeLibrary ("Disk"), existing);
        juce::MemoryBlock oldBytes;
        ASSERT_TRUE (existing.loadFileAsData (oldBytes));

        testing_support::document().startOver (makeLibrary ("Memory"));
        editStatus().setModified (true);
        // Remembering the target first serves both saves: the path must be unchanged after the
        // failure, and saveLibrary below then takes the same target without asking.
        lastSaved().setLastSavedFile (c.target.getFullPathName());

        {
            // The limit is wrapped in an optional, so it exists only for rows that want it, and
            // the block ends it right after the save. The checks that follow then run under normal
            // conditions.
            std::optional<testing_support::ScopedFileSizeLimit> limit;
            if (c.limitFileSize)
                limit.emplace (512);

            EXPECT_EQ (ops::saveLibraryFile (c.target), c.code);
        }

        EXPECT_EQ (lastSaved().getLastSavedFile(), c.target.getFullPathName());
        EXPECT_TRUE (editStatus().isModified());

        // Saving to the remembered file reports the code's message.
        DialogAnswers answers ({ "ok" });
        {
            std::optional<testing_support::ScopedFileSizeLimit> limit;
            if (c.limitFileSize)
                limit.emplace (512);

            // The same failure through the user's route: the numeric code becomes one error
            // dialog, and the caller only learns that the save did not happen.
            EXPECT_FALSE (ops::saveLibrary());
        }
        ASSERT_EQ (answers.seen().size(), 1u);
        EXPECT_EQ (answers.seen()[0].title, localised ("CommonErrorDialogTitle"));
        EXPECT_EQ (answers.seen()[0].message, writeErrorText (c.code));

        juce::MemoryBlock nowBytes;
        ASSERT_TRUE (existing.loadFileAsData (nowBytes));
        // The most telling row is the size limit: there the existing file is itself the target, so
        // equal bytes mean that the new content was not written over the old file directly.
        EXPECT_TRUE (nowBytes == oldBytes) << "the old file is byte for byte what it was";
        EXPECT_EQ (lastSaved().getLastSavedFile(), c.target.getFullPathName());
        EXPECT_TRUE (editStatus().isModified());
        // Only files are counted, so "AFolder.zdrlib", which is a folder, does not add to the 1.
        EXPECT_EQ (existing.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left";
    }
}

TEST_F (DocumentOperationTest, ProgramFilesGoIntoTheOneSelectedSlot)
{
    const auto programFile = folder / "Lead.zdrprog";
    const auto program = makeProgram ("Lead", "someone");
    ASSERT_EQ (x47263_file::ProgramFileWriter (&program).write (programFile), 0);
    const auto broken = folder / "Broken.zdrprog";
    broken.replaceWithText ("not an archive");

    struct Case
    {
        const char* name;
        std::vector<int> selected;
        juce::File file;
        int loadedSlot; ///< -1: nothing changes
        std::vector<juce::String> alerts;
    };

    // With no slot or two slots selected the file is ignored without a message, as the target
    // would be unclear. An unreadable file, by contrast, is reported even though it changes
    // nothing either.
    const Case cases[] = {
        { "one slot", { 3 }, programFile, 3, {} },
        { "two slots", { 3, 5 }, programFile, -1, {} },
        { "no slot", {}, programFile, -1, {} },
        { "broken file", { 3 }, broken, -1, { readErrorText (file::ReadErrorFailedToUncompressZipFile) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testing_support::document().startOver (makeLibrary ("Slot"));
        editStatus().setModified (false);
        selection().setSelectedPrograms (c.selected);
        const auto before = library();

        // The answer is simply left unused in rows that show no dialog; those are caught by
        // comparing the list of recorded messages.
        DialogAnswers answers ({ "ok" });
        ops::loadProgramFileIntoSelection (c.file);

        std::vector<juce::String> alerts;
        for (const auto& d : answers.seen())
            alerts.push_back (d.message);
        EXPECT_EQ (alerts, c.alerts);

        // A negative slot stands for a row without effect, and the undo history and flag are
        // checked as well, so a load that stored an empty step would fail.
        if (c.loadedSlot < 0)
        {
            EXPECT_TRUE (library() == before);
            EXPECT_FALSE (undoManager().canUndo());
            EXPECT_FALSE (editStatus().isModified());
            continue;
        }

        EXPECT_TRUE (library().getProgram (c.loadedSlot) == program);
        EXPECT_EQ (undoManager().getUndoDescription(), "LoadProgram");
        EXPECT_TRUE (editStatus().isModified());
        // Taking back the one step must restore the former program completely, including its
        // information.
        undoManager().undo();
        EXPECT_TRUE (library() == before);
    }

    // The command line's choice: the first entry of the selection.
    const std::pair<std::vector<int>, int> firsts[] = { { {}, -1 }, { { 4, 2 }, 4 }, { { 0 }, 0 } };
    // "First" follows the order of the selection, not the slot numbers: 4, 2 gives 4. An empty
    // selection gives -1, which callers must not use as a slot.
    for (const auto& [selected, first] : firsts)
    {
        selection().setSelectedPrograms (selected);
        EXPECT_EQ (ops::getFirstSelectedProgram(), first);
    }
}

TEST_F (DocumentOperationTest, SavingAProgramOutsideTheLibraryWritesTheSpare)
{
    // Slot 14 is the library's spare; reaching it prints the diagnostic line.
    testing::internal::CaptureStdout();
    // Library slots run from 0 to 13, so 14 is one past the end. The captured text is thrown away
    // here, because this call only prepares the data; the line is checked for the save below.
    testing_support::document().setPrograms ("Test", { { 14, makeProgram ("Spare") } });
    testing::internal::GetCapturedStdout();

    Counter counter;
    lastSaved().setLastSavedFile ("/music/Bank.zdrlib");
    // Delivers the notification for the path set above before the counter is attached, so the
    // counter starts from nothing.
    testing_support::pumpMessages();
    lastSaved().addListener (&counter);

    const auto file = folder / "Spare.zdrprog";
    testing::internal::CaptureStdout();
    EXPECT_EQ (ops::saveProgramFile (file, 14), 0);
    // The comparison is with the complete output, so the line must appear exactly once during the
    // save.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Program Number Error: 14\n");

    ProgramData readBack;
    ASSERT_EQ (x47263_file::ProgramFileReader (&readBack).read (file), 0);
    EXPECT_TRUE (readBack == makeProgram ("Spare"));

    // The file browser hears about the save; the remembered library file is unchanged.
    testing_support::pumpMessages();
    // The notification carries the path of the library, not that of the program file: it only
    // signals that something was saved, and the remembered path stays what it was.
    EXPECT_EQ (counter.lastSavedPaths, juce::StringArray ("/music/Bank.zdrlib"));

    // A failed write reports its code and tells nobody.
    counter.lastSavedPaths.clear();
    (folder / "AFolder.zdrprog").createDirectory();
    // A folder stands at the target path, so the old target cannot be removed and the save stops
    // before writing.
    EXPECT_EQ (ops::saveProgramFile (folder / "AFolder.zdrprog", 0), file::WriteErrorDeleteFile);
    testing_support::pumpMessages();
    EXPECT_TRUE (counter.lastSavedPaths.isEmpty());

    lastSaved().removeListener (&counter);
}

TEST_F (DocumentOperationTest, ReloadPresetsFollowsTheRegistryAndLeavesOutBrokenFiles)
{
    const auto presetFolder = folder / "Preset Data";
    presetFolder.createDirectory();
    writePresetFile (presetFolder.getChildFile ("first.izdrpreset"), "first", "First Preset");
    writePresetFile (presetFolder.getChildFile ("second.izdrpreset"), "second", "Second Preset");
    (presetFolder.getChildFile ("broken.izdrpreset")).replaceWithText ("not an archive");

    // The identifier is the same in each entry on purpose: the expected names come from the preset
    // files themselves, so only the file element decides what is loaded.
    const auto entry = [] (const juce::String& fileName) {
        return "<Preset><DataID>x</DataID><File>" + fileName + "</File></Preset>";
    };

    struct Case
    {
        const char* name;
        juce::String registry; ///< empty: no registry file
        int code;
        juce::StringArray names;
    };

    // The list follows the registry, so "second" comes before "first" when it is registered that
    // way. An entry that cannot be read sets the returned code but does not end the loop: with
    // gone, second, broken, first, both readable presets remain in that order. An entry without a
    // file element counts as unreadable, whereas a missing or empty registry is no error.
    const Case cases[] = {
        { "no registry", {}, 0, {} },
        { "empty registry", "<Zundra_PresetInformation/>", 0, {} },
        { "two presets in order", "<Zundra_PresetInformation>" + entry ("second.izdrpreset") + entry ("first.izdrpreset") + "</Zundra_PresetInformation>",
          0, { "Second Preset", "First Preset" } },
        { "broken file in the middle",
          "<Zundra_PresetInformation>" + entry ("first.izdrpreset") + entry ("broken.izdrpreset") + entry ("second.izdrpreset") + "</Zundra_PresetInformation>",
          file::ReadErrorFailedToUncompressZipFile, { "First Preset", "Second Preset" } },
        { "registered file deleted", "<Zundra_PresetInformation>" + entry ("first.izdrpreset") + entry ("gone.izdrpreset") + "</Zundra_PresetInformation>",
          file::ReadErrorFailedToUncompressZipFile, { "First Preset" } },
        { "broken files around good ones: every good one kept, in order",
          "<Zundra_PresetInformation>" + entry ("gone.izdrpreset") + entry ("second.izdrpreset") + entry ("broken.izdrpreset")
              + entry ("first.izdrpreset") + "</Zundra_PresetInformation>",
          file::ReadErrorFailedToUncompressZipFile, { "Second Preset", "First Preset" } },
        { "entry without a file", "<Zundra_PresetInformation>" + entry ("first.izdrpreset") + "<Preset><DataID>y</DataID></Preset></Zundra_PresetInformation>",
          file::ReadErrorFailedToUncompressZipFile, { "First Preset" } },
        { "tags matched without case", "<Zundra_PresetInformation><preset><file>second.izdrpreset</file></preset></Zundra_PresetInformation>",
          0, { "Second Preset" } },
    };

    Counter counter;
    data::PresetDataChangeBroadcaster::getInstance()->addListener (&counter);
    auto& presets = x47263_data::DataCenter::getInstance()->getPresetLibrary();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto registryFile = presetFolder.getChildFile (x47263_file::PresetFileManager::registryFileName);
        // The registry of the previous row is removed, so the row without one really runs without
        // it.
        registryFile.deleteFile();
        if (c.registry.isNotEmpty())
            registryFile.replaceWithText (c.registry);

        // Created after the registry is in place, so it makes no difference whether the manager
        // reads it now or during the reload.
        x47263_file::PresetFileManager manager (presetFolder);

        // Whatever the list held before is replaced.
        presets.clear();
        // Two unnamed presets serve as old content. If the reload added to the list instead of
        // replacing it, the names below would begin with two empty ones.
        presets.addPreset (x47263_data::PresetData());
        presets.addPreset (x47263_data::PresetData());
        testing_support::pumpMessages();
        // Set to zero only after the pump, so that notifications for the two presets added above
        // are not counted as part of the reload.
        counter.presetNotifications = 0;

        EXPECT_EQ (ops::reloadPresets (manager), c.code);

        juce::StringArray names;
        for (int i = 0; i < presets.getNumPresets(); ++i)
            names.add (presets.getPreset (i).getInformation().Name);
        EXPECT_EQ (names, c.names);

        testing_support::pumpMessages();
        // One notification per reload, however many presets were read and even when none or some
        // failed; listeners should not see the list half built.
        EXPECT_EQ (counter.presetNotifications, 1) << "the rebuilt list is announced once";
    }

    data::PresetDataChangeBroadcaster::getInstance()->removeListener (&counter);
}

TEST_F (DocumentOperationTest, CommandLineOpensTheFirstDocument)
{
    const auto bank = makeLibrary ("Command");
    // The space in the name tests the quoting, and the upper-case ending tests that the type is
    // recognised regardless of case.
    const auto libraryFile = folder / "My Sounds.ZDRLIB";
    writeLibraryFile (bank, libraryFile);
    const auto presetFile = folder / "Import.zdrpreset";
    writePresetFile (presetFile, "command-line-import", "Imported Preset");
    const auto programFile = folder / "Lead.zdrprog";
    const auto program = makeProgram ("Lead");
    ASSERT_EQ (x47263_file::ProgramFileWriter (&program).write (programFile), 0);
    const auto quoted = [] (const juce::File& f) { return "\"" + f.getFullPathName() + "\""; };

    // A row states the arguments and selection, then which of four independent effects must occur.
    // The effects are compared as booleans, so one that should not happen is checked as strictly
    // as one that should.
    struct Case
    {
        const char* name;
        juce::String commandLine;
        std::vector<int> selection;
        bool openedAtLaunch;   ///< automatic reception is suppressed
        bool libraryReplaced;
        bool programLoaded;    ///< into slot 0
        bool presetImported;
        std::vector<juce::String> alerts;
    };

    // Only the first document counts: with a preset in front, the library behind it is not opened.
    // A preset also leaves openedAtLaunch false. A library or program sets it even if nothing gets
    // loaded, as the rows with the missing library and the empty selection show.
    const Case cases[] = {
        { "library after options", "-NS value " + quoted (libraryFile), { 0 }, true, true, false, false, {} },
        { "preset, then library", quoted (presetFile) + " " + quoted (libraryFile), { 0 }, false, false, false, true, {} },
        { "program into the first selected slot", quoted (programFile), { 0, 5 }, true, false, true, false, {} },
        { "program without selection", quoted (programFile), {}, true, false, false, false, {} },
        { "missing library", quoted (folder / "Missing.zdrlib"), { 0 }, true, false, false, false,
          { readErrorText (file::ReadErrorFailedToUncompressZipFile) } },
        { "broken preset", quoted (folder / "Missing.zdrpreset"), { 0 }, false, false, false, false,
          { readErrorText (file::ReadErrorFailedToImportPresetData) } },
        { "nothing recognised", "notes.txt -x", { 0 }, false, false, false, false, {} },
    };

    auto& presets = x47263_data::DataCenter::getInstance()->getPresetLibrary();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testing_support::document().newLibrary();
        presets.clear();
        editStatus().setModified (false);
        selection().setSelectedPrograms (c.selection);

        x47263_application::ApplicationStartupProcess startup;
        // The opener has to be in place before the command line is processed, since that is the
        // route by which a recognised path reaches the document operations.
        startup.documentOpener = ops::openCommandLineDocument;

        DialogAnswers answers ({ "ok" });
        x47263_application::CommandLineProcessor (startup).processCommandLine (c.commandLine, folder.folder);

        EXPECT_EQ (startup.documentOpenedAtLaunch, c.openedAtLaunch);
        // Both sides are booleans: the library must equal the bank exactly when the row says it
        // was replaced. The remembered path is tied to the same condition.
        EXPECT_EQ (library() == bank, c.libraryReplaced);
        EXPECT_EQ (lastSaved().getLastSavedFile() == libraryFile.getFullPathName(), c.libraryReplaced);
        EXPECT_EQ (library().getProgram (0) == program, c.programLoaded);

        // The import may add other entries to the list, so the preset is searched for by name
        // instead of at a fixed position.
        bool imported = false;
        for (int i = 0; i < presets.getNumPresets(); ++i)
            imported = imported || presets.getPreset (i).getInformation().Name == "Imported Preset";
        EXPECT_EQ (imported, c.presetImported);

        std::vector<juce::String> alerts;
        for (const auto& d : answers.seen())
            alerts.push_back (d.message);
        EXPECT_EQ (alerts, c.alerts);

        // Clears the path so that the comparison above does not depend on what an earlier row
        // opened.
        lastSaved().setLastSavedFile ({});
    }
}

TEST_F (DocumentOperationTest, QuitRequest)
{
    // A running device search is told before anything is asked, so no answer is thrown away.
    const auto searching = localised ("DeviceSearchRunningMessage");
    const auto unsaved = localised ("FileDiscardCheckMessage");

    struct Case
    {
        const char* name;
        bool scanning, modified;
        std::vector<juce::String> answers;
        bool quits;
        std::vector<juce::String> messages;
    };

    // When a search is running, its message is the only dialog, even with unsaved changes:
    // quitting is refused in any case, so asking about the changes first would be pointless. "ok"
    // merely closes that message.
    const Case cases[] = {
        { "nothing unsaved", false, false, {}, true, {} },
        { "unsaved, dropped", false, true, { "no" }, true, { unsaved } },
        { "unsaved, cancelled", false, true, { "cancel" }, false, { unsaved } },
        { "device scan running", true, true, { "ok" }, false, { searching } },
        { "device scan running, nothing unsaved", true, false, { "ok" }, false, { searching } },
    };

    // A search runs for its full wait while an instrument stays silent.
    auto world = midi::VirtualMidiWorld::create();
    // The world is created before the managers and outlives them. An instrument that does not
    // reply keeps the search going long enough for confirmQuit to find it running.
    testing_support::ScriptedInstrument silent (*world);
    silent.silent = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row gets a manager of its own, so no search carries over. adopt makes it the one
        // that confirmQuit consults, and it has to stay alive until that call is over.
        midi::MidiDeviceManager devices (world->createService());
        midi::MidiDeviceManager::adopt (devices);
        if (c.scanning)
            devices.startDeviceScan();
        editStatus().setModified (c.modified);

        DialogAnswers answers (c.answers);
        EXPECT_EQ (ops::confirmQuit(), c.quits);
        // Gives a surplus dialog time to show up, so that it is recorded and makes the comparison
        // of messages fail.
        testing_support::pumpMessages (50);

        std::vector<juce::String> messages;
        for (const auto& d : answers.seen())
            messages.push_back (d.message);
        EXPECT_EQ (messages, c.messages);
    }

    // A manager that goes away mid-search leaves no search behind.
    {
        midi::MidiDeviceManager devices (world->createService());
        midi::MidiDeviceManager::adopt (devices);
        // The block ends while the search is still running and destroys the manager. confirmQuit
        // below must then neither report a search nor reach for the destroyed object.
        devices.startDeviceScan();
    }
    editStatus().setModified (false);
    DialogAnswers answers;
    EXPECT_TRUE (ops::confirmQuit());
    EXPECT_TRUE (answers.seen().empty());
}

//==============================================================================
namespace
{
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes) { ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())); }

// Joins messages back to back without a separator, as they lie in a .syx file.
juce::MemoryBlock sysExOf (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;
    for (const auto& part : parts)
        all.append (part.getData(), part.getSize());
    return all;
}

// The length is given explicitly because the data contains a zero byte, at which a string length
// would end. The tests use it as a message the import has to skip.
const juce::MemoryBlock foreignSysEx ("\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 11);
} // namespace

TEST_F (DocumentOperationTest, SysExImportIsOneUndoableStep)
{
    const auto previous = makeLibrary ("Old");
    testing_support::document().startOver (previous);
    lastSaved().setLastSavedFile ("/music/Previous.zdrlib");

    const auto sounds = makeLibrary ("Syx");
    const auto file = folder / "Sounds.syx";
    // Five messages: numbered dumps for slots 1 and 9, a foreign one, and two edit-buffer dumps
    // that carry no slot number.
    writeBytes (file, sysExOf ({ x47263_file::makeSysExProgramDumps (sounds, { 1, 9 }), foreignSysEx,
                                 x47263_file::makeSysExEditBufferDump (sounds.getProgram (12)),
                                 x47263_file::makeSysExEditBufferDump (sounds.getProgram (13)) }));

    // Numbered dumps to their slots, edit-buffer dumps from the selected slot on.
    const auto import = ops::importSysExFile (file, { 4 });
    EXPECT_TRUE (import.errorKey.isEmpty()) << import.errorKey;
    // Two numbered dumps and two edit-buffer dumps make 4; the foreign message is the 1 that was
    // skipped.
    EXPECT_EQ (import.imported, 4);
    EXPECT_EQ (import.skipped, 1);

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
    {
        // Maps each slot to the program expected in it: 1 and 9 keep their number, the selected
        // slot 4 gets program 12 and the next slot, 5, gets program 13. -1 marks a slot that must
        // still hold the old program.
        const int from = slot == 1 || slot == 9 ? slot : slot == 4 ? 12 : slot == 5 ? 13 : -1;
        const auto& expected = from >= 0 ? sounds.getProgram (from).getBinary() : previous.getProgram (slot).getBinary();
        EXPECT_EQ (library().getProgram (slot).getBinary(), expected) << slot;
        // The dumps bring only the binary part, so an imported slot ends up without an author,
        // while the others keep "author Old". That is also why binaries are compared above and not
        // whole programs.
        EXPECT_EQ (library().getProgram (slot).getInformation().Programmer.isEmpty(), from >= 0) << slot;
    }

    EXPECT_EQ (undoManager().getUndoDescription(), x47263_action::TransactionName::importSysEx);
    EXPECT_TRUE (editStatus().isModified());
    EXPECT_EQ (lastSaved().getLastSavedFile(), "/music/Previous.zdrlib") << "an import is an edit, not another document";

    ASSERT_TRUE (undoManager().undo());
    EXPECT_TRUE (library() == previous) << "one undo takes the whole import back";
    // The library was unmodified before the import, so taking the import back clears the flag
    // again.
    EXPECT_FALSE (editStatus().isModified());
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (DocumentOperationTest, SysExImportReportsFailuresAndSkippedMessages)
{
    const auto before = makeLibrary ("Kept");
    testing_support::document().startOver (before);
    const auto sounds = makeLibrary ("Syx");
    const auto dumps = x47263_file::makeSysExProgramDumps (sounds, { 2, 3 });

    (folder / "truncated.syx").replaceWithData (dumps.getData(), dumps.getSize() - 1);
    (folder / "foreign.syx").replaceWithData (foreignSysEx.getData(), foreignSysEx.getSize());
    auto beyond = x47263_file::makeSysExProgramDumps (sounds, { 0 });
    // Byte 7 carries the program number. 14 is the first value outside the slots 0 to 13, so the
    // dump is well formed but has no place to go.
    static_cast<char*> (beyond.getData())[7] = 14;
    (folder / "beyond.syx").replaceWithData (beyond.getData(), beyond.getSize());
    // Two usable dumps, slots 2 and 3, among three that cannot be used: the foreign message twice
    // and the one with number 14. The expected report below is therefore 2 imported and 3 skipped.
    writeBytes (folder / "mixed.syx", sysExOf ({ foreignSysEx, dumps, foreignSysEx, beyond }));

    // A message that cannot be used is an error only if nothing else in the file can be. Alone,
    // the dump for number 14 fails with its own message; in the mixed file it is counted as
    // skipped, and the dialog has the import title instead of the error title.
    const struct
    {
        const char* file;
        juce::String title, message;
        bool imports;
    } cases[] = {
        { "truncated.syx", localised ("CommonErrorDialogTitle"), localised ("SysExErrorTruncatedDump"), false },
        { "foreign.syx", localised ("CommonErrorDialogTitle"), localised ("SysExErrorNoProgramDumps"), false },
        { "missing.syx", localised ("CommonErrorDialogTitle"), localised ("ReadErrorOpenFile"), false },
        { "beyond.syx", localised ("CommonErrorDialogTitle"), localised ("ReadErrorInvalidProgramNumber"), false },
        { "mixed.syx", localised ("FileImportSysExTitle"), localised ("SysExImportSkippedMessage").replace ("%1", "2").replace ("%2", "3"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        DialogAnswers answers ({ "ok" }, &c == cases ? "sysex-import-error" : "");
        ops::importSysExFileChecked (folder / c.file);
        ASSERT_EQ (answers.seen().size(), 1u);
        EXPECT_EQ (answers.seen()[0].title, c.title);
        EXPECT_EQ (answers.seen()[0].message, c.message);
        EXPECT_TRUE (c.message.isNotEmpty());
        // The history starts empty and a failed import adds nothing, so an available undo step
        // means exactly that something was imported.
        EXPECT_EQ (undoManager().canUndo(), c.imports);

        if (c.imports)
        {
            EXPECT_EQ (library().getProgram (2).getBinary(), sounds.getProgram (2).getBinary());
            // Takes the import back so that the comparison below holds for successful rows too,
            // and the following row starts from the same library.
            undoManager().undo();
        }

        EXPECT_TRUE (library() == before);
    }

    // Nothing skipped: nothing to say.
    (folder / "clean.syx").replaceWithData (dumps.getData(), dumps.getSize());
    // Has no answers, since no dialog is expected; one that opened anyway would be closed and
    // recorded. The pump gives it time to appear before the check.
    DialogAnswers none;
    ops::importSysExFileChecked (folder / "clean.syx");
    testing_support::pumpMessages (50);
    EXPECT_TRUE (none.seen().empty());
    EXPECT_EQ (library().getProgram (3).getBinary(), sounds.getProgram (3).getBinary());
}

TEST_F (DocumentOperationTest, SysExFilesFromTheDesktopAndTheMenu)
{
    const auto sounds = makeLibrary ("Syx");
    const auto file = folder / "Dropped.SYX";
    writeBytes (file, x47263_file::makeSysExEditBufferDump (sounds.getProgram (6)));

    // The text file comes first and is passed over: the decision goes by the .syx file among the
    // paths, in upper case here.
    EXPECT_EQ (ui::FileDropRules::decide ({ (folder / "notes.txt").getFullPathName(), file.getFullPathName() }).action,
               ui::FileDropRules::Action::importSysEx);
    EXPECT_TRUE (ui::FileDropRules::isInterested ({ file.getFullPathName() }));

    // Files only the import reads (and folders) go to it together, when nothing else was dropped.
    const auto imported = ui::FileDropRules::decide ({ (folder / "a.MID").getFullPathName(), (folder / "b.png").getFullPathName(),
                                                       folder.folder.getFullPathName(), (folder / "c.zip").getFullPathName() });
    EXPECT_EQ (imported.action, ui::FileDropRules::Action::importFiles);
    // The picture is left out and the rest keep the order in which they were dropped. The folder
    // is accepted without an extension of its own.
    EXPECT_EQ (imported.files, (juce::Array<juce::File> { folder / "a.MID", folder.folder, folder / "c.zip" }));
    EXPECT_FALSE (ui::FileDropRules::isInterested ({ (folder / "b.png").getFullPathName() }));

    selection().setSelectedPrograms ({ 8 });
    ui::FileDropRules::filesDropped ({ file.getFullPathName() });
    EXPECT_EQ (library().getProgram (8).getBinary(), sounds.getProgram (6).getBinary()) << "into the selected slot";
    EXPECT_EQ (undoManager().getUndoDescription(), x47263_action::TransactionName::importSysEx);
    // Restores the library so that the next drop starts from the original content.
    undoManager().undo();

    // Several selected in any order: from the top of the table down.
    const auto two = folder / "Two.syx";
    writeBytes (two, sysExOf ({ x47263_file::makeSysExEditBufferDump (sounds.getProgram (0)), x47263_file::makeSysExEditBufferDump (sounds.getProgram (1)) }));
    selection().setSelectedPrograms ({ 11, 3 });
    ui::FileDropRules::filesDropped ({ two.getFullPathName() });
    // The selection was given as 11, 3, yet the first dump goes to 3 and the second to 11.
    // Contrast this with getFirstSelectedProgram, which follows the order of the selection.
    EXPECT_EQ (library().getProgram (3).getBinary(), sounds.getProgram (0).getBinary());
    EXPECT_EQ (library().getProgram (11).getBinary(), sounds.getProgram (1).getBinary());

    // Import SysEx asks for a .syx file.
    undoManager().undo();
    picker.answer = file;
    selection().setSelectedPrograms ({ 2 });
    EXPECT_TRUE (x47263_menu::ApplicationMenuCommands::performCommand (x47263_menu::fileImportSysEx));
    // One request in the whole test: the two drops above brought their paths along and must not
    // have asked for a file.
    ASSERT_EQ (picker.requests.size(), 1u);
    EXPECT_EQ (picker.requests[0].patterns, "*.syx");
    EXPECT_EQ (picker.requests[0].title, localised ("FileImportSysExTitle"));
    EXPECT_EQ (library().getProgram (2).getBinary(), sounds.getProgram (6).getBinary());
}

TEST_F (DocumentOperationTest, SysExExportWritesTheLibraryOrTheChosenSelection)
{
    testing_support::document().startOver (makeLibrary ("Out"));
    // All 14 slots in ascending order, used both as a selection and as the slots of a full export.
    const std::vector<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };

    // The expected bytes are made from the library before the loop, which works because exporting
    // leaves it unchanged. A partial selection raises a question where "yes" means the whole
    // library and "no" the selection. 9, 2 is exported as 2, 9, in slot order; a single program
    // goes out as an edit-buffer dump, which has no slot.
    const struct
    {
        const char* name;
        std::vector<int> selected;
        std::vector<juce::String> answers; ///< to the question what to export
        juce::String question;
        juce::MemoryBlock expected;        ///< empty: nothing written
    } cases[] = {
        { "nothing selected: the library", {}, {}, {}, x47263_file::makeSysExProgramDumps (library(), all) },
        { "all selected: the library", all, {}, {}, x47263_file::makeSysExProgramDumps (library(), all) },
        { "several, the selection", { 9, 2 }, { "no" }, localised ("SysExExportSelectedQuestion").replace ("%d", "2"),
          x47263_file::makeSysExProgramDumps (library(), { 2, 9 }) },
        { "several, the library", { 9, 2 }, { "yes" }, localised ("SysExExportSelectedQuestion").replace ("%d", "2"),
          x47263_file::makeSysExProgramDumps (library(), all) },
        { "one, to the edit buffer", { 5 }, { "no" }, localised ("SysExExportSingleQuestion"),
          x47263_file::makeSysExEditBufferDump (library().getProgram (5)) },
        { "one, cancelled", { 5 }, { "cancel" }, localised ("SysExExportSingleQuestion"), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = folder / "Export.syx";
        target.deleteFile();
        picker.requests.clear();
        // The name is chosen without an extension, while the target checked below has one, so a
        // missing extension makes the load fail.
        picker.answer = folder / "Export";
        selection().setSelectedPrograms (c.selected);

        {
            // The address comparison picks the fifth row, the single program, as the one whose
            // question is saved as a picture.
            DialogAnswers answers (c.answers, &c == cases + 4 ? "sysex-export-question" : "");
            EXPECT_TRUE (x47263_menu::ApplicationMenuCommands::performCommand (x47263_menu::fileExportSysEx));
            // Without a question the answer list is empty and the sizes are both 0, so a needless
            // dialog is noticed as well.
            ASSERT_EQ (answers.seen().size(), c.answers.size());

            if (! c.answers.empty())
            {
                EXPECT_EQ (answers.seen()[0].title, localised ("FileExportSysExTitle"));
                EXPECT_EQ (answers.seen()[0].message, c.question);
            }
        }

        // Empty data marks the cancelled row. The question comes before the chooser, so cancelling
        // must leave both the picker and the disk untouched.
        if (c.expected.isEmpty())
        {
            EXPECT_TRUE (picker.requests.empty()) << "cancelled before the chooser";
            EXPECT_FALSE (target.exists());
            continue;
        }

        ASSERT_EQ (picker.requests.size(), 1u);
        EXPECT_EQ (picker.requests[0].patterns, "*.syx");
        juce::MemoryBlock written;
        EXPECT_TRUE (target.loadFileAsData (written)) << "the extension is added to the chosen name";
        EXPECT_EQ (written, c.expected);
    }

    EXPECT_FALSE (undoManager().canUndo()) << "exporting changes nothing";
}

//==============================================================================
// Each imported library becomes a document of its own, never saved: untitled, modified, with an
// empty history; the next one waits until the user asks for it, and unsaved changes are asked about.
TEST_F (DocumentOperationTest, ImportedLibrariesOpenOneByOneAsUntitledModifiedDocuments)
{
    std::vector<x47263_file::ImportedProgram> programs;

    for (int i = 0; i < 30; ++i)
    {
        programs.emplace_back();
        programs.back().program = makeProgram ("Imp " + juce::String (i));
    }

    // A library holds 14 programs, so 30 are spread as 14, 14 and 2, which gives three libraries.
    const auto libraries = x47263_file::makeImportedLibraries (programs);
    ASSERT_EQ (libraries.size(), 3u);

    testing_support::document().startOver (makeLibrary ("Old"));
    renameSlot (1, "Changed");
    lastSaved().setLastSavedFile ((folder / "Old.zdrlib").getFullPathName());
    // Asks for the command's information anew on each call, because its label and its disabled
    // flag change with the number of libraries still waiting.
    const auto name = []
    {
        x47263_menu::ApplicationMenuCommands commands;
        juce::ApplicationCommandInfo info (x47263_menu::fileOpenNextImported);
        commands.getCommandInfo (x47263_menu::fileOpenNextImported, info);
        return info;
    };

    {
        DialogAnswers answers ({ "cancel" });
        EXPECT_FALSE (ops::openImportedLibraries (libraries));
        EXPECT_EQ (answers.titles(), juce::StringArray (localised ("FileDiscardCheckTitle")));
    }

    EXPECT_EQ (library().getProgram (1).getName(), "Changed") << "the user kept the library";
    // Cancelling refuses the whole import: none of the libraries is kept waiting for later.
    EXPECT_EQ (ops::importedLibrariesWaiting(), 0);

    {
        DialogAnswers answers ({ "no" });
        EXPECT_TRUE (ops::openImportedLibraries (libraries));
    }

    EXPECT_TRUE (library() == libraries[0].library);
    EXPECT_TRUE (editStatus().isModified());
    EXPECT_EQ (lastSaved().getLastSavedFile(), "");
    EXPECT_FALSE (undoManager().canUndo());
    // Three libraries were made and one is open now. The same 2 appears in the menu label checked
    // below.
    EXPECT_EQ (ops::importedLibrariesWaiting(), 2);
    EXPECT_EQ (name().flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_EQ (name().shortName, localised ("MenuFileOpenNextImportedCount").replace ("%1", "2"));

    // Each library opens as a modified document, so moving on to the next one raises the question
    // about unsaved changes again and needs a "no" of its own.
    for (size_t next = 1; next < libraries.size(); ++next)
    {
        DialogAnswers answers ({ "no" });
        EXPECT_TRUE (x47263_menu::ApplicationMenuCommands::performCommand (x47263_menu::fileOpenNextImported));
        EXPECT_TRUE (library() == libraries[next].library) << next;
    }

    // The last library holds the programs 28 and 29 in slots 0 and 1; from slot 2 on it is filled
    // with default programs.
    EXPECT_EQ (library().getProgram (1).getName(), "Imp 29");
    EXPECT_TRUE (library().getProgram (2).getBinary() == ProgramData().getBinary()) << "the last library is filled up";
    EXPECT_EQ (ops::importedLibrariesWaiting(), 0);
    EXPECT_NE (name().flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_EQ (name().shortName, localised ("MenuFileOpenNextImported"));
    // With nothing waiting the command refuses instead of replacing the open document. No dialog
    // is expected, so no answers are set up.
    EXPECT_FALSE (x47263_menu::ApplicationMenuCommands::performCommand (x47263_menu::fileOpenNextImported));
}

TEST_F (DocumentOperationTest, TheLibraryExportsAsAMidiFileAndAsAListOfNames)
{
    testing_support::document().startOver (makeLibrary ("Out"));
    // With an empty selection the export takes the whole library and asks nothing, so no
    // DialogAnswers is needed.
    selection().setSelectedPrograms ({});
    std::vector<int> all (14);
    std::iota (all.begin(), all.end(), 0);
    // The text list and the CSV are both made from these rows, so the two exports must agree on
    // the programs and their order.
    const auto rows = x47263_file::programListRows (library(), all);
    const auto names = x47263_file::makeProgramNamesText (rows);

    // The MIDI export is expected to hold the same dumps as a full SysEx export, only wrapped in
    // another file format. The text is compared as its UTF-8 bytes without a terminating zero.
    const struct
    {
        int command;
        const char* pattern;
        juce::MemoryBlock expected;
    } cases[] = {
        { x47263_menu::fileExportMidi, "*.mid", x47263_file::makeMidiFileOfDumps (x47263_file::makeSysExProgramDumps (library(), all)) },
        { x47263_menu::fileExportNames, "*.txt", { names.toRawUTF8(), names.getNumBytesAsUTF8() } },
        { x47263_menu::fileExportCsv, "*.csv", x47263_file::makeProgramListCsv (rows) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern);
        picker.requests.clear();
        picker.answer = folder / "Export";
        EXPECT_TRUE (x47263_menu::ApplicationMenuCommands::performCommand (c.command));
        ASSERT_EQ (picker.requests.size(), 1u);
        EXPECT_EQ (picker.requests[0].patterns, c.pattern);
        juce::MemoryBlock written;
        // The extension is taken from the pattern: "*.mid" without its first character gives
        // ".mid", so the file looked for is "Export.mid".
        ASSERT_TRUE ((folder / ("Export" + juce::String (c.pattern).substring (1))).loadFileAsData (written));
        EXPECT_EQ (written, c.expected);
    }

    // A literal check of the beginning, because the comparison above uses the same function for
    // both sides and could not notice a wrong layout of the lines.
    EXPECT_TRUE (names.startsWith ("A1 Out0\nA2 Out1\n")) << names;
}

// The dialog reads on its own thread and offers the choices only once there is something to take.
TEST_F (DocumentOperationTest, TheImportDialogShowsItsReportWhenTheReadingIsDone)
{
    const auto bank = folder / "bank";
    ASSERT_TRUE (bank.createDirectory());
    ASSERT_EQ (x47263_file::writeSysExFile (bank.getChildFile ("a.syx"), x47263_file::makeSysExProgramDumps (makeLibrary ("Syx"), { 0, 1, 2 })), 0);
    const auto empty = folder / "empty";
    ASSERT_TRUE (empty.createDirectory());

    // A folder with three dumps and an empty one: both readings finish, but only the first yields
    // something to open or save.
    for (const auto& [path, programs] : { std::pair { bank, 3 }, { empty, 0 } })
    {
        SCOPED_TRACE (path.getFileName());
        ImportReportComponent dialog ({ path }, {});
        // Checked before any message is pumped, so it shows the state in which the dialog first
        // appears.
        EXPECT_FALSE (dialog.openButton.isEnabled());
        // Pumping lets the reading thread's outcome reach the dialog. The result must not be read
        // before isFinished is true, hence the fatal check.
        ASSERT_TRUE (testing_support::pumpUntil ([&dialog] { return dialog.isFinished(); }));
        EXPECT_EQ ((int) dialog.getResult().programs.size(), programs);
        EXPECT_EQ (dialog.openButton.isEnabled(), programs > 0);
        EXPECT_EQ (dialog.saveButton.isEnabled(), programs > 0);
        // The localised text is cut at its placeholder "%1" and the number is put in its place, so
        // the check needs only the words before the number and works in any language.
        EXPECT_TRUE (dialog.reportView.getText().contains (localised ("ImportReportTotal").upToFirstOccurrenceOf ("%1", false, false)
                                                           + juce::String (programs)))
            << dialog.reportView.getText();
    }
}
