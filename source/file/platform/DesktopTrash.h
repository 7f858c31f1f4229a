#pragma once

#include <juce_core/juce_core.h>

namespace file
{
/** The desktop's trash as freedesktop.org describes it: the file moves to
    $XDG_DATA_HOME/Trash/files and an info file beside it says where it came from and when,
    so the file manager can put it back. */
struct DesktopTrash
{
    /** False when the file could not be moved (then nothing changed). */
    static bool moveToTrash (const juce::File& file);

    static juce::File getTrashFolder();
};
} // namespace file
