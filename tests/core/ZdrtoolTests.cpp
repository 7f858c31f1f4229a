#include "file/FactoryPreset.h"
#include "file/ProgramFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::TemporaryFolder;

namespace
{
struct Result
{
    int exitCode;
    juce::String out;
};

Result zdrtool (const juce::StringArray& arguments, bool standardErrorOnly = false)
{
    juce::StringArray command { ZDRTOOL_PATH };
    command.addArray (arguments);
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command, standardErrorOnly ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut));
    const auto out = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    return { (int) process.getExitCode(), out };
}
} // namespace

TEST (Zdrtool, ListsTheFactoryPresetAsThePresetWindowWould)
{
    TemporaryFolder folder;
    const auto data = x47263_file::getFactoryPresetData();
    (folder / "factory.zdrpreset").replaceWithData (data.getData(), data.getSize());

    x47263_data::PresetData preset;
    ASSERT_EQ (x47263_file::PresetFileReader (&preset).read (folder / "factory.zdrpreset"), 0);

    const auto list = zdrtool ({ "list", (folder / "factory.zdrpreset").getFullPathName() });
    ASSERT_EQ (list.exitCode, 0);
    auto lines = juce::StringArray::fromLines (list.out.trimEnd());
    ASSERT_EQ (lines.size(), 1 + preset.getInformation().NumOfProg);

    const auto& first = preset.getProgram (0);
    EXPECT_TRUE (lines[1].startsWith ("001   " + first.getName())) << lines[1];
    EXPECT_TRUE (lines[1].contains (" " + first.getVco1ModeText() + " ")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith (first.getInformation().Programmer)) << lines[1];

    const auto info = zdrtool ({ "info", (folder / "factory.zdrpreset").getFullPathName() });
    ASSERT_EQ (info.exitCode, 0);
    EXPECT_TRUE (info.out.contains ("Kind:      preset file")) << info.out;
    EXPECT_TRUE (info.out.contains ("Product:   zundra qx"));
    EXPECT_TRUE (info.out.contains ("Programs:  500"));
    EXPECT_TRUE (info.out.contains ("DataID:    " + preset.getInformation().DataID));
}

TEST (Zdrtool, ListsALibraryBySlot)
{
    TemporaryFolder folder;
    x47263_data::LibraryData library;
    library.getProgram (7).setNameBytes ({ "Bee One", 7 });
    library.getProgram (7).getBinary()[63] = 1;
    library.getProgram (7).getInformation().Programmer = "Ann";
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "lib.zdrlib"), 0);

    const auto list = zdrtool ({ "list", (folder / "lib.zdrlib").getFullPathName() });
    ASSERT_EQ (list.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (list.out.trimEnd());
    ASSERT_EQ (lines.size(), 15);
    EXPECT_TRUE (lines[1].startsWith ("A1    init")) << lines[1];
    EXPECT_EQ (lines[8].trimEnd(), "B1    Bee One           TRI.    DUET    8      30 BPM   Ann");
}

TEST (Zdrtool, AFileThatDoesNotReadExitsWithItsReadError)
{
    TemporaryFolder folder;
    (folder / "text.zdrlib").replaceWithText ("hello");

    const auto failed = zdrtool ({ "list", (folder / "text.zdrlib").getFullPathName() }, true);
    EXPECT_EQ (failed.exitCode, 14);
    EXPECT_TRUE (failed.out.contains ("The file could not be read. It may be missing or damaged.")) << failed.out;

    const auto missingProgram = zdrtool ({ "info", (folder / "nothing-here.zdrprog").getFullPathName() });
    EXPECT_EQ (missingProgram.exitCode, 14);

    EXPECT_EQ (zdrtool ({ "list" }).exitCode, 64);
    EXPECT_EQ (zdrtool ({ "frobnicate" }).exitCode, 64);

    const auto help = zdrtool ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.out.contains ("info FILE")) << help.out;
    EXPECT_TRUE (help.out.contains ("list FILE"));
}
