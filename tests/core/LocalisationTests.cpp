/*
 * Compares the English and Japanese string tables, then checks key lookup on a small table made in
 * the test and the choice of table from a language code. The real tables are read through
 * CTRVResource objects, while the lookup and language rules are called directly and need no loaded
 * table. The last test feeds the Japanese text for JUCE's own strings into juce::LocalisedStrings
 * and asks for translations back.
 */
#include "foundation/CTRVResource.h"
#include "application/FrameworkTranslations.h"
#include "foundation/UserLanguage.h"

#include <gtest/gtest.h>

namespace
{
// Keeps document order and repeats, so a key entered twice in just one table makes the sorted
// lists differ.
juce::StringArray keysOf (const juce::XmlElement& table)
{
    juce::StringArray keys;

    for (auto* entry : table.getChildIterator())
        keys.add (entry->getTagName());

    return keys;
}
} // namespace

TEST (Localisation, BothTablesHoldTheSameKeysWithText)
{
    CTRVResource english ("en"), japanese ("ja");
    ASSERT_TRUE (english.hasTable());
    ASSERT_TRUE (japanese.hasTable());

    auto englishKeys = keysOf (*english.getTable());
    auto japaneseKeys = keysOf (*japanese.getTable());
    // Two empty tables would have equal keys too, so the comparison below needs this count to mean
    // anything.
    EXPECT_GT (englishKeys.size(), 100);
    // Sorting lets the tables list their entries in different orders; false keeps the sort
    // case-sensitive.
    englishKeys.sort (false);
    japaneseKeys.sort (false);
    EXPECT_EQ (englishKeys, japaneseKeys);

    for (const auto& key : englishKeys)
    {
        EXPECT_TRUE (english.getText (key).isNotEmpty()) << key;
        EXPECT_TRUE (japanese.getText (key).isNotEmpty()) << key;
    }

    EXPECT_EQ (english.getText ("CommonOK"), "OK");
    EXPECT_NE (english.getText ("CommonCancel"), japanese.getText ("CommonCancel"));
}

TEST (Localisation, LookupRules)
{
    // The lower-case tag is found as CommonOK, an entry without Text reads as empty, and the first
    // of two equal tags wins.
    auto table = juce::parseXML ("<Strings><commonok Text=\"OK\"/><NoText/><Twice Text=\"first\"/><Twice Text=\"second\"/></Strings>");
    ASSERT_NE (table, nullptr);

    EXPECT_EQ (CTRVResource::findText (table.get(), "CommonOK"), "OK");
    EXPECT_EQ (CTRVResource::findText (table.get(), "NoText"), "");
    EXPECT_EQ (CTRVResource::findText (table.get(), "Twice"), "first");
    EXPECT_EQ (CTRVResource::findText (table.get(), "Missing"), "");
    EXPECT_EQ (CTRVResource::findText (nullptr, "CommonOK"), "");
}

TEST (Localisation, TableChoiceAndResourceReads)
{
    EXPECT_EQ (CTRVResource::tableLanguageFor ("ja"), "ja");
    EXPECT_EQ (CTRVResource::tableLanguageFor ("en"), "en");
    EXPECT_EQ (CTRVResource::tableLanguageFor ("de"), "en");
    EXPECT_EQ (CTRVResource::tableLanguageFor (""), "en");

    EXPECT_EQ (application::languageCodeOfLocale ("ja_JP.UTF-8"), "ja");
    EXPECT_EQ (application::languageCodeOfLocale ("en_GB.UTF-8@euro"), "en");
    EXPECT_EQ (application::languageCodeOfLocale ("C.UTF-8"), "c");

    CTRVResource resource ("en");
    // A null destination of size 0 asks just for the size; -1 tells a missing resource from an
    // empty one.
    EXPECT_EQ (resource.loadResource ("Missing", "xml", nullptr, 0), -1);
    const int size = resource.loadResource ("LocalizableStrings", "xml", nullptr, 0);
    ASSERT_GT (size, 0);

    char start[5] = {};
    EXPECT_EQ (resource.loadResource ("LocalizableStrings", "xml", start, 5), size) << "the whole size, even when fewer bytes are copied";
    EXPECT_EQ (juce::String (start, 5), "<?xml");
}

TEST (Localisation, JapaneseFrameworkTranslations)
{
    const auto text = application::japaneseFrameworkTranslationText();
    EXPECT_TRUE (text.startsWith ("language: Japanese\ncountries: ja\n\n\"Cut\" = \"")) << text;

    // False makes the keys case-sensitive, and a text without a match comes back unchanged, as
    // "cancel" does below.
    juce::LocalisedStrings strings (text, false);
    EXPECT_EQ (strings.translate ("Cancel"), juce::String::fromUTF8 ("キャンセル"));
    EXPECT_EQ (strings.translate ("Delete"), juce::String::fromUTF8 ("クリア"));
    EXPECT_EQ (strings.translate ("Select All"), juce::String::fromUTF8 ("すべてを選択"));
    EXPECT_EQ (strings.translate ("OK"), "OK");
    EXPECT_EQ (strings.translate ("cancel"), "cancel") << "keys match exactly";
    EXPECT_EQ (strings.getLanguageName(), "Japanese");
}
