/*
 * Works out the per-user folders of the program and the form of its XML. Preferences and
 * inspection data lie under JUCE's user application data folder, while data and history follow
 * XDG_DATA_HOME. The folders are only named here, not created.
 */
#include "foundation/ApplicationFolders.h"

namespace application
{
juce::File ApplicationFolders::getPreferencesFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VEXA Zundra QX Librarian");
}

juce::File ApplicationFolders::getInspectionDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VEXA")
        .getChildFile ("Zundra_librarian");
}

juce::File ApplicationFolders::getHistoryFolder() { return getDataFolder().getChildFile ("history"); }

juce::File ApplicationFolders::getDataFolder()
{
    // XDG: a value that is not an absolute path is to be ignored.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset variable reads as empty text, which is no absolute path, so it too leads to
    // ~/.local/share.
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("zundra-qx-librarian");
}

juce::XmlElement::TextFormat ApplicationFolders::xmlTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;
    return format;
}
} // namespace application
