#pragma once

#include "foundation/Singleton.h"
#include <juce_events/juce_events.h>

namespace x47263_preferences
{
/** The user's settings, kept as one XML element per key with its value in "Value".
    Read once when created, written back when deleted at shutdown and after the
    preferences dialog is confirmed. */
class PreferencesData : public Singleton<PreferencesData>,
                        public juce::DeletedAtShutdown
{
public:
    static constexpr const char* fileName = "PreferencesData.xml";

    /** Loads the user's preferences file. */
    PreferencesData();

    /** Loads (and later saves) the given file instead of the user's. */
    explicit PreferencesData (const juce::File& fileToUse);

    ~PreferencesData() override;

    bool getBool (const juce::String& key, bool defaultValue) const;
    int getInt (const juce::String& key, int defaultValue) const;
    juce::String getString (const juce::String& key, const juce::String& defaultValue) const;

    void setBool (const juce::String& key, bool value);
    void setInt (const juce::String& key, int value);
    void setString (const juce::String& key, const juce::String& value);

    void setDefaultBool (const juce::String& key, bool value);
    void setDefaultInt (const juce::String& key, int value);
    void setDefaultString (const juce::String& key, const juce::String& value);

    /** Writes the file; a failure leaves the previous file as it was and is otherwise ignored. */
    bool save() const;

    const juce::File& getFile() const noexcept { return file; }
    juce::String toXmlText() const;

    /** Adds the keys start-up guarantees, in their order, where the file lacks them. */
    void addStartupDefaults();

private:
    juce::XmlElement* findEntry (const juce::String& key) const;
    const juce::String* findValue (const juce::String& key) const;
    juce::XmlElement& entryFor (const juce::String& key);

    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
};
} // namespace x47263_preferences
