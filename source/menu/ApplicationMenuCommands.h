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

    /** Reads every program in the files and folders, shows the report, then opens or saves what
        was read as the user chooses (File > Import, and files dropped on the window). */
    static void importPaths (const juce::Array<juce::File>& paths);
};
} // namespace x47263_menu
