#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/SafeFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using file::SafeFileWriter;

TEST (SafeFileWriter, ReplacesContentAndKeepsPermissions)
{
    testing_support::TemporaryFolder folder;
    const auto target = folder / "library.zdrlib";
    target.replaceWithText ("old");
    ::chmod (target.getFullPathName().toRawUTF8(), 0640);

    EXPECT_EQ (SafeFileWriter::replaceWithText (target, "new content"), SafeFileWriter::Result::ok);
    EXPECT_EQ (target.loadFileAsString(), "new content");

    struct stat info;
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0640u);
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (SafeFileWriter, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    testing_support::TemporaryFolder folder;
    const auto target = folder / "library.zdrlib";
    target.replaceWithText ("old");

    {
        testing_support::ScopedFileSizeLimit limit (16);
        const juce::MemoryBlock big (1000, true);
        EXPECT_EQ (SafeFileWriter::replaceWithData (target, big.getData(), big.getSize()), SafeFileWriter::Result::writeFailed);
    }
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    EXPECT_EQ (SafeFileWriter::replaceWithText ((folder / "missing").getChildFile ("x.zdrlib"), "x"), SafeFileWriter::Result::cannotCreate);

    const auto aFolder = folder / "folder.zdrlib";
    aFolder.createDirectory();
    EXPECT_EQ (SafeFileWriter::replaceWithText (aFolder, "x"), SafeFileWriter::Result::cannotReplaceTarget);
}

namespace
{
struct Snapshot
{
    juce::StringArray names;
    juce::MemoryBlock targetBytes;
};

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());

    names.sort (false);
    return names;
}

bool isSymbolicLink (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

mode_t modeOf (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Saves a library with the program's writer as an ordinary user: as root, permissions would
// not be checked at all. Returns the writer's code (or -1).
int saveAsUnprivilegedUser (const juce::File& target, const juce::String& umask = "022")
{
    juce::StringArray command;

    if (::geteuid() == 0)
        command.addArray ({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });

    command.addArray ({ "/bin/sh", "-c", "umask \"$1\" && exec \"$2\" \"$3\"", "sh", umask, SAVE_LIBRARY_TOOL_PATH, target.getFullPathName() });

    juce::ChildProcess process;

    if (! process.start (command, 0) || ! process.waitForProcessToFinish (30000))
        return -1;

    return (int) process.getExitCode();
}

// A folder the unprivileged user owns, inside the test's folder (which root keeps to itself).
juce::File userFolder (const testing_support::TemporaryFolder& folder)
{
    ::chmod (folder.folder.getFullPathName().toRawUTF8(), 0755);
    const auto result = folder / "user";
    result.createDirectory();

    if (::geteuid() == 0)
    {
        EXPECT_EQ (::chown (result.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    }

    return result;
}
} // namespace

TEST (SafeFileWriter, WritesThroughSymbolicLinksToTheirTarget)
{
    testing_support::TemporaryFolder folder;
    const auto realFolder = folder / "real";
    const auto linkFolder = folder / "links";
    realFolder.createDirectory();
    linkFolder.createDirectory();

    const auto file = realFolder.getChildFile ("Bank.zdrlib");
    file.replaceWithText ("old");
    ::chmod (file.getFullPathName().toRawUTF8(), 0600);

    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, juce::String>> links; // link name -> what it points at
        juce::File written;
    } cases[] = {
        { "absolute link", { { "Bank.zdrlib", file.getFullPathName() } }, file },
        { "relative link", { { "Bank.zdrlib", "../real/Bank.zdrlib" } }, file },
        { "chain of links", { { "Bank.zdrlib", "Second.zdrlib" }, { "Second.zdrlib", "../real/Bank.zdrlib" } }, file },
        { "link to a missing file", { { "Bank.zdrlib", "../real/New.zdrlib" } }, realFolder.getChildFile ("New.zdrlib") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (const auto& [name, pointsAt] : c.links)
        {
            linkFolder.getChildFile (name).deleteFile();
            ASSERT_EQ (::symlink (pointsAt.toRawUTF8(), linkFolder.getChildFile (name).getFullPathName().toRawUTF8()), 0);
        }

        const auto link = linkFolder.getChildFile ("Bank.zdrlib");
        const auto linksBefore = namesIn (linkFolder);
        EXPECT_EQ (SafeFileWriter::replaceWithText (link, c.name), SafeFileWriter::Result::ok);

        EXPECT_TRUE (isSymbolicLink (link)) << "the link stays a link";
        EXPECT_EQ (c.written.loadFileAsString(), c.name);
        EXPECT_EQ (namesIn (linkFolder), linksBefore) << "no temporary file left beside the link";

        if (c.written == file)
        {
            EXPECT_EQ (modeOf (file), 0600u) << "the target keeps its permissions";
        }
    }

    EXPECT_EQ (namesIn (realFolder), juce::StringArray ({ "Bank.zdrlib", "New.zdrlib" }));
}

TEST (SafeFileWriter, NewFilesFollowTheUmaskAndPermissionsAreCheckedAsForTheUser)
{
    testing_support::TemporaryFolder folder;
    const auto home = userFolder (folder);

    // New files: 0644 less the umask, which the writer reads without changing.
    for (const auto& [umask, mode] : { std::pair<const char*, mode_t> { "022", 0644 }, { "077", 0600 }, { "027", 0640 }, { "000", 0644 } })
    {
        SCOPED_TRACE (umask);
        const auto file = home.getChildFile (juce::String ("New-") + umask + ".zdrlib");
        EXPECT_EQ (saveAsUnprivilegedUser (file, umask), file::WriteErrorNoError);
        EXPECT_EQ (modeOf (file), mode);
    }

    // A read-only file is not replaced (code 1), a read-only folder takes no new file (code 2);
    // either way the old bytes stay and no temporary file is left.
    const auto readOnlyFile = home.getChildFile ("ReadOnly.zdrlib");
    readOnlyFile.replaceWithText ("old library");
    const auto readOnlyFolder = home.getChildFile ("locked");
    readOnlyFolder.createDirectory();
    readOnlyFolder.getChildFile ("Existing.zdrlib").replaceWithText ("old library");

    for (const auto& f : { readOnlyFile, readOnlyFolder, readOnlyFolder.getChildFile ("Existing.zdrlib") })
    {
        if (::geteuid() == 0)
        {
            ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }
    }

    ::chmod (readOnlyFile.getFullPathName().toRawUTF8(), 0444);
    ::chmod (readOnlyFolder.getFullPathName().toRawUTF8(), 0555);

    const auto homeBefore = namesIn (home);
    EXPECT_EQ (saveAsUnprivilegedUser (readOnlyFile), file::WriteErrorDeleteFile);
    EXPECT_EQ (readOnlyFile.loadFileAsString(), "old library");
    EXPECT_EQ (namesIn (home), homeBefore);

    EXPECT_EQ (saveAsUnprivilegedUser (readOnlyFolder.getChildFile ("New.zdrlib")), file::WriteErrorOpenFile);
    EXPECT_EQ (namesIn (readOnlyFolder), juce::StringArray ({ "Existing.zdrlib" }));

    // A writable file in a read-only folder cannot be replaced either (as it could not be deleted).
    EXPECT_EQ (saveAsUnprivilegedUser (readOnlyFolder.getChildFile ("Existing.zdrlib")), file::WriteErrorDeleteFile);
    EXPECT_EQ (readOnlyFolder.getChildFile ("Existing.zdrlib").loadFileAsString(), "old library");
    EXPECT_EQ (namesIn (readOnlyFolder), juce::StringArray ({ "Existing.zdrlib" }));

    ::chmod (readOnlyFolder.getFullPathName().toRawUTF8(), 0755);
}

TEST (SafeFileWriter, UniqueFilesNeverMeetAnExistingName)
{
    testing_support::TemporaryFolder folder;
    const auto victim = folder / "victim";
    victim.replaceWithText ("not yours");

    // What another user may have placed under the old fixed name is never followed.
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), (folder / "TempPresetData.zdrpreset").getFullPathName().toRawUTF8()), 0);

    const auto first = SafeFileWriter::createUniqueFile (folder.folder, "TempPresetData-", ".zdrpreset", "one", 3);
    const auto second = SafeFileWriter::createUniqueFile (folder.folder, "TempPresetData-", ".zdrpreset", "two", 3);

    ASSERT_NE (first, juce::File());
    ASSERT_NE (second, juce::File());
    EXPECT_NE (first, second);
    EXPECT_TRUE (first.getFileName().startsWith ("TempPresetData-") && first.getFileName().endsWith (".zdrpreset")) << first.getFileName();
    EXPECT_EQ (first.loadFileAsString(), "one");
    EXPECT_EQ (second.loadFileAsString(), "two");
    EXPECT_EQ (modeOf (first), 0600u) << "readable by the user only";
    EXPECT_EQ (victim.loadFileAsString(), "not yours");
    EXPECT_EQ (SafeFileWriter::createUniqueFile (folder / "missing", "x", ".y", "z", 1), juce::File());
}

namespace
{
/** The value a library of the save tool was filled with, or -1 when the file does not read. */
int fillOf (const juce::File& file)
{
    x47263_data::LibraryData library;

    if (x47263_file::LibraryFileReader (&library).read (file) != 0)
        return -1;

    const int value = library.getProgram (0).getBinary()[0];

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        for (auto byte : library.getProgram (slot).getBinary())
            if (byte != ((value + slot) & 0x7f))
                return -1;

    return value;
}

} // namespace

// Saves and snapshots killed at random moments: the target is always the old or the new library,
// whole; every snapshot reads; and once the next save into the folder (or the history's start-up)
// has run, nothing else is left, not even the temporary files an older version left behind.
TEST (SafeFileWriter, KilledSavesLeaveTheTargetWholeAndNothingBehind)
{
    testing_support::TemporaryFolder folder;
    const auto target = folder / "lib.zdrlib";
    const auto history = folder / "history";
    ASSERT_TRUE (history.createDirectory());

    // Left by an older version (no process in the name) two minutes ago, in both folders.
    for (const auto& left : { folder / ".lib.zdrlib.tmp-Ab12Cd", history.getChildFile (".2026-01-01 10-00-00 received.zdrlib.tmp-x9Y8z7") })
    {
        ASSERT_TRUE (left.replaceWithText ("half a library"));
        ASSERT_TRUE (left.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2)));
    }

    // Another program's hidden file of the same look, but not ours, and a save of a running process stay.
    const auto notOurs = folder / ".lib.zdrlib.tmp-notours";
    ASSERT_TRUE (notOurs.replaceWithText ("someone else's"));
    const auto running = folder / (".lib.zdrlib.tmp-" + juce::String ((int) ::getpid()) + "-abc123");
    ASSERT_TRUE (running.replaceWithText ("being written"));

    juce::Random random (42);
    int killedMidWrite = 0;

    for (int run = 0; run < 80; ++run)
    {
        const bool snapshots = run % 2 == 1;
        juce::ChildProcess tool;
        ASSERT_TRUE (tool.start (juce::StringArray { SAVE_LIBRARY_TOOL_PATH, snapshots ? "--snapshots" : "--again",
                                                     (snapshots ? history : target).getFullPathName() }));
        juce::Thread::sleep (5 + random.nextInt (40));
        ASSERT_TRUE (tool.kill());
        tool.waitForProcessToFinish (5000);

        if (! snapshots && target.existsAsFile())
        {
            EXPECT_NE (fillOf (target), -1) << "run " << run << ": the library is damaged";
        }

        for (const auto& name : namesIn (history))
        {
            if (! name.startsWithChar ('.'))
            {
                EXPECT_NE (fillOf (history.getChildFile (name)), -1) << name;
            }
        }

        killedMidWrite += namesIn (folder.folder).size() + namesIn (history).size() > 5 ? 1 : 0;
    }

    // The next save into each folder, and the history's start-up, clear what is left.
    x47263_data::LibraryData library;
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (target), 0);
    file::SafeFileWriter::removeLeftTemporaryFiles (history);

    auto expected = juce::StringArray { "history", "lib.zdrlib", notOurs.getFileName(), running.getFileName() };
    expected.sort (false);
    EXPECT_EQ (namesIn (folder.folder), expected);

    for (const auto& name : namesIn (history))
        EXPECT_FALSE (name.startsWithChar ('.')) << name;

    RecordProperty ("killedWithATemporaryFileLeft", killedMidWrite);
}
