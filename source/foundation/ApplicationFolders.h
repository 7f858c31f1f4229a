#pragma once

#include <juce_core/juce_core.h>

namespace application
{
/** Where the librarian keeps its own files. */
struct ApplicationFolders
{
    /** The per-user folder holding the preferences, the marker files and the preset folder. */
    static juce::File getPreferencesFolder();

    /** The per-user folder of the inspection window's optional data files
        (~/.config/VEXA/Zundra_librarian, following XDG_CONFIG_HOME). */
    static juce::File getInspectionDataFolder();

    /** The user's data the program keeps: $XDG_DATA_HOME (normally ~/.local/share) /
        zundra-qx-librarian. Not created here. */
    static juce::File getDataFolder();

    /** Where receptions and what writes replaced are kept: the data folder's "history". */
    static juce::File getHistoryFolder();

    /** The standard XML text form for every document the program writes. */
    static juce::XmlElement::TextFormat xmlTextFormat();
};
} // namespace application
