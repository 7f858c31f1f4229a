#pragma once

#include <juce_core/juce_core.h>

namespace file
{
/** Moves a file or folder into the user's trash as the freedesktop.org trash does it
    ($XDG_DATA_HOME/Trash, default ~/.local/share/Trash): the item goes to "files" under a
    name no other trashed item has, and "info" records where it came from and when, so the
    desktop's file manager can put it back. False when nothing was moved (the trash lies on
    another file system, or cannot be written); the item is then untouched.

    juce::File::moveToTrash writes no record, so the desktop cannot restore what it moved,
    and fails where the trash folder has not been made yet. */
bool moveToDesktopTrash (const juce::File& item);

/** The home trash folder. */
juce::File getDesktopTrashFolder();
} // namespace file
