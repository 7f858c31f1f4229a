/*
 * Chooses the Japanese or English string table compiled into the program, parses it once during
 * construction and looks texts up in the resulting tree. The language must be set before loadTable
 * runs, since loadResource picks the data by it.
 */
#include "foundation/CTRVResource.h"
#include "ZundraStringsEn.h"
#include "ZundraStringsJa.h"

#include "foundation/UserLanguage.h"
#include "foundation/BoundedXmlReader.h"

CTRVResource::CTRVResource() : CTRVResource (application::getUserLanguageCode()) {}

CTRVResource::CTRVResource (const juce::String& languageCode) : language (tableLanguageFor (languageCode))
{
    loadTable();
}

juce::String CTRVResource::tableLanguageFor (const juce::String& userLanguageCode)
{
    // Only the exact code counts once spaces are trimmed: " ja " gives "ja", while "JA" and
    // "ja-JP" give "en".
    return userLanguageCode.trim() == "ja" ? "ja" : "en";
}

int CTRVResource::loadResource (const juce::String& name, const juce::String& type, void* buffer, size_t capacity) const
{
    if (name != "LocalizableStrings" || type != "xml")
        return -1;

    const char* data = language == "ja" ? ZundraStringsJa::LocalizableStrings_xml : ZundraStringsEn::LocalizableStrings_xml;
    const int size = language == "ja" ? ZundraStringsJa::LocalizableStrings_xmlSize : ZundraStringsEn::LocalizableStrings_xmlSize;

    if (buffer != nullptr && size > 0)
        std::memcpy (buffer, data, juce::jmin ((size_t) size, capacity));

    // The full size is returned even when capacity cut the copy short, so a call with a null
    // buffer serves to ask for the size first.
    return size;
}

void CTRVResource::loadTable()
{
    const int size = loadResource ("LocalizableStrings", "xml", nullptr, 0);

    // The table stays null, and getText then returns an empty string for any key.
    if (size <= 0)
        return;

    if (readBufferCapacity < (size_t) size)
    {
        readBuffer.realloc ((size_t) size);
        readBufferCapacity = (size_t) size;
    }

    loadResource ("LocalizableStrings", "xml", readBuffer.get(), readBufferCapacity);
    table = data::parseBoundedXml (readBuffer.get(), (size_t) size);
}

juce::String CTRVResource::getText (const juce::String& key) const
{
    return findText (table.get(), key);
}

juce::String CTRVResource::findText (const juce::XmlElement* table, const juce::String& key)
{
    if (table == nullptr)
        return {};

    // A linear search in document order, so the first of several entries with the same tag wins.
    for (auto* entry : table->getChildIterator())
        if (entry->getTagName().equalsIgnoreCase (key))
            return entry->getStringAttribute ("Text");

    return {};
}
