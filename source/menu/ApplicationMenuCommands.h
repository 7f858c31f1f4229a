#pragma once

#include "menu/CommandIDs.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace x47263_menu
{
/** The table of numbered commands: what each is called, its key, when it is enabled, and
    what it does. Menus, keys and the header buttons all come here. */
class ApplicationMenuCommands : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** Whether a command may run now, leaving aside an open modal dialog. */
    static bool isEnabledNow (int commandID);

    /** Whether holding the command's key runs it again with each repeat of the key (undo and
        redo); every other command runs once per press. */
    static bool repeatsWhileKeyHeld (int commandID);

    /** Runs a command; false when it did nothing. */
    static bool performCommand (int commandID);
};
} // namespace x47263_menu
