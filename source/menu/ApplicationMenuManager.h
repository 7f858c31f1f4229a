#pragma once

#include "data/LibraryDocument.h"
#include "foundation/ModalDialogState.h"
#include "foundation/SelectedProgramStatus.h"
#include "foundation/Singleton.h"
#include "menu/ApplicationMenuCommands.h"
#include "ui/style/DefaultLookAndFeel.h"

namespace x47263_menu
{
/** Owner of the command manager and the command table, and the model of the menu bar.
    Command states are queried again whenever the selection, the modal dialog state or the
    library (and with it the undo history) changes, so menus, keys and the header buttons agree. */
class ApplicationMenuManager : public Singleton<ApplicationMenuManager>,
                               public ui::SelectedProgramStatusObserver,
                               public ui::ModalDialogStateObserver,
                               public data::DataChangeObserver,
                               public juce::MenuBarModel,
                               public juce::DeletedAtShutdown
{
public:
    ApplicationMenuManager();
    ~ApplicationMenuManager() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    void selectedProgramStatusChanged() override;
    void dataChanged() override;
    void modalDialogStateChanged() override;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    juce::ApplicationCommandTarget* getCommandTarget() noexcept { return &commands; }
    juce::MenuBarModel* getMenuBarModel() noexcept { return this; }

    /** The command numbers of a menu, 0 standing for a separator (before the rules that drop
        unknown commands and doubled separators are applied). */
    static std::vector<int> menuLayout (int index, bool developerMode, bool debugMode);

    /** A single-key shortcut shows as the key ("F"), not as the framework's "shortcut: 'f'". */
    static void tidyShortcutTexts (juce::PopupMenu& menu);

private:
    /** A menu item that runs a command the command manager does not know. */
    juce::PopupMenu::Item unregisteredCommandItem (int id);

    juce::ApplicationCommandManager commandManager;
    ApplicationMenuCommands commands;
    x47263_ui::DefaultLookAndFeel lookAndFeel;
};
} // namespace x47263_menu
