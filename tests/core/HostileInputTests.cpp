/*
 * Runs the zdrtool program on malformed library files and checks its exit code, its peak memory
 * and that the folder stays unchanged. A separate process gives each run its own memory figure,
 * and a crash or hang there becomes a result instead of ending the test program. The clipboard
 * test works in-process and feeds crafted containers straight to the parser.
 */
#include "foundation/BoundedXmlReader.h"
#include "data/ProgramData.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace
{
// The defaults describe a run that was killed at the deadline: not finished, exit code -1, nothing
// measured but the time.
struct Run
{
    bool finished = false;
    // The tool's own code after a normal exit, or the negated signal number if a signal ended it,
    // so a segmentation fault (signal 11) gives -11. 127 means that the program could not be
    // started.
    int exitCode = -1;
    long peakKilobytes = 0;
    double seconds = 0;
};

// Runs zdrtool to its end (killed after a minute: a hang) and measures its peak memory.
Run runZdrtool (const juce::StringArray& arguments)
{
    std::vector<std::string> argv{ZDRTOOL_PATH};

    for (const auto& a : arguments)
        argv.push_back (a.toStdString());

    // Pointers are taken only once argv is complete, since a growing vector moves its strings and
    // would leave earlier pointers dangling. They are ready before the fork, so the child
    // allocates nothing before execv.
    std::vector<char*> pointers;

    for (auto& a : argv)
        pointers.push_back (a.data());

    // execv finds the end of the arguments by this null pointer.
    pointers.push_back (nullptr);

    // The descriptor closes itself on exec, but the copies made by dup2 do not inherit that flag,
    // so the tool's output and error streams stay connected to /dev/null.
    const int nullFd = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();

    if (pid == 0)
    {
        ::dup2 (nullFd, 1);
        ::dup2 (nullFd, 2);
        ::execv (pointers[0], pointers.data());
        ::_exit (127);
    }

    ::close (nullFd);

    Run run;
    int status = 0;
    rusage usage{};
    const auto deadline = start + std::chrono::minutes (1);

    while (true)
    {
        // WNOHANG makes the call return at once while the child is running, which lets the loop
        // watch the deadline. wait4 also delivers the resource usage of just this child.
        const auto waited = ::wait4 (pid, &status, WNOHANG, &usage);

        if (waited == pid)
        {
            run.finished = WIFEXITED (status);
            run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
            // Linux gives ru_maxrss in kilobytes.
            run.peakKilobytes = usage.ru_maxrss;
            break;
        }

        // After the kill, a blocking wait4 collects the child so that no zombie remains. The
        // result keeps its defaults, so finished stays false.
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (pid, SIGKILL);
            ::wait4 (pid, &status, 0, &usage);
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    run.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return run;
}

// Remembers the contents of visible files by path, and the paths of all entries, hidden ones
// included. A changed, added or removed visible file makes two snapshots differ; for a hidden file
// only its presence counts. For a folder there are no bytes to load, so just its path matters.
struct FolderSnapshot
{
    explicit FolderSnapshot (const juce::File& folder)
    {
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true))
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);
            entries.set (f.getFullPathName(), bytes.toBase64Encoding());
        }

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            names.add (f.getFullPathName());
    }

    bool operator== (const FolderSnapshot& other) const { return entries == other.entries && names == other.names; }

    juce::StringPairArray entries;
    juce::StringArray names;
};
} // namespace

// Every hostile file through the tool's list and info: the code the table gives, no crash,
// no hang, memory far below what the file's lies would take, and nothing written.
TEST (HostileFiles, ZdrtoolGivesTheirCodesInBoundedMemoryAndWritesNothing)
{
    // Far below what any of these files asks for (gigabytes), far above what reading takes.
    constexpr long memoryBoundKilobytes = 256 * 1024;

    TemporaryFolder folder;

    for (const auto& hostile : hostileFiles())
    {
        SCOPED_TRACE (hostile.name);
        const auto path = folder / "hostile.zdrlib";
        ASSERT_TRUE (path.replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize()));
        // Taken after the hostile file is in place, so the comparison after both commands sees
        // only what the tool did.
        const FolderSnapshot before (folder.folder);

        for (const char* command : {"list", "info"})
        {
            const auto run = runZdrtool ({command, path.getFullPathName()});
            EXPECT_TRUE (run.finished) << command << " did not end by itself (exit " << run.exitCode << ")";
            EXPECT_EQ (run.exitCode, hostile.code) << command;
#ifndef __SANITIZE_ADDRESS__ // the address checker's shadow memory and quarantine are not the reader's
            EXPECT_LT (run.peakKilobytes, memoryBoundKilobytes) << command;
#endif
            // For the record, never a pass/fail criterion.
            std::cout << "[ measure  ] " << hostile.name << ", " << command << ": " << juce::String (run.seconds, 3) << " s, "
                      << run.peakKilobytes / 1024 << " MiB peak" << std::endl;
        }

        EXPECT_TRUE (FolderSnapshot (folder.folder) == before) << "the reader changed something on disk";
    }
}

TEST (HostileFiles, ClipboardBytesWithHostileInformationPasteNothing)
{
    // Builds the clipboard form of a program: 80 zero bytes as the binary section, then the given
    // text as the information section. The extra byte in the length includes the text's
    // terminating zero.
    const auto containerWith = [] (const juce::String& information)
    {
        data::SerializedData serialized;
        data::SerializedSectionDataWriter writer (serialized);
        juce::MemoryBlock binary (80, true);
        writer.addSection (x47263_data::ProgramData::binaryTag, binary);
        writer.addSection (x47263_data::ProgramData::informationTag, information.toRawUTF8(), information.getNumBytesAsUTF8() + 1);
        writer.finish (x47263_data::ProgramData::topTag);
        return serialized.getBlock();
    };

    // The same container with harmless information must be accepted; otherwise the refusals below
    // could come from the container instead of the text.
    EXPECT_TRUE (x47263_data::programFromClipboardBytes (containerWith (programInformation ("Ann"))).has_value()) << "the fixture reads";

    for (const auto& text : {entityBomb ("zundra_ProgramInformation", "<Programmer>BOMB</Programmer>"),
                             externalEntity ("zundra_ProgramInformation", "<Programmer>BOMB</Programmer>"),
                             deeplyNested ("zundra_ProgramInformation", "<Programmer>BOMB</Programmer>")})
        EXPECT_FALSE (x47263_data::programFromClipboardBytes (containerWith (text)).has_value());

    // Nothing larger than a program could ever be is even parsed.
    EXPECT_FALSE (x47263_data::programFromClipboardBytes (juce::MemoryBlock (5 << 20, true)).has_value());
    // Empty input gives no program either, rather than a default one.
    EXPECT_FALSE (x47263_data::programFromClipboardBytes ({}).has_value());
}
