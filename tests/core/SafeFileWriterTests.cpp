#include "file/SafeFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
