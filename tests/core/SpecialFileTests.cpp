#include "data/LibraryData.h"
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/ProgramImport.h"
#include "file/SnapshotHistory.h"
#include "file/SysExFile.h"
#include "file/collection/Collection.h"
#include "foundation/BoundedXmlReader.h"
#include "foundation/RegularFile.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::TemporaryFolder;

namespace
{
juce::File makeFifo (const juce::File& path)
{
    EXPECT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0644), 0) << path.getFullPathName();
    return path;
}

/** Runs the reading, which must come back at once; a reader that waits on the pipe is let go
    (a writer opens and closes it) so that the test fails instead of hanging. */
template <typename Read> auto returnsWithoutWaiting (const juce::File& fifo, Read read)
{
    auto running = std::async (std::launch::async, read);

    if (running.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        ADD_FAILURE() << "reading " << fifo.getFullPathName() << " waited on the pipe";
        const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
    }

    return running.get();
}

struct RunResult
{
    bool finished = false;
    int exitCode = -1;
    juce::String out;
};

/** Runs zdrtool with the data folder given; a run that does not end within ten seconds is killed. */
RunResult zdrtool (const juce::StringArray& arguments, const juce::File& dataFolder)
{
    juce::StringArray command { "env", "XDG_DATA_HOME=" + dataFolder.getFullPathName(), ZDRTOOL_PATH };
    command.addArray (arguments);
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    RunResult result;
    result.finished = process.waitForProcessToFinish (10000);

    if (! result.finished)
    {
        process.kill();
        return result;
    }

    result.exitCode = (int) process.getExitCode();
    result.out = process.readAllProcessOutput();
    return result;
}
} // namespace

// Pipes, devices and folders given or found where a file of ours is read: each reader says why
// at once, none waits for a writer that never comes.
TEST (SpecialFiles, EveryReaderTurnsThemAwayWithoutWaiting)
{
    TemporaryFolder folder;
    const auto regular = folder / "regular.zdrlib";
    x47263_data::LibraryData library;
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (regular), 0);

    struct Case
    {
        juce::File file;
        file::OpenOutcome outcome;
        int readError; ///< -1: an error, each reader its own
    };

    const auto expectReadError = [] (int code, int expected)
    {
        if (expected < 0)
            EXPECT_NE (code, file::ReadErrorNoError);
        else
            EXPECT_EQ (code, expected);
    };

    const Case cases[] = {
        { regular, file::OpenOutcome::opened, file::ReadErrorNoError },
        { makeFifo (folder / "pipe.zdrlib"), file::OpenOutcome::notRegular, file::ReadErrorNotRegularFile },
        { juce::File ("/dev/null"), file::OpenOutcome::notRegular, file::ReadErrorNotRegularFile },
        { folder.folder, file::OpenOutcome::failed, -1 },
        { folder / "missing.zdrlib", file::OpenOutcome::missing, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        const auto& f = c.file;

        juce::MemoryBlock bytes;
        EXPECT_EQ (returnsWithoutWaiting (f, [&] { return file::loadRegularFile (f, 1 << 20, bytes).outcome; }), c.outcome);

        x47263_data::LibraryData read;
        expectReadError (returnsWithoutWaiting (f, [&] { return x47263_file::LibraryFileReader (&read).read (f); }), c.readError);

        file::Snapshot snapshot;
        expectReadError (returnsWithoutWaiting (f, [&] { return file::SnapshotHistory::read (f, snapshot); }), c.readError);

        if (c.outcome == file::OpenOutcome::opened)
            continue;

        x47263_file::SysExFileReader sysEx;
        const auto sysExResult = returnsWithoutWaiting (f, [&] { return sysEx.read (f); });
        expectReadError (x47263_file::SysExFileReader::getReadErrorCode (sysExResult), c.readError);

        EXPECT_EQ (returnsWithoutWaiting (f, [&] { return data::BoundedXmlReader().parse (f) == nullptr; }), true);
        EXPECT_FALSE (returnsWithoutWaiting (f, [&] { return file::collection::Collection::readFile (f).has_value(); }));
    }

    // A pipe named for an import is named in the report; one met in a folder is passed by.
    auto imported = returnsWithoutWaiting (folder / "pipe.zdrlib",
                                           [&]
                                           {
                                               x47263_file::ProgramImporter importer;
                                               importer.addPath (folder / "pipe.zdrlib");
                                               importer.addPath (folder.folder);
                                               return importer.takeResult();
                                           });
    const auto pipeReport = std::find_if (imported.sources.begin(), imported.sources.end(),
                                          [] (const auto& r) { return r.file.getFileName() == "pipe.zdrlib"; });
    ASSERT_NE (pipeReport, imported.sources.end());
    EXPECT_EQ (pipeReport->problemKey, "ReadErrorNotRegularFile");
}

// A pipe named like the newest snapshot: the history lists it as what it is, a new snapshot is
// still kept, and a pipe named on the command line is refused with its reason.
TEST (SpecialFiles, ZdrtoolPassesPipesInTheHistoryAndOnTheCommandLine)
{
    TemporaryFolder data;
    const auto historyFolder = data / "zundra-qx-librarian/history";
    ASSERT_TRUE (historyFolder.createDirectory());
    const file::SnapshotHistory history (historyFolder);

    x47263_data::LibraryData library;
    ASSERT_EQ (history.add (library, {}, "received", juce::Time (2026, 0, 1, 10, 0)), file::SnapshotHistory::Outcome::written);
    const auto pipe =
        makeFifo (historyFolder.getChildFile (file::SnapshotHistory::fileNameFor (juce::Time (2026, 0, 2, 10, 0), "received")));

    const auto listed = zdrtool ({ "history" }, data.folder);
    ASSERT_TRUE (listed.finished) << "zdrtool history waited on the pipe";
    EXPECT_EQ (listed.exitCode, 0) << listed.out;
    EXPECT_TRUE (listed.out.contains ("received      special " + pipe.getFullPathName())) << listed.out;

    library.getProgram (3).getBinary()[20] = 7;
    juce::File written;
    EXPECT_EQ (returnsWithoutWaiting (pipe, [&] { return history.add (library, {}, "received", juce::Time::getCurrentTime(), &written); }),
               file::SnapshotHistory::Outcome::written);

    const auto refused = zdrtool ({ "list", pipe.getFullPathName() }, data.folder);
    ASSERT_TRUE (refused.finished) << "zdrtool list waited on the pipe";
    EXPECT_EQ (refused.exitCode, file::ReadErrorNotRegularFile) << refused.out;
    EXPECT_TRUE (refused.out.contains ("This is not a regular file")) << refused.out;
}
