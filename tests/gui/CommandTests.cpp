#include "application/ApplicationUndoManager.h"
#include "application/DataEditStatus.h"
#include "application/DebugModeModel.h"
#include "data/DataCenter.h"
#include "menu/ApplicationMenuManager.h"
#include "support/TestSupport.h"
#include "ui/FontLibrary.h"

#include <gtest/gtest.h>

using namespace x47263_menu;

namespace
{
struct CommandTest : ::testing::Test
{
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        library() = x47263_data::LibraryData();
        undo()->clearUndoHistory();
        application::DataEditStatus::getInstance()->setModified (false);
        testing_support::pumpMessages();
    }

    static x47263_data::LibraryData& library() { return x47263_data::DataCenter::getInstance()->getLibrary(); }
    static application::ApplicationUndoManager* undo() { return application::ApplicationUndoManager::getInstance(); }
    static ApplicationMenuManager* menus() { return ApplicationMenuManager::getInstance(); }

    static void select (std::vector<int> slots)
    {
        ui::SelectedProgramStatus::getInstance()->setSelectedPrograms (std::move (slots));
        testing_support::pumpMessages();
    }

    static bool enabled (int id)
    {
        juce::ApplicationCommandInfo info (id);
        menus()->getCommandTarget()->getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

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
    };

    const std::vector<int> selections[] = { {}, { 3 }, { 3, 4 } };

    for (size_t s = 0; s < 3; ++s)
    {
        select (selections[s]);

        for (const auto& c : cases)
            EXPECT_EQ (enabled (c.id), s == 0 ? c.none : (s == 1 ? c.one : c.two)) << "command " << c.id << " with " << s << " selected";
    }

    auto* modal = ui::ModalDialogState::getInstance();
    const bool nested = modal->beginModalDialog();
    for (int id = fileNew; id <= openDebugWindow; ++id)
        EXPECT_FALSE (enabled (id)) << "command " << id << " while a dialog is open";
    library().getProgram (3).getBinary()[16] = 'Q';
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

    library().getProgram (1).getInformation().Programmer = "Kim";
    EXPECT_TRUE (ApplicationMenuCommands::performCommand (editClear));
    EXPECT_TRUE (enabled (editUndo));
    EXPECT_FALSE (enabled (editRedo));

    EXPECT_TRUE (ApplicationMenuCommands::performCommand (editUndo));
    EXPECT_EQ (library().getProgram (1).getInformation().Programmer, "Kim");
    EXPECT_FALSE (enabled (editUndo));
    EXPECT_TRUE (enabled (editRedo));
}

TEST_F (CommandTest, ClearOfThreeSlotsIsOneUndoStep)
{
    for (int slot : { 2, 5, 9 })
        library().getProgram (slot).getBinary()[16] = 'Z';

    select ({ 2, 5, 9 });
    EXPECT_TRUE (ApplicationMenuCommands::performCommand (editClear));

    for (int slot : { 2, 5, 9 })
        EXPECT_EQ (library().getProgram (slot).getBinary(), x47263_data::getInitialProgram());

    EXPECT_EQ (undo()->getUndoDescription(), "ClearProgramData");
    EXPECT_TRUE (undo()->undo());

    for (int slot : { 2, 5, 9 })
        EXPECT_EQ (library().getProgram (slot).getBinary()[16], 'Z') << slot;

    EXPECT_FALSE (undo()->canUndo());
    select ({});
    EXPECT_FALSE (ApplicationMenuCommands::performCommand (editClear));
}

TEST_F (CommandTest, MenusFollowTheServiceModes)
{
    auto* modes = x47263_application::DebugModeModel::getInstance();
    modes->developerMode = modes->debugMode = false;

    const auto sep = juce::String ("-");
    auto id = [] (int i) { return juce::String (i); };

    EXPECT_EQ (itemNames (0).joinIntoString (","), (juce::StringArray { id (fileNew), id (fileOpen), id (fileSave), id (fileSaveAs), sep,
                                                                         id (fileLoadProgram), id (fileSaveProgram), sep })
                                                        .joinIntoString (","));
    EXPECT_EQ (itemNames (3).joinIntoString (","),
               (juce::StringArray { id (optionPreferences), sep, id (optionAbout), sep, id (optionInit) }).joinIntoString (","))
        << "no inspection window item, and no rule before the first item";

    modes->developerMode = modes->debugMode = true;
    EXPECT_EQ (itemNames (0).joinIntoString (","), (juce::StringArray { id (fileNew), id (fileOpen), id (fileSave), id (fileSaveAs), sep,
                                                                         id (fileLoadProgram), id (fileSaveProgram), sep, id (fileSavePreset) })
                                                        .joinIntoString (","));
    EXPECT_EQ (itemNames (3).joinIntoString (","), (juce::StringArray { id (optionPreferences), sep, id (optionAbout), sep,
                                                                         id (optionInit), sep, id (openDebugWindow) })
                                                        .joinIntoString (","));
    modes->developerMode = modes->debugMode = false;

    EXPECT_EQ (menus()->getMenuBarNames().size(), 4);
    EXPECT_TRUE (itemNames (7).isEmpty());
    EXPECT_EQ (menus()->getCommandManager().getCommandForID (optionOpenJIGControlWindow), nullptr);
    EXPECT_EQ (menus()->getCommandManager().getKeyMappings()->findCommandForKeyPress (
                   juce::KeyPress ('p', juce::ModifierKeys::commandModifier, 0)),
               0)
        << "ctrl+P reaches nothing";
    EXPECT_EQ (menus()->getCommandManager().getKeyMappings()->findCommandForKeyPress (
                   juce::KeyPress ('k', juce::ModifierKeys::commandModifier, 0)),
               editClear);
}
