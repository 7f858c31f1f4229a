#pragma once

#include "application/Singleton.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace x47263_menu
{
/** Owner of the command manager through which menus, keys and the header buttons act. */
class ApplicationMenuManager : public Singleton<ApplicationMenuManager>,
                               public juce::DeletedAtShutdown
{
public:
    ApplicationMenuManager();
    ~ApplicationMenuManager() override;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

    /** The command table every component passes unknown commands on to; null until set. */
    juce::ApplicationCommandTarget* getCommandTarget() const noexcept { return commandTarget; }
    void setCommandTarget (juce::ApplicationCommandTarget* target);

    /** The menu bar model the main window shows; null until the menus exist. */
    juce::MenuBarModel* getMenuBarModel() const noexcept { return menuBarModel; }
    void setMenuBarModel (juce::MenuBarModel* model) noexcept { menuBarModel = model; }

private:
    juce::ApplicationCommandManager commandManager;
    juce::ApplicationCommandTarget* commandTarget = nullptr;
    juce::MenuBarModel* menuBarModel = nullptr;
};
} // namespace x47263_menu
