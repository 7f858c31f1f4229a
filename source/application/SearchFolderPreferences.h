#pragma once

#include "file/index/ProgramIndex.h"

namespace x47263_preferences
{
/** The preference "Folders to search": folders, one a line; the home folder by default. */
constexpr const char* foldersToSearchKey = "FoldersToSearch";

juce::String defaultFoldersToSearchText();
juce::Array<juce::File> parseFoldersToSearch (const juce::String& text);
juce::String foldersToSearchText (const juce::Array<juce::File>& folders);

/** From the preferences the program has loaded. */
juce::Array<juce::File> getFoldersToSearch();
void setFoldersToSearch (const juce::Array<juce::File>& folders);

/** From the user's preferences file, read without keeping or writing it (the tool's way). */
juce::Array<juce::File> readFoldersToSearch();

/** What the index covers: the folders, the history folder and the imported presets. */
file::index::IndexUpdater::Roots indexRoots (const juce::Array<juce::File>& folders);
} // namespace x47263_preferences
