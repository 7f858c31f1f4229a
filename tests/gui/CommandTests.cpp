/*
 * Runs menu commands by their ids and checks what they do to the library, the undo history, the
 * menus, files and windows. A test sets the selection, asks the command target whether a command
 * is enabled, and carries it out through performCommand(), whose result tells whether the command
 * did anything. The mode flags, the modal state and the file picker are shared by the whole
 * process, so a test that changes one of them puts it back at its end. Commands that open a dialog
 * block until it closes, so the answers to such a dialog are set up before the command runs.
 */
#include "foundation/CTRVResource.h"
#include "application/DocumentOperations.h"
#include "foundation/DebugModeModel.h"
#include "data/DataCenter.h"
#include "file/PresetFileManager.h"
#include "file/ProgramFiles.h"
#include "menu/ApplicationMenuManager.h"
#include "support/LibraryFixture.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "tools/DebugWindow.h"
#include "tools/JIGControlWindow.h"
#include "ui/presets/PresetInformationEditComponent.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>

using namespace x47263_menu;

namespace
{
struct CommandTest : ::testing::Test
{
    // Pumping after newLibrary() delivers the messages it caused before the test begins. Tests
    // that depend on the selection set it themselves through select().
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        testing_support::document().newLibrary();
        testing_support::pumpMessages();
    }

    static const x47263_data::LibraryData& library() { return testing_support::library(); }
    static testing_support::HistoryProbe undo() { return testing_support::history(); }
    static ApplicationMenuManager* menus() { return ApplicationMenuManager::getInstance(); }

    // Slots count from 0. The pump lets listeners that are told through the message queue catch up
    // before a test asks for enabled states.
    static void select (std::vector<int> slots)
    {
        ui::SelectedProgramStatus::getInstance()->setSelectedPrograms (std::move (slots));
        testing_support::pumpMessages();
    }

    // Asks without performing anything. info starts with no flags set, so a command that the
    // target leaves untouched would read as enabled.
    static bool enabled (int id)
    {
        juce::ApplicationCommandInfo info (id);
        menus()->getCommandTarget()->getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    // Reduces a menu to its item ids, with "-" for a separator, so that content and order can be
    // compared as one string. The iterator does not go into submenus.
    static juce::StringArray itemNames (int menuIndex)
    {
        juce::StringArray names;
        const auto menu = menus()->getMenuForIndex (menuIndex, {});
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            names.add (it.getItem().isSeparator ? "-" : juce::String (it.getItem().itemID));
        return names;
    }
};
} // namespace

TEST_F (CommandTest, EnabledStatesBySelectionAndModalDialog)
{
    // Columns: nothing selected, one, two selected.
    struct Case
    {
        int id;
        bool none, one, two;
    };

    // Commands for the whole library ignore the selection. Loading, saving, cutting, copying and
    // pasting need exactly one slot, while clearing and the MIDI transfers of programs take one or
    // more.
    const Case cases[] = {
        { fileNew, true, true, true },
        { fileLoadProgram, false, true, false },
        { fileSaveProgram, false, true, false },
        { editCut, false, true, false },
        { editCopy, false, true, false },
        { editPaste, false, true, false },
        { editClear, false, true, true },
        { midiReceiveLibrary, true, true, true },
        { midiReceiveProgram, false, true, true },
        { midiWriteProgram, false, true, true },
        { optionPreferences, true, true, true },
        { fileImportSysEx, true, true, true },
        { fileExportSysEx, true, true, true },
        { fileImportFolder, true, true, true },
        { fileExportMidi, true, true, true },
        { fileOpenNextImported, false, false, false }, // nothing imported waits
    };

    // The order matches the three columns, because the index s also picks the column below. For
    // editCopy, s = 1 selects { 3 } and expects true, and s = 2 selects { 3, 4 } and expects
    // false.
    const std::vector<int> selections[] = { {}, { 3 }, { 3, 4 } };

    for (size_t s = 0; s < 3; ++s)
    {
        select (selections[s]);

        for (const auto& c : cases)
            EXPECT_EQ (enabled (c.id), s == 0 ? c.none : (s == 1 ? c.one : c.two)) << "command " << c.id << " with " << s << " selected";
    }

    auto* modal = ui::ModalDialogState::getInstance();
    // The returned value has to be kept and handed to endModalDialog(), or later tests would run
    // as if a dialog were still open.
    const bool nested = modal->beginModalDialog();
    // Asks for each number in the range, so a number between the two that belonged to no command
    // would have to read as disabled too.
    for (int id = fileNew; id <= lastCommand; ++id)
        EXPECT_FALSE (enabled (id)) << "command " << id << " while a dialog is open";
    // Slots 3 and 4 are still selected from the last pass, so a clear that got through would wipe
    // this marker.
    testing_support::arrangeLibrary ([] (x47263_data::LibraryData& l) { l.getProgram (3).getBinary()[16] = 'Q'; });
    EXPECT_TRUE (menus()->getCommandTarget()->perform (juce::ApplicationCommandTarget::InvocationInfo (editClear)))
        << "a command during a dialog reports handled...";
    EXPECT_EQ (library().getProgram (3).getBinary()[16], 'Q') << "...and does nothing";
    modal->endModalDialog (nested);
}

TEST_F (CommandTest, UndoAndRedoFollowTheHistory)
{
    select ({ 1 });
    EXPECT_FALSE (enabled (editUndo));
    EXPECT_FALSE (ApplicationMenuCommands::performCommand (editUndo)) << "undo with an empty history does nothing";

    // This change must stay out of the history, since editUndo is expected to be disabled again
    // after a single undo.
    testing_support::arrangeLibrary ([] (x47263_data::LibraryData& l) { l.getProgram (1).getInformation().Programmer = "Kim"; });
    EXPECT_TRUE (ApplicationMenuCommands::performCommand (editClear));
    EXPECT_TRUE (enabled (editUndo));
    EXPECT_FALSE (enabled (editRedo));

    // The undo moves the only step from one side of the history to the other, so the two enabled
    // states swap.
    EXPECT_TRUE (ApplicationMenuCommands::performCommand (editUndo));
    EXPECT_EQ (library().getProgram (1).getInformation().Programmer, "Kim");
    EXPECT_FALSE (enabled (editUndo));
    EXPECT_TRUE (enabled (editRedo));
}

TEST_F (CommandTest, ClearOfThreeSlotsIsOneUndoStep)
{
    // One marked byte in each slot is enough to see the clear and its undo. The slots are not
    // neighbours, so a clear that treated the selection as a range would not pass as correct by
    // accident of its ends.
    testing_support::arrangeLibrary ([] (x47263_data::LibraryData& l) {
        for (int slot : { 2, 5, 9 })
            l.getProgram (slot).getBinary()[16] = 'Z';
    });

    select ({ 2, 5, 9 });
    EXPECT_TRUE (ApplicationMenuCommands::performCommand (editClear));

    for (int slot : { 2, 5, 9 })
        EXPECT_EQ (library().getProgram (slot).getBinary(), x47263_data::getInitialProgram());

    EXPECT_EQ (undo()->getUndoDescription(), "ClearProgramData");
    EXPECT_TRUE (undo()->undo());

    for (int slot : { 2, 5, 9 })
        EXPECT_EQ (library().getProgram (slot).getBinary()[16], 'Z') << slot;

    // One undo brought back all three slots and nothing is left, so the clear was recorded as a
    // single step.
    EXPECT_FALSE (undo()->canUndo());
    select ({});
    // With nothing selected the command reports false and does not count as carried out.
    EXPECT_FALSE (ApplicationMenuCommands::performCommand (editClear));
}

TEST_F (CommandTest, MenusFollowTheServiceModes)
{
    auto* modes = x47263_application::DebugModeModel::getInstance();
    // Both flags are set outright, so the menus do not depend on what an earlier test or a stored
    // setting left behind.
    modes->developerMode = modes->debugMode = false;

    const auto sep = juce::String ("-");
    auto id = [] (int i) { return juce::String (i); };

    // Joined strings make a failure print both complete menus side by side. The first expectation
    // is the menu as a user sees it, with fileExit directly after the collection items.
    EXPECT_EQ (itemNames (0).joinIntoString (","), (juce::StringArray { id (fileNew), id (fileOpen), id (fileSave), id (fileSaveAs), sep,
                                                                         id (fileLoadProgram), id (fileSaveProgram), sep, id (fileImportFile),
                                                                         id (fileImportFolder), id (fileOpenNextImported), id (fileImportSysEx), sep,
                                                                         id (fileExportSysEx), id (fileExportMidi), id (fileExportNames),
                                                                         id (fileExportCsv), sep, id (fileImportCollection),
                                                                         id (fileExportCollection), sep, id (fileExit) })
                                                        .joinIntoString (","));
    EXPECT_EQ (itemNames (4).joinIntoString (","),
               (juce::StringArray { id (optionPreferences), sep, id (optionAbout), sep, id (optionInit) }).joinIntoString (","))
        << "no inspection window item, and no rule before the first item";

    // With both modes on, the file menu gains fileSavePreset in a group of its own before
    // fileExit, and the options menu gains a last group with the two service windows.
    modes->developerMode = modes->debugMode = true;
    EXPECT_EQ (itemNames (0).joinIntoString (","), (juce::StringArray { id (fileNew), id (fileOpen), id (fileSave), id (fileSaveAs), sep,
                                                                         id (fileLoadProgram), id (fileSaveProgram), sep, id (fileImportFile),
                                                                         id (fileImportFolder), id (fileOpenNextImported), id (fileImportSysEx), sep,
                                                                         id (fileExportSysEx), id (fileExportMidi), id (fileExportNames),
                                                                         id (fileExportCsv), sep, id (fileImportCollection),
                                                                         id (fileExportCollection), sep, id (fileSavePreset), sep, id (fileExit) })
                                                        .joinIntoString (","));
    EXPECT_EQ (itemNames (4).joinIntoString (","), (juce::StringArray { id (optionPreferences), sep, id (optionAbout), sep,
                                                                         id (optionInit), sep, id (openDebugWindow),
                                                                         id (optionOpenJIGControlWindow) })
                                                        .joinIntoString (","))
        << "in debug mode the inspection window's item follows the debug window's";

    // The item runs the command table although the command manager does not know it.
    {
        // inspectionItem will point to an item held by this menu, so the menu has to stay alive
        // until the action has run.
        const auto menu = menus()->getMenuForIndex (4, {});
        juce::PopupMenu::MenuItemIterator it (menu);
        const juce::PopupMenu::Item* inspectionItem = nullptr;

        while (it.next())
            if (it.getItem().itemID == optionOpenJIGControlWindow)
                inspectionItem = &it.getItem();

        ASSERT_NE (inspectionItem, nullptr);
        EXPECT_EQ (inspectionItem->text, localised ("MenuOptionOpenJIGControlWindow"));
        EXPECT_TRUE (inspectionItem->isEnabled);
        // Calling an empty std::function throws, so the test ends here if the item has no action.
        ASSERT_TRUE (inspectionItem->action != nullptr);

        auto* windows = x47263_ui::JIGControlWindowManager::getInstance();
        // No window may exist beforehand; otherwise the one found after the action would prove
        // nothing.
        ASSERT_EQ (windows->getWindow(), nullptr);
        inspectionItem->action();
        ASSERT_NE (windows->getWindow(), nullptr);
        EXPECT_EQ (windows->getWindow()->getName(), localised ("JIGControlWindowTitle"));
        windows->getWindow()->closeButtonPressed();
        // The window is expected to be gone only once pending messages have run, so the pump comes
        // before the check.
        testing_support::pumpMessages();
        EXPECT_EQ (windows->getWindow(), nullptr);
    }
    modes->developerMode = modes->debugMode = false;

    // Five menus have the indexes 0 to 4. Index 7 lies beyond them and must give an empty menu and
    // not fail.
    EXPECT_EQ (menus()->getMenuBarNames().size(), 5);
    EXPECT_TRUE (itemNames (7).isEmpty());
    EXPECT_EQ (menus()->getCommandManager().getCommandForID (optionOpenJIGControlWindow), nullptr);
    // findCommandForKeyPress() returns 0 when no command has the key. On Linux commandModifier is
    // the Ctrl key.
    EXPECT_EQ (menus()->getCommandManager().getKeyMappings()->findCommandForKeyPress (
                   juce::KeyPress ('p', juce::ModifierKeys::commandModifier, 0)),
               0)
        << "ctrl+P reaches nothing";
    // The counterpart to the check above: a key that is mapped is found, so the 0 there does not
    // come from an empty key table.
    EXPECT_EQ (menus()->getCommandManager().getKeyMappings()->findCommandForKeyPress (
                   juce::KeyPress ('k', juce::ModifierKeys::commandModifier, 0)),
               editClear);
}

TEST_F (CommandTest, SavePresetAsksForTheFileThenTheInformation)
{
    testing_support::TemporaryFolder folder;
    juce::File chosen;
    int pickerCalls = 0;
    // Takes the place of the file dialog. chosen is captured by reference, so the test decides the
    // next answer by assigning to it, and an empty File stands for a cancelled dialog. Since the
    // function refers to locals of this test, it must be removed before they go out of scope.
    x47263_application::setFilePicker ([&] (const x47263_application::FileChooserRequest&) {
        ++pickerCalls;
        return chosen;
    });

    testing_support::arrangeLibrary ([] (x47263_data::LibraryData& l) {
        l.getProgram (4).getBinary()[16] = 'X';
        l.getProgram (4).getInformation().Programmer = "not copied";
    });

    // Save dialog cancelled: no editor appears.
    {
        // Expected not to run. Should the editor open after all, this closes it, so the test fails
        // instead of waiting for ever.
        testing_support::WhenDialogShows unexpected ([] (juce::DialogWindow& w) { w.exitModalState (0); });
        EXPECT_TRUE (ApplicationMenuCommands::performCommand (fileSavePreset));
        // Gives an editor that opens late the time to appear before hasRun() is asked.
        testing_support::pumpMessages (100);
        EXPECT_FALSE (unexpected.hasRun());
    }

    // Chosen without an extension. The checks look for Bank.zdrpreset, so the command has to add
    // it.
    chosen = folder / "Bank";

    // Editor cancelled, or closed with Escape: no file.
    for (const bool useEscape : { false, true })
    {
        testing_support::WhenDialogShows cancel ([useEscape] (juce::DialogWindow& w) {
            // keyPressed() is called through the Component base class, where it is public.
            if (useEscape)
                static_cast<juce::Component&> (w).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            else
                testing_support::findChild<juce::TextButton> (w, "Cancel")->triggerClick();
        });
        // True although nothing is saved: the result says that the command was handled, not that a
        // file was written.
        EXPECT_TRUE (ApplicationMenuCommands::performCommand (fileSavePreset));
        EXPECT_TRUE (cancel.hasRun());
        EXPECT_FALSE ((folder / "Bank.zdrpreset").exists()) << (useEscape ? "escape" : "cancel");
    }

    // Filled in and confirmed: the library's 14 programs without their texts.
    {
        testing_support::WhenDialogShows fill ([] (juce::DialogWindow& w) {
            auto* editor = testing_support::findChild<PresetInformationEditComponent> (w, {});
            ASSERT_NE (editor, nullptr);
            editor->dataId.setText ("MY-BANK-1");
            editor->name.setText ("My Bank");
            testing_support::saveSnapshot (*editor, "preset-information");
            editor->okButton.triggerClick();
        });
        EXPECT_TRUE (ApplicationMenuCommands::performCommand (fileSavePreset));
        EXPECT_TRUE (fill.hasRun());
    }

    x47263_data::PresetData read;
    // 0 means the file was read. The checks that follow therefore see what is on disk, not what
    // the editor held.
    ASSERT_EQ (x47263_file::PresetFileReader (&read).read (folder / "Bank.zdrpreset"), 0);
    EXPECT_EQ (read.getInformation().DataID, "MY-BANK-1");
    EXPECT_EQ (read.getInformation().Version, 1);
    EXPECT_EQ (read.getInformation().NumOfProg, 1);
    EXPECT_EQ (read.getProgram (4).getBinary()[16], 'X');
    // The author set in slot 4 must be missing here while its marker byte in the line above came
    // through.
    EXPECT_EQ (read.getProgram (4).getInformation().Programmer, "");
    // One call for the cancelled file dialog, two for the cancelled editors and one for the save.
    EXPECT_EQ (pickerCalls, 4);
    x47263_application::setFilePicker (nullptr);

    // The saved preset is imported at once: registered under its DataID and in the preset list.
    const auto& registry = x47263_file::PresetFileManager::getInstance()->getRegistry();
    // Collects the DataID of each registered entry first, so that a failure can print the whole
    // registry.
    juce::StringArray registered;
    for (auto* entry : registry.getChildIterator())
        registered.add (entry->getChildElementAllSubText ("DataID", {}));
    EXPECT_TRUE (registered.contains ("MY-BANK-1")) << registered.joinIntoString (", ");

    const auto& presets = x47263_data::DataCenter::getInstance()->getPresetLibrary();
    // Stops an empty list from being asked for index -1. The newly imported preset is taken to be
    // the last one.
    ASSERT_GT (presets.getNumPresets(), 0);
    const auto& imported = presets.getPreset (presets.getNumPresets() - 1);
    EXPECT_EQ (imported.getInformation().Name, "My Bank");
    EXPECT_EQ (imported.getProgram (4).getBinary()[16], 'X');
}

TEST_F (CommandTest, DebugWindowOpensOnce)
{
    auto* manager = x47263_debug::DebugWindowManager::getInstance();
    EXPECT_TRUE (ApplicationMenuCommands::performCommand (openDebugWindow));
    auto* first = manager->getWindow();
    ASSERT_NE (first, nullptr);
    // Moved to a chosen spot, so that the second command shows itself as harmless only if it
    // neither builds a new window nor puts the old one back in its first place.
    first->setTopLeftPosition (30, 40);
    EXPECT_TRUE (ApplicationMenuCommands::performCommand (openDebugWindow));
    EXPECT_EQ (manager->getWindow(), first);
    EXPECT_EQ (first->getPosition(), juce::Point<int> (30, 40));

    first->closeButtonPressed();
    testing_support::pumpMessages();
    EXPECT_EQ (manager->getWindow(), nullptr);

    // Opening must work again after a close, so the manager cannot have kept the old window.
    ApplicationMenuCommands::performCommand (openDebugWindow);
    ASSERT_NE (manager->getWindow(), nullptr);
    EXPECT_EQ (manager->getWindow()->getContentComponent()->getBounds().getWidth(), 600);
    // Closed again so that no window is left over for the tests that follow.
    manager->getWindow()->closeButtonPressed();
    testing_support::pumpMessages();
}
