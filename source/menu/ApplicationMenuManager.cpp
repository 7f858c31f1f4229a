#include "menu/ApplicationMenuManager.h"
#include "application/ApplicationUndoManager.h"
#include "application/CTRVResource.h"
#include "application/DebugModeModel.h"

namespace x47263_menu
{
ApplicationMenuManager::ApplicationMenuManager()
{
    commandManager.registerAllCommandsForTarget (&commands);
    setApplicationCommandManagerToWatch (&commandManager);
    commandManager.setFirstCommandTarget (&commands);

    ui::SelectedProgramStatus::getInstance()->addListener (this);
    ui::ModalDialogState::getInstance()->addListener (this);
    application::ApplicationUndoManager::getInstance()->addChangeListener (this);
}

ApplicationMenuManager::~ApplicationMenuManager()
{
    if (auto* broadcaster = application::ApplicationUndoManager::getExistingInstance())
        broadcaster->removeChangeListener (this);
    if (auto* broadcaster = ui::ModalDialogState::getExistingInstance())
        broadcaster->removeListener (this);
    if (auto* broadcaster = ui::SelectedProgramStatus::getExistingInstance())
        broadcaster->removeListener (this);
    setApplicationCommandManagerToWatch (nullptr);
}

juce::StringArray ApplicationMenuManager::getMenuBarNames()
{
    return { localised ("MenuCategoryFile"), localised ("MenuCategoryEdit"), localised ("MenuCategoryMidi"),
             localised ("MenuCategoryOption") };
}

std::vector<int> ApplicationMenuManager::menuLayout (int index, bool developerMode, bool debugMode)
{
    switch (index)
    {
        case 0:
        {
            std::vector<int> items { fileNew, fileOpen, fileSave, fileSaveAs, 0, fileLoadProgram, fileSaveProgram, 0,
                                     fileImportSysEx, fileExportSysEx, 0 };
            if (developerMode)
                items.push_back (fileSavePreset);
            return items;
        }
        case 1: return { editUndo, editRedo, 0, editCut, editCopy, editPaste, editClear };
        case 2: return { midiReceiveLibrary, midiWriteLibrary, 0, midiReceiveProgram, midiWriteProgram };
        case 3:
        {
            std::vector<int> items { optionOpenJIGControlWindow, 0, optionPreferences, 0, optionAbout, 0, optionInit };
            if (debugMode)
                items.insert (items.end(), { 0, openDebugWindow });
            return items;
        }
        default: return {};
    }
}

juce::PopupMenu ApplicationMenuManager::getMenuForIndex (int index, const juce::String&)
{
    auto* modes = x47263_application::DebugModeModel::getInstance();
    juce::PopupMenu menu;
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

        if (commandManager.getCommandForID (id) == nullptr)
            continue;

        menu.addCommandItem (&commandManager, id);
        lastWasSeparator = false;
    }

    menu.setLookAndFeel (&lookAndFeel);
    return menu;
}

void ApplicationMenuManager::selectedProgramStatusChanged() { commandManager.commandStatusChanged(); }
void ApplicationMenuManager::modalDialogStateChanged() { commandManager.commandStatusChanged(); }

void ApplicationMenuManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == application::ApplicationUndoManager::getInstance())
        commandManager.commandStatusChanged();
}
} // namespace x47263_menu
