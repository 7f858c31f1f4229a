#pragma once

#include "foundation/Singleton.h"
#include <juce_events/juce_events.h>

/** The localisation table of the user's language and the lookup of every visible text
    by its key. Tables and other resources are compiled into the program. */
class CTRVResource : public Singleton<CTRVResource>,
                     public juce::DeletedAtShutdown
{
public:
    /** Uses the table of the user's language. */
    CTRVResource();

    /** Uses the table for a language code ("ja" Japanese, anything else English). */
    explicit CTRVResource (const juce::String& languageCode);

    /** The "Text" of the entry whose tag matches the key without regard to case; empty when
        there is no table, no such entry or no text. */
    juce::String getText (const juce::String& key) const;

    /** Size in bytes of a named resource, -1 when there is none. When a buffer is given,
        up to capacity bytes of it are copied there. */
    int loadResource (const juce::String& name, const juce::String& type, void* buffer, size_t capacity) const;

    bool hasTable() const noexcept { return table != nullptr; }
    const juce::XmlElement* getTable() const noexcept { return table.get(); }

    /** The lookup itself, over any table. */
    static juce::String findText (const juce::XmlElement* table, const juce::String& key);

    /** The language code whose table the program uses ("ja" or "en"). */
    static juce::String tableLanguageFor (const juce::String& userLanguageCode);

private:
    void loadTable();

    juce::String language;
    std::unique_ptr<juce::XmlElement> table;
    juce::HeapBlock<char> readBuffer;
    size_t readBufferCapacity = 0;
};

/** Marks a text key kept in a table of keys, so the check that every key has a text finds it. */
constexpr const char* textKey (const char* key) noexcept { return key; }

/** Shorthand for the localised text of a key. */
inline juce::String localised (const juce::String& key) { return CTRVResource::getInstance()->getText (key); }
