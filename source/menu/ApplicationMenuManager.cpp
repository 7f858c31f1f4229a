#include "menu/ApplicationMenuManager.h"

namespace x47263_menu
{
ApplicationMenuManager::ApplicationMenuManager() = default;
ApplicationMenuManager::~ApplicationMenuManager() = default;

void ApplicationMenuManager::setCommandTarget (juce::ApplicationCommandTarget* target)
{
    commandTarget = target;
    commandManager.setFirstCommandTarget (target);

    if (target != nullptr)
        commandManager.registerAllCommandsForTarget (target);
}
} // namespace x47263_menu
