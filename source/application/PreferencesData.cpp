/*
 * Keeps settings as child elements of one XML root, parsed when the object is built and written
 * back by save(), which the destructor also calls. Getters go through findValue() and fall back to
 * the caller's default; setters go through entryFor(), which creates a missing element. Changes
 * stay in memory until save() runs.
 */
#include "application/PreferencesData.h"
#include "foundation/ApplicationFolders.h"
#include "foundation/BoundedXmlReader.h"
#include "file/SafeFileWriter.h"

namespace x47263_preferences
{
namespace
{
const juce::Identifier valueAttribute ("Value");

bool readsAsTrue (const juce::String& text)
{
    // Only the first character after leading blanks decides: "1", "true" and "Yes" are true, "0"
    // and "on" are false. Index 0 of an empty string is its terminating null, which reads as
    // false.
    const auto first = text.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}
} // namespace

PreferencesData::PreferencesData()
    : PreferencesData (application::ApplicationFolders::getPreferencesFolder().getChildFile (fileName))
{
}

PreferencesData::PreferencesData (const juce::File& fileToUse) : file (fileToUse)
{
    if (! file.exists())
        file.getParentDirectory().createDirectory();

    root = data::parseBoundedXml (file);

    // Without a parsed document the settings start from an empty root, so the other methods can
    // use root without a null check.
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("PreferencesData");
}

PreferencesData::~PreferencesData()
{
    save();
}

juce::XmlElement* PreferencesData::findEntry (const juce::String& key) const
{
    // Keys match without regard to case, and the first of several matching elements wins.
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (key))
            return child;

    return nullptr;
}

// The result points into the element's own attribute, so use it before that entry is changed. Null
// means there is no such element or it has no "Value".
const juce::String* PreferencesData::findValue (const juce::String& key) const
{
    if (auto* entry = findEntry (key))
        if (entry->hasAttribute (valueAttribute.toString()))
            return &entry->getStringAttribute (valueAttribute);

    return nullptr;
}

bool PreferencesData::getBool (const juce::String& key, bool defaultValue) const
{
    const auto* value = findValue (key);
    return value != nullptr ? readsAsTrue (*value) : defaultValue;
}

int PreferencesData::getInt (const juce::String& key, int defaultValue) const
{
    const auto* value = findValue (key);
    // The default covers a missing value only; stored text that is not a number reads as 0.
    return value != nullptr ? value->getIntValue() : defaultValue;
}

juce::String PreferencesData::getString (const juce::String& key, const juce::String& defaultValue) const
{
    const auto* value = findValue (key);
    return value != nullptr ? *value : defaultValue;
}

juce::XmlElement& PreferencesData::entryFor (const juce::String& key)
{
    if (auto* entry = findEntry (key))
        return *entry;

    return *root->createNewChildElement (key);
}

void PreferencesData::setBool (const juce::String& key, bool value) { entryFor (key).setAttribute (valueAttribute, value ? "1" : "0"); }
void PreferencesData::setInt (const juce::String& key, int value) { entryFor (key).setAttribute (valueAttribute, value); }
void PreferencesData::setString (const juce::String& key, const juce::String& value) { entryFor (key).setAttribute (valueAttribute, value); }

void PreferencesData::setDefaultBool (const juce::String& key, bool value)
{
    // The test is for the element, not its value: an entry without "Value" counts as present and
    // is left alone.
    if (findEntry (key) == nullptr)
        setBool (key, value);
}

void PreferencesData::setDefaultInt (const juce::String& key, int value)
{
    if (findEntry (key) == nullptr)
        setInt (key, value);
}

void PreferencesData::setDefaultString (const juce::String& key, const juce::String& value)
{
    if (findEntry (key) == nullptr)
        setString (key, value);
}

void PreferencesData::addStartupDefaults()
{
    setDefaultBool ("MidiPortAutoScan", true);
    setDefaultBool ("AutoReceive", true);
    setDefaultBool ("WarnBeforeWriting", true);
    setDefaultString ("MidiInPort", {});
    setDefaultString ("MidiOutPort", {});
    setDefaultString ("LastSavedFolder", {});
    setDefaultBool ("ShowPresetWindow", false);
    setDefaultBool ("ShowJIGWindow", false);
    setDefaultInt ("ProgramListHeight", 25);
    setDefaultString ("MidiSystem", "auto"); // after the keys every earlier version wrote
    setDefaultString ("FoldersToSearch", juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
}

juce::String PreferencesData::toXmlText() const
{
    return root->toString (application::ApplicationFolders::xmlTextFormat());
}

bool PreferencesData::save() const
{
    return file::SafeFileWriter::replaceWithText (file, toXmlText()) == file::SafeFileWriter::Result::ok;
}
} // namespace x47263_preferences
