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

/** Runs zdrtool; environment (NAME=VALUE entries) is set for it alone, through env(1). */
Result zdrtool (const juce::StringArray& arguments, bool standardErrorOnly = false, const juce::StringArray& environment = {})
{
    juce::StringArray command;

    if (! environment.isEmpty())
    {
        command.add ("env");
        command.addArray (environment);
    }

    command.add (ZDRTOOL_PATH);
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

    // A SysEx file is converted, not listed; the message says how.
    (folder / "bank.syx").replaceWithText ("sysex");
    const auto sysEx = zdrtool ({ "list", (folder / "bank.syx").getFullPathName() }, true);
    EXPECT_EQ (sysEx.exitCode, 2);
    EXPECT_TRUE (sysEx.out.contains ("zdrtool convert bank.syx OUT.zdrlib")) << sysEx.out;

    EXPECT_EQ (zdrtool ({ "list" }).exitCode, 64);
    EXPECT_EQ (zdrtool ({ "frobnicate" }).exitCode, 64);

    const auto help = zdrtool ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.out.contains ("info FILE")) << help.out;
    EXPECT_TRUE (help.out.contains ("list FILE"));
}

//==============================================================================
namespace
{
x47263_data::LibraryData makeDistinctLibrary()
{
    x47263_data::LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
    {
        auto& binary = library.getProgram (slot).getBinary();
        for (size_t i = 0; i < binary.size(); ++i)
            binary[i] = (juce::uint8) ((slot * 59 + (int) i * 11) & 0xFF);
        library.getProgram (slot).getInformation().Programmer = "Ann";
    }

    return library;
}
} // namespace

TEST (ZdrtoolConvert, LibraryProgramAndSysExConvertBothWays)
{
    TemporaryFolder folder;
    const auto library = makeDistinctLibrary();
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "bank.zdrlib"), 0);
    ASSERT_EQ (x47263_file::ProgramFileWriter (&library.getProgram (9)).write (folder / "one.zdrprog"), 0);

    const auto run = [&] (juce::StringArray arguments) {
        for (auto& a : arguments)
            if (a.contains ("."))
                a = (folder / a).getFullPathName();
        return zdrtool (arguments);
    };

    const auto toSysEx = run ({ "convert", "bank.zdrlib", "bank.syx" });
    ASSERT_EQ (toSysEx.exitCode, 0);
    EXPECT_TRUE (toSysEx.out.contains ("14 programs")) << toSysEx.out;
    EXPECT_EQ ((folder / "bank.syx").getSize(), 14 * 102);

    ASSERT_EQ (run ({ "convert", "bank.syx", "back.zdrlib" }).exitCode, 0);
    x47263_data::LibraryData back;
    ASSERT_EQ (x47263_file::LibraryFileReader (&back).read (folder / "back.zdrlib"), 0);
    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        EXPECT_EQ (back.getProgram (slot).getBinary(), library.getProgram (slot).getBinary()) << slot;

    // A program file is an edit-buffer dump, and comes back from one.
    ASSERT_EQ (run ({ "convert", "one.zdrprog", "one.syx" }).exitCode, 0);
    EXPECT_EQ ((folder / "one.syx").getSize(), 100);
    ASSERT_EQ (run ({ "convert", "one.syx", "again.zdrprog" }).exitCode, 0);
    x47263_data::ProgramData program;
    ASSERT_EQ (x47263_file::ProgramFileReader (&program).read (folder / "again.zdrprog"), 0);
    EXPECT_EQ (program.getBinary(), library.getProgram (9).getBinary());

    // --slots picks library slots, places an edit-buffer dump or gives a program its slot.
    const struct
    {
        juce::StringArray arguments;
        const char* read;
        std::vector<std::pair<int, int>> slotFromSource; ///< slot in the result, slot of the source library
    } placed[] = {
        { { "convert", "bank.zdrlib", "two.syx", "--slots", "B1,A3" }, "two.syx", { { 7, 7 }, { 2, 2 } } },
        { { "convert", "one.syx", "placed.zdrlib", "--slots", "B2" }, "placed.zdrlib", { { 8, 9 } } },
        { { "convert", "one.zdrprog", "numbered.syx", "--slots", "A7" }, "numbered.syx", { { 6, 9 } } },
        { { "convert", "bank.zdrlib", "b3.zdrprog", "--slots", "B3" }, "b3.zdrprog", { { -1, 9 } } },
    };

    for (const auto& p : placed)
    {
        const auto result = run (p.arguments);
        ASSERT_EQ (result.exitCode, 0) << p.arguments.joinIntoString (" ");
        const auto file = folder / p.read;

        if (file.hasFileExtension (".zdrprog"))
        {
            x47263_data::ProgramData read;
            ASSERT_EQ (x47263_file::ProgramFileReader (&read).read (file), 0);
            EXPECT_EQ (read.getBinary(), library.getProgram (p.slotFromSource.front().second).getBinary());
            continue;
        }

        x47263_data::LibraryData read;
        if (file.hasFileExtension (".syx"))
        {
            ASSERT_EQ (run ({ "convert", p.read, "check.zdrlib" }).exitCode, 0);
        }
        ASSERT_EQ (x47263_file::LibraryFileReader (&read).read (file.hasFileExtension (".syx") ? folder / "check.zdrlib" : file), 0);

        for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        {
            const auto it = std::find_if (p.slotFromSource.begin(), p.slotFromSource.end(), [slot] (auto e) { return e.first == slot; });
            const auto& expected = it != p.slotFromSource.end() ? library.getProgram (it->second).getBinary() : x47263_data::getInitialProgram();
            EXPECT_EQ (read.getProgram (slot).getBinary(), expected) << p.arguments.joinIntoString (" ") << " slot " << slot;
        }
    }
}

TEST (ZdrtoolConvert, BadInputExitsWithAMessageAndWritesNothing)
{
    TemporaryFolder folder;
    const auto library = makeDistinctLibrary();
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "bank.zdrlib"), 0);
    ASSERT_EQ (x47263_file::ProgramFileWriter (&library.getProgram (0)).write (folder / "one.zdrprog"), 0);
    ASSERT_EQ (zdrtool ({ "convert", (folder / "bank.zdrlib").getFullPathName(), (folder / "bank.syx").getFullPathName() }).exitCode, 0);

    juce::MemoryBlock bank;
    ASSERT_TRUE ((folder / "bank.syx").loadFileAsData (bank));
    (folder / "truncated.syx").replaceWithData (bank.getData(), bank.getSize() - 30);
    (folder / "foreign.syx").replaceWithData ("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9);
    (folder / "damaged.zdrlib").replaceWithText ("not an archive");
    (folder / "preset.zdrpreset").replaceWithData (x47263_file::getFactoryPresetData().getData(), x47263_file::getFactoryPresetData().getSize());

    // Only a dump for a program number the library does not have: 0x4C, number 20.
    juce::MemoryBlock beyond (bank.getData(), 102);
    static_cast<char*> (beyond.getData())[7] = 20;
    (folder / "beyond.syx").replaceWithData (beyond.getData(), beyond.getSize());

    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        { { "convert" }, 64, "usage: zdrtool convert IN OUT" },
        { { "convert", "bank.zdrlib" }, 64, "usage: zdrtool convert IN OUT" },
        { { "convert", "bank.zdrlib", "out.syx", "extra.syx" }, 64, "usage" },
        { { "convert", "bank.zdrlib", "out.syx", "--slots" }, 64, "usage" },
        { { "convert", "bank.zdrlib", "out.syx", "--slots", "C9" }, 64, "usage" },
        { { "convert", "bank.zdrlib", "out.wav" }, 64, "told by their extension" },
        { { "convert", "preset.zdrpreset", "out.syx" }, 64, "told by their extension" },
        { { "convert", "bank.zdrlib", "out.zdrprog" }, 64, "choose one with --slots" },
        { { "convert", "one.zdrprog", "out.syx", "--slots", "A1,A2" }, 64, "one slot" },
        { { "convert", "missing.syx", "out.zdrlib" }, 1, "could not be opened" },
        { { "convert", "foreign.syx", "out.zdrlib" }, 17, "no Zundra QX program dumps" },
        { { "convert", "truncated.syx", "out.zdrlib" }, 19, "incomplete" },
        { { "convert", "beyond.syx", "out.zdrlib" }, 12, "invalid program number" },
        { { "convert", "damaged.zdrlib", "out.syx" }, 14, "may be missing or damaged" },
        { { "convert", "bank.zdrlib", "no-such-folder/out.syx" }, 73, "could not be created" },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        for (auto& a : arguments)
            if (a.contains ("."))
                a = (folder / a).getFullPathName();

        // An existing output stays as it was.
        (folder / "out.syx").replaceWithText ("old");
        const auto failed = zdrtool (arguments, true);
        const auto name = c.arguments.joinIntoString (" ");
        EXPECT_EQ (failed.exitCode, c.exitCode) << name;
        EXPECT_TRUE (failed.out.contains (c.message)) << name << ": " << failed.out;
        EXPECT_EQ ((folder / "out.syx").loadFileAsString(), "old") << name;
        EXPECT_FALSE ((folder / "out.zdrlib").exists()) << name;
        EXPECT_FALSE ((folder / "out.zdrprog").exists()) << name;
        EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << name << ": no temporary file stays";
    }
}

//==============================================================================
// Each command checks its arguments before it reads a file or opens a port: the line that
// tells what is wrong, or the command's usage line, and exit status 64.
TEST (Zdrtool, WrongUsageExitsWithTheFaultOrTheUsageLine)
{
    TemporaryFolder home;
    const juce::StringArray environment { "HOME=" + home.folder.getFullPathName(), "XDG_CONFIG_HOME=" + (home / "config").getFullPathName(),
                                          "XDG_CACHE_HOME=" + (home / "cache").getFullPathName(),
                                          "XDG_DATA_HOME=" + (home / "data").getFullPathName() };

    const juce::String receiveUsage = "usage: zdrtool receive OUT.zdrlib [--slots A1,B3,...] [--in NAME --out NAME]";
    const juce::String sendUsage = "usage: zdrtool send FILE [--slots A1,B3,...] [--no-verify] [--no-backup] [--in NAME --out NAME]";

    const struct
    {
        juce::StringArray arguments;
        juce::String message; ///< all that is printed on standard error
    } cases[] = {
        { { "info" }, "usage: zdrtool info FILE" },
        { { "info", "a.zdrlib", "b.zdrlib" }, "usage: zdrtool info FILE" },
        { { "list" }, "usage: zdrtool list FILE" },
        { { "ports", "extra" }, "usage: zdrtool ports" },
        { { "scan", "--json" }, "usage: zdrtool scan" },
        { { "doctor", "extra" }, "usage: zdrtool doctor" },
        { { "history", "extra" }, "usage: zdrtool history" },
        { { "index", "extra" }, "usage: zdrtool index [--rebuild]" },
        { { "index", "--rebuild", "--json" }, "usage: zdrtool index [--rebuild]" },
        { { "search" }, "usage: zdrtool search TEXT [--json]" },
        { { "search", "--json" }, "usage: zdrtool search TEXT [--json]" },
        { { "search", "one", "two" }, "usage: zdrtool search TEXT [--json]" },
        { { "duplicates", "--rebuild" }, "usage: zdrtool duplicates [--json]" },
        { { "diff", "a.zdrlib" }, "usage: zdrtool diff A B [--json]" },
        { { "diff", "a.zdrlib", "--slots" }, "usage: zdrtool diff A B [--json]" },
        { { "diff", "--json", "a.zdrlib", "b.zdrlib", "c.zdrlib" }, "usage: zdrtool diff A B [--json]" },
        { { "convert", "a.zdrlib", "--slots" }, "usage: zdrtool convert IN OUT [--slots A1,B3,...]" },
        { { "convert", "a.zdrlib", "b.syx", "--in", "x" }, "usage: zdrtool convert IN OUT [--slots A1,B3,...]" },
        { { "convert", "--slots", "A1,A1", "a.zdrlib", "b.syx" }, "usage: zdrtool convert IN OUT [--slots A1,B3,...]" },
        { { "receive" }, receiveUsage },
        { { "receive", "out.zdrlib", "--no-verify" }, receiveUsage },
        { { "receive", "out.zdrlib", "--slots", "A1,Z9" }, receiveUsage },
        { { "receive", "out.zdrlib", "--slots", "," }, receiveUsage },
        { { "receive", "out.zdrlib", "--slots" }, "zdrtool receive: --slots needs a value" },
        { { "receive", "out.zdrlib", "--in", "x", "--out" }, "zdrtool receive: --out needs a value" },
        { { "receive", "out.zdrlib", "--in", "x" }, "zdrtool receive: give both --in and --out, or neither for the device search" },
        { { "receive", "--out", "y", "--slots", "A1", "--in" }, "zdrtool receive: --in needs a value" },
        { { "send", "--no-verify", "--no-backup" }, sendUsage },
        { { "send", "a.zdrlib", "b.zdrlib" }, sendUsage },
        { { "send", "a.zdrlib", "--slots", "A1,a1" }, sendUsage },
        { { "send", "a.zdrlib", "--no-backup", "--in" }, "zdrtool send: --in needs a value" },
        { { "send", "a.zdrlib", "--out", "y" }, "zdrtool send: give both --in and --out, or neither for the device search" },
    };

    for (const auto& c : cases)
    {
        const auto run = zdrtool (c.arguments, true, environment);
        EXPECT_EQ (run.exitCode, 64) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (run.out, c.message + "\n") << c.arguments.joinIntoString (" ");
    }

    EXPECT_EQ (home.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "a refused command writes nothing";
}

// Options stand anywhere among the files, and flags are told from the files by name.
TEST (Zdrtool, OptionsAndFlagsStandAnywhereAmongTheFiles)
{
    TemporaryFolder folder;
    auto library = makeDistinctLibrary();
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "a.zdrlib"), 0);
    library.getProgram (4).getBinary()[70] ^= 1;
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "b.zdrlib"), 0);
    const auto a = (folder / "a.zdrlib").getFullPathName(), b = (folder / "b.zdrlib").getFullPathName();

    for (const auto& arguments : { juce::StringArray { "diff", "--json", a, b }, juce::StringArray { "diff", a, "--json", b } })
    {
        const auto diff = zdrtool (arguments);
        EXPECT_EQ (diff.exitCode, 1) << diff.out;
        EXPECT_EQ ((int) juce::JSON::parse (diff.out)["differing"], 1) << diff.out;
    }

    const auto converted = zdrtool ({ "convert", "--slots", "A5", a, (folder / "a5.zdrprog").getFullPathName() });
    ASSERT_EQ (converted.exitCode, 0) << converted.out;
    x47263_data::ProgramData program;
    ASSERT_EQ (x47263_file::ProgramFileReader (&program).read (folder / "a5.zdrprog"), 0);
    EXPECT_EQ (program.getBinary(), makeDistinctLibrary().getProgram (4).getBinary());
}
