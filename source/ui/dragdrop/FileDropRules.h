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
        importSysEx,
        importFiles
    };

    struct Decision
    {
        Action action = Action::none;
        juce::File file;
        juce::Array<juce::File> files; ///< for importFiles: every file and folder to read
    };

    /** Interested when any file is a library, program or SysEx file, or one the import reads
        (MIDI, zip, hex text, a folder); letter case ignored. */
    static bool isInterested (const juce::StringArray& files);

    /** The first library, program or SysEx file in the order dropped; without one, every MIDI,
        zip and text file and folder, to import. */
    static Decision decide (const juce::StringArray& files);

    /** Acts on a drop: opens a library (after the discard check), loads a program into the
        one selected slot, imports a SysEx file into the table, or reads the other files and
        folders as File > Import does. Nothing while a modal dialog is open. */
    static void filesDropped (const juce::StringArray& files);
};
} // namespace ui
