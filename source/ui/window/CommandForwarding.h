#pragma once

#include "menu/ApplicationMenuManager.h"

namespace ui
{
/** A component that handles no command itself and passes every command on to the
    application's command table. */
class CommandForwarding : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override
    {
        return x47263_menu::ApplicationMenuManager::getInstance()->getCommandTarget();
    }

    void getAllCommands (juce::Array<juce::CommandID>&) override {}
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform (const InvocationInfo&) override { return false; }
};
} // namespace ui
