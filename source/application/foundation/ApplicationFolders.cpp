/*
 * Builds the per-user folder paths and the shared XML text layout; nothing here creates a folder
 * on disk.
 */
#include "application/foundation/ApplicationFolders.h"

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

juce::XmlElement::TextFormat ApplicationFolders::xmlTextFormat()
{
    juce::XmlElement::TextFormat format;
    // Set explicitly, so XML written with this format has CR LF line ends on Linux too.
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;
    return format;
}
} // namespace application
