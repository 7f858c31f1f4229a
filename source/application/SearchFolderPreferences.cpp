/*
 * Converts the folders to search between an array and text with one path a line, and loads or
 * stores that text. getFoldersToSearch() and setFoldersToSearch() use the shared PreferencesData,
 * while readFoldersToSearch() parses the file itself; both ways of reading end in
 * parseFoldersToSearch().
 */
#include "application/SearchFolderPreferences.h"
#include "application/PreferencesData.h"
#include "foundation/ApplicationFolders.h"
#include "foundation/BoundedXmlReader.h"
#include "file/PresetFileManager.h"

namespace x47263_preferences
{
juce::String defaultFoldersToSearchText()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
}

juce::Array<juce::File> parseFoldersToSearch (const juce::String& text)
{
    juce::Array<juce::File> folders;

    // Blank lines and relative paths are dropped and duplicates are kept once: "/a", " /a " and
    // "music" give just /a.
    for (const auto& line : juce::StringArray::fromLines (text))
        if (juce::File::isAbsolutePath (line.trim()))
            folders.addIfNotAlreadyThere (juce::File (line.trim()));

    return folders;
}

juce::String foldersToSearchText (const juce::Array<juce::File>& folders)
{
    juce::StringArray lines;

    for (const auto& folder : folders)
        lines.addIfNotAlreadyThere (folder.getFullPathName());

    return lines.joinIntoString ("\n");
}

juce::Array<juce::File> getFoldersToSearch()
{
    // The home folder stands in only when no value is stored; a stored empty list stays empty.
    return parseFoldersToSearch (PreferencesData::getInstance()->getString (foldersToSearchKey, defaultFoldersToSearchText()));
}

void setFoldersToSearch (const juce::Array<juce::File>& folders)
{
    PreferencesData::getInstance()->setString (foldersToSearchKey, foldersToSearchText (folders));
}

juce::Array<juce::File> readFoldersToSearch()
{
    const auto file = application::ApplicationFolders::getPreferencesFolder().getChildFile (PreferencesData::fileName);

    // Takes the first matching entry that has a "Value", passing over any without one.
    if (const auto root = data::parseBoundedXml (file))
        for (auto* entry : root->getChildIterator())
            if (entry->getTagName().equalsIgnoreCase (foldersToSearchKey) && entry->hasAttribute ("Value"))
                return parseFoldersToSearch (entry->getStringAttribute ("Value"));

    return parseFoldersToSearch (defaultFoldersToSearchText());
}

file::index::IndexUpdater::Roots indexRoots (const juce::Array<juce::File>& folders)
{
    // The history and preset folders are passed along even when the folder list is empty.
    return { folders, application::ApplicationFolders::getHistoryFolder(),
             application::ApplicationFolders::getPreferencesFolder().getChildFile (x47263_file::PresetFileManager::presetFolderName) };
}
} // namespace x47263_preferences
