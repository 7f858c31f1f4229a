/*
 * Builds the menu bar's popup menus from lists of command numbers and keeps the state shown for
 * those commands current. A menu starts as the plain list from menuLayout; getMenuForIndex turns
 * the list into items, merges separators, skips numbers the command manager does not know and
 * finally rewrites the shortcut texts. The constructor fills the command manager before a menu can
 * be asked for. Changes in selection, modal dialogs and library data arrive as observer calls,
 * which all end in the same request to query the commands again.
 */
#include "menu/ApplicationMenuManager.h"
#include "foundation/CTRVResource.h"
#include "foundation/DebugModeModel.h"

namespace x47263_menu
{
ApplicationMenuManager::ApplicationMenuManager()
{
    commandManager.registerAllCommandsForTarget (&commands);
    setApplicationCommandManagerToWatch (&commandManager);
    commandManager.setFirstCommandTarget (&commands);

    // Observers are attached last, so a notification that arrives at once finds the commands
    // already registered.
    ui::SelectedProgramStatus::getInstance()->addListener (this);
    ui::ModalDialogState::getInstance()->addListener (this);
    x47263_data::LibraryDocument::getInstance()->addObserver (this);
}

ApplicationMenuManager::~ApplicationMenuManager()
{
    // The existing instance is asked for, not getInstance, so that shutdown does not create again
    // a singleton that has already gone.
    if (auto* document = x47263_data::LibraryDocument::getExistingInstance())
        document->removeObserver (this);
    if (auto* broadcaster = ui::ModalDialogState::getExistingInstance())
        broadcaster->removeListener (this);
    if (auto* broadcaster = ui::SelectedProgramStatus::getExistingInstance())
        broadcaster->removeListener (this);
    // The MenuBarModel base outlives the members and would otherwise still be watching
    // commandManager after its destruction.
    setApplicationCommandManagerToWatch (nullptr);
}

juce::StringArray ApplicationMenuManager::getMenuBarNames()
{
    // The order here fixes the index that menuLayout switches on: File is 0 and Option is 4, so
    // both must change together.
    return { localised ("MenuCategoryFile"), localised ("MenuCategoryEdit"), localised ("MenuCategoryView"),
             localised ("MenuCategoryMidi"), localised ("MenuCategoryOption") };
}

std::vector<int> ApplicationMenuManager::menuLayout (int index, bool developerMode, bool debugMode)
{
    switch (index)
    {
        case 0:
        {
            // The list ends in a separator, which then stands before either the developer item or
            // Exit.
            std::vector<int> items { fileNew, fileOpen, fileSave, fileSaveAs, 0, fileLoadProgram, fileSaveProgram, 0,
                                     fileImportFile, fileImportFolder, fileOpenNextImported, fileImportSysEx, 0,
                                     fileExportSysEx, fileExportMidi, fileExportNames, fileExportCsv, 0, fileImportCollection,
                                     fileExportCollection, 0 };
            if (developerMode)
                items.insert (items.end(), { fileSavePreset, 0 });
            // No application menu here as on a Mac: Exit ends the File menu, as Linux users expect.
            items.push_back (fileExit);
            return items;
        }
        case 1:
            // Ratings two to five have no names of their own and are reached by offset:
            // markRating1 + 4 is 43, just below markRatingClear at 44.
            return { editUndo,      editRedo,    0,           editCut,         editCopy,        editPaste,       editClear,
                     editRename,    0,             editFindPrograms,         editFindDuplicates,              0,               markFavourite,
                     markHidden,    markReviewed, markTags,   0,               markRating1,     markRating1 + 1, markRating1 + 2,
                     markRating1 + 3, markRating1 + 4, markRatingClear };
        case 2: return { viewZoomIn, viewZoomOut, viewActualSize };
        case 3: return { midiReceiveLibrary, midiWriteLibrary, 0, midiReceiveProgram, midiWriteProgram, 0, midiConnectionCheck };
        case 4:
        {
            // The inspection window's command is never registered; in debug mode its item
            // follows the debug window's, so service staff can reach it without a rebuild.
            if (debugMode)
                return { optionPreferences, 0, optionAbout, 0, optionInit, 0, openDebugWindow, optionOpenJIGControlWindow };

            return { optionOpenJIGControlWindow, 0, optionPreferences, 0, optionAbout, 0, optionInit };
        }
        // An index outside the five menus gives an empty list, and so an empty menu.
        default: return {};
    }
}

juce::PopupMenu ApplicationMenuManager::getMenuForIndex (int index, const juce::String&)
{
    auto* modes = x47263_application::DebugModeModel::getInstance();
    juce::PopupMenu menu;
    // Skipped commands leave this flag as it was, so separators on both sides of a skipped item
    // merge: in the list 5, 0, unknown, 0, 6 the second 0 adds nothing.
    bool lastWasSeparator = false;

    for (const int id : menuLayout (index, modes->developerMode, modes->debugMode))
    {
        if (id == 0)
        {
            if (! lastWasSeparator)
                menu.addSeparator();

            lastWasSeparator = true;
            continue;
        }

        // Registered commands take their name, state and key from the command manager; only the
        // inspection window may appear without being registered, and only in debug mode.
        if (commandManager.getCommandForID (id) != nullptr)
            menu.addCommandItem (&commandManager, id);
        else if (id == optionOpenJIGControlWindow && modes->debugMode)
            menu.addItem (unregisteredCommandItem (id));
        else
            continue;

        lastWasSeparator = false;
    }

    // This must follow the loop, because it works on the items already in the menu.
    tidyShortcutTexts (menu);
    menu.setLookAndFeel (&lookAndFeel);
    return menu;
}

void ApplicationMenuManager::tidyShortcutTexts (juce::PopupMenu& menu)
{
    // Written here rather than when the menu opens: the framework would list every key of a
    // command ("ctrl + =, ctrl + shift + +") and show a single key as "shortcut: 'f'".
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
    {
        auto& item = items.getItem();

        // Separators, items without a command manager and items that already have a text are left
        // alone, so a second call changes nothing.
        if (item.commandManager == nullptr || item.itemID == 0 || item.shortcutKeyDescription.isNotEmpty())
            continue;

        const auto keys = item.commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID);

        if (! keys.isEmpty())
        {
            // Only the first assigned key is shown. A text of one character such as "f" becomes
            // "F", while a combination keeps its spelling.
            const auto text = keys.getFirst().getTextDescriptionWithIcons();
            item.shortcutKeyDescription = text.length() == 1 ? text.toUpperCase() : text;
        }
    }
}

juce::PopupMenu::Item ApplicationMenuManager::unregisteredCommandItem (int id)
{
    // The command table fills in the name and flags directly, as the command manager has no entry
    // to look them up in.
    juce::ApplicationCommandInfo info (id);
    commands.getCommandInfo (id, info);

    juce::PopupMenu::Item item (info.shortName);
    item.itemID = id;
    // The state is read once, when the menu is built; later status changes do not reach this item
    // until the menu is built again.
    item.isEnabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    // Runs through the command table like any other item, modal-dialog check included.
    item.action = [this, id] { commands.perform (juce::ApplicationCommandTarget::InvocationInfo (id)); };
    return item;
}

// The three notifications only mark the command states as changed; JUCE does the update
// asynchronously, so a burst of them costs one refresh.
void ApplicationMenuManager::selectedProgramStatusChanged() { commandManager.commandStatusChanged(); }
void ApplicationMenuManager::modalDialogStateChanged() { commandManager.commandStatusChanged(); }

void ApplicationMenuManager::dataChanged() { commandManager.commandStatusChanged(); }
} // namespace x47263_menu
