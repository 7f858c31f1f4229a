#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Asks for one file: with the desktop's own dialog where there is one (zenity or kdialog),
    otherwise with the framework's built-in chooser in the program's look and feel, whose texts
    the Japanese framework translations cover. Save dialogs warn before an existing file is
    replaced. Returns juce::File() when the user cancelled. */
juce::File runFileChooser (bool save, const juce::String& title, const juce::String& patterns);

/** Asks for one folder, the same way. */
juce::File runFolderChooser (const juce::String& title);
} // namespace ui
