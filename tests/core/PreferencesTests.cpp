/*
 * Exercises the preferences store on real XML files in a temporary folder: how values are read,
 * which defaults are added, what the saved text looks like and what a failed save leaves behind.
 * An entry is a child element whose tag is the key and whose Value attribute holds the text. Most
 * tests write such a file, construct PreferencesData on it and query it by key with a default. The
 * object also saves when it is destroyed, so the temporary folder is declared before it and
 * outlives it.
 */
#include "application/PreferencesData.h"
#include "application/SearchFolderPreferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using x47263_preferences::PreferencesData;

namespace
{
// The entries go into the root element as raw XML, so special characters must already be escaped
// by the caller. Returning the file lets the call stand inside a PreferencesData constructor call.
juce::File writePreferences (const juce::File& file, const juce::String& entries)
{
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PreferencesData>" + entries + "</PreferencesData>");
    return file;
}
} // namespace

TEST (Preferences, BooleanReadingRules)
{
    testing_support::TemporaryFolder folder;
    const auto file = writePreferences (folder / "PreferencesData.xml",
                                        "<autoreceive Value=\"yes\"/><A Value=\"no\"/><B Value=\" 1\"/><C Value=\"true\"/>"
                                        "<D Value=\"Y\"/><E Value=\"0\"/><F Value=\"on\"/><G/><H Value=\"\"/>");
    PreferencesData prefs (file);

    struct Case
    {
        const char* key;
        bool defaultValue;
        bool expected;
    };

    // Where the stored text should decide, the default is the opposite of the expected result, so
    // a wrong fall back to the default would show. B has a space before its 1 and still reads as
    // true. H has an empty Value and reads as false, while G has no Value at all and gets the
    // default.
    const Case cases[] = {
        { "AutoReceive", false, true }, // tag matched without case
        { "A", true, false },           { "B", false, true },  { "C", false, true },  { "D", false, true },
        { "E", true, false },           { "F", true, false },  // any other text is false
        { "G", true, true },            // no "Value": the default
        { "H", true, false },           { "Missing", true, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (prefs.getBool (c.key, c.defaultValue), c.expected) << c.key;
}

TEST (Preferences, IntegersAndStrings)
{
    testing_support::TemporaryFolder folder;
    PreferencesData prefs (writePreferences (folder / "p.xml", "<ProgramListHeight Value=\"40\"/><X Value=\"abc\"/><MidiInPort Value=\"Zundra QX - MIDI 1\"/>"));

    // Keys match without regard to case, so the stored 40 is found and the default 25 is not used.
    EXPECT_EQ (prefs.getInt ("programlistheight", 25), 40);
    // The default of 7 is not returned, because it stands in for an absent entry and X is present.
    EXPECT_EQ (prefs.getInt ("X", 7), 0) << "text that is not a number reads as 0";
    EXPECT_EQ (prefs.getInt ("Missing", -1), -1);
    EXPECT_EQ (prefs.getString ("MIDIINPORT", {}), "Zundra QX - MIDI 1");
    EXPECT_EQ (prefs.getString ("Missing", "fallback"), "fallback");
}

TEST (Preferences, DefaultsAppendInStartupOrderAndKeepExistingValues)
{
    testing_support::TemporaryFolder folder;
    PreferencesData prefs (writePreferences (folder / "p.xml", "<AutoReceive Value=\"0\"/>"));
    // AutoReceive is already in the file, so it keeps its value 0 and its first place, and the
    // missing defaults are appended after it. The key set on the next line is new and goes to the
    // very end.
    prefs.addStartupDefaults();
    prefs.setInt ("MainWindowPositionX", 12);

    juce::StringArray tags;
    auto xml = juce::parseXML (prefs.toXmlText());

    for (auto* child : xml->getChildIterator())
        tags.add (child->getTagName());

    EXPECT_EQ (tags, (juce::StringArray { "AutoReceive", "MidiPortAutoScan", "WarnBeforeWriting", "MidiInPort", "MidiOutPort",
                                          "LastSavedFolder", "ShowPresetWindow", "ShowJIGWindow", "ProgramListHeight",
                                          "MidiSystem", "FoldersToSearch", "MainWindowPositionX" }));
    EXPECT_FALSE (prefs.getBool ("AutoReceive", true));
    EXPECT_EQ (prefs.getInt ("ProgramListHeight", 0), 25);
    // The default search list is the home folder alone, compared after parsing so that the check
    // is on folders and not on the stored text.
    EXPECT_EQ (x47263_preferences::parseFoldersToSearch (prefs.getString (x47263_preferences::foldersToSearchKey, {})),
               juce::Array<juce::File> { juce::File::getSpecialLocation (juce::File::userHomeDirectory) });
}

TEST (Preferences, SavedTextIsTheStandardXmlForm)
{
    testing_support::TemporaryFolder folder;
    const auto file = (folder / "Sub").getChildFile ("PreferencesData.xml");
    {
        PreferencesData prefs (file);
        EXPECT_TRUE (file.getParentDirectory().isDirectory()) << "the folder is made when the file is missing";
        prefs.setBool ("AutoReceive", true);
        prefs.setString ("MidiInPort", "A & B");
    } // saved when deleted

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Raw bytes are compared, so the CRLF line ends, the blank line after the declaration, the
    // two-space indent, the boolean written as 1 and the escaped ampersand are all part of the
    // expected form.
    EXPECT_EQ (bytes.toString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<PreferencesData>\r\n"
                                 "  <AutoReceive Value=\"1\"/>\r\n"
                                 "  <MidiInPort Value=\"A &amp; B\"/>\r\n"
                                 "</PreferencesData>\r\n");
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1)
        << "no temporary file is left beside it";
}

TEST (Preferences, UnreadableFileStartsEmptyAndAnyRootTagIsAccepted)
{
    testing_support::TemporaryFolder folder;
    const auto broken = folder / "broken.xml";
    broken.replaceWithText ("<PreferencesData><AutoReceive Value=");
    // The text breaks off inside the tag, so no entry is read and the default true comes back.
    EXPECT_TRUE (PreferencesData (broken).getBool ("AutoReceive", true));

    const auto otherRoot = folder / "other.xml";
    otherRoot.replaceWithText ("<Settings><AutoReceive Value=\"0\"/></Settings>");
    EXPECT_FALSE (PreferencesData (otherRoot).getBool ("AutoReceive", true));
}

TEST (Preferences, FailedSaveKeepsThePreviousFile)
{
    testing_support::TemporaryFolder folder;
    const auto file = writePreferences (folder / "p.xml", "<AutoReceive Value=\"0\"/>");
    const auto before = file.loadFileAsString();

    PreferencesData prefs (file);
    // A value of 4096 characters makes the new text far longer than the 64 bytes allowed below, so
    // the save cannot complete.
    prefs.setString ("LastSavedFolder", juce::String::repeatedString ("x", 4096));
    {
        testing_support::ScopedFileSizeLimit limit (64); // writes past 64 bytes fail, as on a full disk
        EXPECT_FALSE (prefs.save());
    }
    EXPECT_EQ (file.loadFileAsString(), before);
    // Only p.xml may remain. A partly written temporary file left in the folder would make this 2.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (Preferences, FoldersToSearchAreAbsolutePathsOneALine)
{
    using x47263_preferences::parseFoldersToSearch;
    // In the second case the spaces around /music are trimmed, the blank line and the relative
    // path are dropped, and the repeated /music is not added again, which leaves one folder.
    const struct
    {
        const char* text;
        juce::Array<juce::File> folders;
    } cases[] = {
        { "/music\n/home/ann/Sounds", { juce::File ("/music"), juce::File ("/home/ann/Sounds") } },
        { "  /music  \r\n\nrelative/folder\n/music\n", { juce::File ("/music") } },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        const auto folders = parseFoldersToSearch (c.text);
        EXPECT_EQ (folders, c.folders) << c.text;
        // Turning the list into text and parsing it again must give the same list, the empty one
        // included.
        EXPECT_EQ (parseFoldersToSearch (x47263_preferences::foldersToSearchText (folders)), folders) << c.text;
    }
}
