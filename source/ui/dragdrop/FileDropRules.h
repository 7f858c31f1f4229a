#pragma once

#include <juce_core/juce_core.h>

namespace ui
{
/** Which of the files dropped from the desktop the window acts on. */
struct FileDropRules
{
    enum class Action
    {
        none,
        openLibrary,
        loadProgram,
        importSysEx
    };

    struct Decision
    {
        Action action = Action::none;
        juce::File file;
    };

    /** Interested when any file is a library, program or SysEx file (letter case ignored). */
    static bool isInterested (const juce::StringArray& files);

    /** The first library, program or SysEx file in the order dropped. */
    static Decision decide (const juce::StringArray& files);

    /** Acts on a drop: opens a library (after the discard check), loads a program into the
        one selected slot or imports a SysEx file. Nothing while a modal dialog is open. */
    static void filesDropped (const juce::StringArray& files);
};
} // namespace ui
