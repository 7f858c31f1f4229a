#include "file/platform/DesktopTrash.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
/** Points the desktop's data folder somewhere of the test's own while it lives. */
struct ScopedDataHome
{
    explicit ScopedDataHome (const juce::File& folder)
    {
        if (const char* old = std::getenv ("XDG_DATA_HOME"))
            previous = old;

        ::setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDataHome()
    {
        if (previous.has_value())
            ::setenv ("XDG_DATA_HOME", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
    }

    std::optional<std::string> previous;
};

juce::StringArray record (const juce::File& trash, const juce::String& name)
{
    return juce::StringArray::fromLines (trash.getChildFile ("info").getChildFile (name + ".trashinfo").loadFileAsString().trimEnd());
}
} // namespace

TEST (DesktopTrash, ItemsGoWhereTheDesktopFindsThemWithTheRecordGioWrites)
{
    testing_support::TemporaryFolder folder;
    const ScopedDataHome dataHome (folder / "share");
    const auto trash = folder / "share/Trash";
    EXPECT_EQ (file::getDesktopTrashFolder(), trash);

    // A folder with content, and a name that needs escaping in the record.
    const auto presets = folder / "Preset Data";
    ASSERT_TRUE (presets.createDirectory());
    presets.getChildFile ("Factory.izdrpreset").replaceWithText ("factory");
    const auto odd = folder.folder.getChildFile (juce::String::fromUTF8 ("a b~ü(1)%.txt"));
    odd.replaceWithText ("first");

    ASSERT_TRUE (file::moveToDesktopTrash (presets));
    ASSERT_TRUE (file::moveToDesktopTrash (odd));
    EXPECT_FALSE (presets.exists());
    EXPECT_EQ (trash.getChildFile ("files/Preset Data/Factory.izdrpreset").loadFileAsString(), "factory");

    const auto ours = record (trash, odd.getFileName());
    ASSERT_EQ (ours.size(), 3) << ours.joinIntoString ("|");
    EXPECT_EQ (ours[0], "[Trash Info]");
    EXPECT_TRUE (ours[2].matchesWildcard ("DeletionDate=????-??-??T??:??:??", false)) << ours[2];

    // A second item of the same name takes a name of its own; neither record is overwritten.
    odd.replaceWithText ("second");
    ASSERT_TRUE (file::moveToDesktopTrash (odd));
    EXPECT_EQ (trash.getChildFile ("files").getChildFile (odd.getFileName()).loadFileAsString(), "first");
    EXPECT_EQ (trash.getChildFile ("files").getChildFile (juce::String::fromUTF8 ("a b~ü(1)% 2.txt")).loadFileAsString(), "second");
    EXPECT_EQ (record (trash, juce::String::fromUTF8 ("a b~ü(1)% 2.txt"))[1], ours[1]);

    // GLib's own trash (what GNOME's file manager restores from) records the same path alike.
    if (! juce::File ("/usr/bin/gio").existsAsFile())
        GTEST_SKIP() << "gio is not installed";

    odd.replaceWithText ("third");
    juce::ChildProcess gio;
    ASSERT_TRUE (gio.start (juce::StringArray { "/usr/bin/gio", "trash", odd.getFullPathName() }));
    gio.waitForProcessToFinish (30000);
    ASSERT_EQ (gio.getExitCode(), 0u) << gio.readAllProcessOutput();
    juce::StringArray paths;

    for (const auto& info : trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*.trashinfo"))
        paths.add (juce::StringArray::fromLines (info.loadFileAsString())[1]);

    juce::StringArray expected { ours[1], ours[1], ours[1], "Path=" + folder.folder.getFullPathName() + "/Preset%20Data" };
    paths.sort (false);
    expected.sort (false);
    EXPECT_EQ (paths, expected);
}

TEST (DesktopTrash, AnItemThatCannotGoStaysWhereItWas)
{
    testing_support::TemporaryFolder folder;
    // The data folder is a file: no trash can be made there.
    (folder / "share").replaceWithText ("not a folder");
    const ScopedDataHome dataHome (folder / "share");
    const auto item = folder / "keep.txt";
    item.replaceWithText ("kept");

    EXPECT_FALSE (file::moveToDesktopTrash (item));
    EXPECT_EQ (item.loadFileAsString(), "kept");
    EXPECT_FALSE (file::moveToDesktopTrash (folder / "missing.txt"));
}
