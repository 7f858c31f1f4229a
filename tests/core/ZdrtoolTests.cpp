/*
 * Runs the built zdrtool binary as a child process and checks its exit status, what it prints and
 * the files it leaves. The conversion tests write input into a temporary folder with the project's
 * own writers, run a command and read the result back to compare programs byte for byte, using a
 * patterned library in which a program in the wrong slot shows up. Other tests give broken input
 * or wrong arguments and expect a set status, a message and no output file. Outside programs, zip
 * and Python's csv module, check some formats independently.
 */
#include "file/DumpFiles.h"
#include "file/FactoryPreset.h"
#include "file/ProgramFiles.h"
#include "file/SysExFile.h"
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

    // Without entries the tool is started directly and inherits the test's environment unchanged.
    if (! environment.isEmpty())
    {
        command.add ("env");
        command.addArray (environment);
    }

    command.add (ZDRTOOL_PATH);
    command.addArray (arguments);
    juce::ChildProcess process;
    // One stream is captured, so a test of standard error sees the messages without the normal
    // output mixed in. EXPECT is used because the fatal ASSERT form needs a function that returns
    // void.
    EXPECT_TRUE (process.start (command, standardErrorOnly ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut));
    // Reading comes before waiting: it goes on until the child closes its output, while waiting
    // first could block a child whose pipe has filled up.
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
    // trimEnd takes off the last line break, which would otherwise add an empty line and upset the
    // count.
    auto lines = juce::StringArray::fromLines (list.out.trimEnd());
    // A heading line comes first, so program 0 is at index 1 and is shown as 001.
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
    // Slot 7 is the first of the second bank and shows as B1, since A1 to A7 are slots 0 to 6.
    // With the heading before it, it is at index 8 of the 15 lines.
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
    // 14 is given for a damaged library and for a missing program file alike.
    EXPECT_EQ (failed.exitCode, 14);
    EXPECT_TRUE (failed.out.contains ("The file could not be read. It may be missing or damaged.")) << failed.out;

    const auto missingProgram = zdrtool ({ "info", (folder / "nothing-here.zdrprog").getFullPathName() });
    EXPECT_EQ (missingProgram.exitCode, 14);

    // A SysEx file is converted, not listed; the message says how.
    (folder / "bank.syx").replaceWithText ("sysex");
    // The extension decides here: the content is plain text, yet the advice to convert is given,
    // with the bare file name rather than the path.
    const auto sysEx = zdrtool ({ "list", (folder / "bank.syx").getFullPathName() }, true);
    EXPECT_EQ (sysEx.exitCode, 2);
    EXPECT_TRUE (sysEx.out.contains ("zdrtool convert bank.syx OUT.zdrlib")) << sysEx.out;

    // A missing argument and an unknown command both count as wrong usage, 64, while --help is a
    // success and prints to standard output.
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
        // The factor 59 is odd, so the slots start with different bytes and a swapped or shifted
        // slot shows. Byte 2 of slot 9 is (531 + 22) & 0xFF = 41.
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

    // Arguments with a dot are taken for file names and put in the temporary folder; commands,
    // options and slot lists such as B1,A3 pass unchanged. The list is taken by value, so a case
    // table is not altered by the rewriting.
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
    // 100 bytes is the size of an edit-buffer dump: a program file has no slot, so the dump
    // carries no number.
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
        // Banks have seven slots, so B1 is 7 and A3 is 2. The two numbers differ where a program
        // moves: one.syx came from slot 9, and --slots B2 puts it in slot 8. A first number of -1
        // marks a program file, whose result has no slot.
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
            // A .syx result is turned into a library first, without --slots, so its own program
            // numbers decide the slots. check.zdrlib is replaced when a second case gets here.
            ASSERT_EQ (run ({ "convert", p.read, "check.zdrlib" }).exitCode, 0);
        }
        ASSERT_EQ (x47263_file::LibraryFileReader (&read).read (file.hasFileExtension (".syx") ? folder / "check.zdrlib" : file), 0);

        for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        {
            const auto it = std::find_if (p.slotFromSource.begin(), p.slotFromSource.end(), [slot] (auto e) { return e.first == slot; });
            // Slots the case does not name must hold the initial program, which shows that nothing
            // else was converted along with it.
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
    // bank.syx has 1428 bytes. Cutting off 30 leaves 13 whole dumps and 72 bytes of the last, and
    // the whole file must still be refused.
    ASSERT_TRUE ((folder / "bank.syx").loadFileAsData (bank));
    (folder / "truncated.syx").replaceWithData (bank.getData(), bank.getSize() - 30);
    (folder / "foreign.syx").replaceWithData ("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9);
    (folder / "damaged.zdrlib").replaceWithText ("not an archive");
    (folder / "preset.zdrpreset").replaceWithData (x47263_file::getFactoryPresetData().getData(), x47263_file::getFactoryPresetData().getSize());

    // Only a dump for a program number the library does not have: 0x4C, number 20.
    juce::MemoryBlock beyond (bank.getData(), 102);
    // Index 7 holds the program number. Slots end at 13, so 20 has nowhere to go, while the dump
    // itself stays well formed.
    static_cast<char*> (beyond.getData())[7] = 20;
    (folder / "beyond.syx").replaceWithData (beyond.getData(), beyond.getSize());

    const struct
    {
        // A library holds 14 programs, so a program file as output needs --slots to choose one,
        // and a program file as input takes a single slot.
        juce::StringArray arguments;
        // The status tells the kind of failure: 64 for the arguments, 73 for an output that cannot
        // be created, and the read error's own number when the input is at fault.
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
        // Works on a copy, so that the failure text can show the short names of the case instead
        // of full paths.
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
    // The home, config, cache and data folders all lie in one empty folder, so a command that
    // wrote to one of them would be caught by the count at the end.
    const juce::StringArray environment { "HOME=" + home.folder.getFullPathName(), "XDG_CONFIG_HOME=" + (home / "config").getFullPathName(),
                                          "XDG_CACHE_HOME=" + (home / "cache").getFullPathName(),
                                          "XDG_DATA_HOME=" + (home / "data").getFullPathName() };

    const juce::String receiveUsage = "usage: zdrtool receive OUT.zdrlib [--slots A1,B3,...] [--in NAME --out NAME]";
    const juce::String sendUsage = "usage: zdrtool send FILE [--slots A1,B3,...] [--no-verify] [--no-backup] [--in NAME --out NAME]";

    const struct
    {
        // Slot lists are refused when they are empty, name an unknown slot or name a slot twice;
        // A1,a1 counts as twice because case makes no difference.
        juce::StringArray arguments;
        // The comparison is exact, so a second line of output fails the case. receive and send
        // name the option that lacks its value, while diff and convert answer the same mistake
        // with their usage line.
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
    // Flipping one bit in slot 4 makes exactly one slot differ between the two files. a.zdrlib is
    // already written, so it keeps the original program.
    library.getProgram (4).getBinary()[70] ^= 1;
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "b.zdrlib"), 0);
    const auto a = (folder / "a.zdrlib").getFullPathName(), b = (folder / "b.zdrlib").getFullPathName();

    for (const auto& arguments : { juce::StringArray { "diff", "--json", a, b }, juce::StringArray { "diff", a, "--json", b } })
    {
        const auto diff = zdrtool (arguments);
        // Status 1 is how diff reports a difference, not a failure; the JSON on standard output
        // still has to parse.
        EXPECT_EQ (diff.exitCode, 1) << diff.out;
        EXPECT_EQ ((int) juce::JSON::parse (diff.out)["differing"], 1) << diff.out;
    }

    const auto converted = zdrtool ({ "convert", "--slots", "A5", a, (folder / "a5.zdrprog").getFullPathName() });
    ASSERT_EQ (converted.exitCode, 0) << converted.out;
    x47263_data::ProgramData program;
    ASSERT_EQ (x47263_file::ProgramFileReader (&program).read (folder / "a5.zdrprog"), 0);
    // Compared with a fresh library, because the one above was changed in this very slot, A5,
    // after a.zdrlib was written.
    EXPECT_EQ (program.getBinary(), makeDistinctLibrary().getProgram (4).getBinary());
}

//==============================================================================
namespace
{
/** Runs a program no one here wrote with the arguments; its standard output, or the exit code in the text on failure. */
juce::String runPeer (const juce::StringArray& command, const juce::File& folder)
{
    // sh takes the folder as $0 and the command as "$@", so neither is parsed as shell text and
    // spaces in them do no harm. exec puts the program in the shell's place, so its exit code is
    // the one seen.
    juce::StringArray full { "sh", "-c", "cd \"$0\" && exec \"$@\"", folder.getFullPathName() };
    full.addArray (command);
    juce::ChildProcess process;

    // No stream flags are given, so JUCE collects standard error along with standard output, and a
    // complaint shows up in the text.
    if (! process.start (full))
        return "could not start";

    const auto out = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    // On failure the text starts with the exit code, so a caller that compares the output fails
    // and shows the cause.
    return process.getExitCode() == 0 ? out : "exit " + juce::String (process.getExitCode()) + ": " + out;
}

// Compares the program bytes slot by slot, not the authors, which dumps do not carry. A failed
// ASSERT leaves this helper but not the test that called it.
void expectSameBinaries (const juce::File& file, const x47263_data::LibraryData& expected)
{
    x47263_data::LibraryData read;
    ASSERT_EQ (x47263_file::LibraryFileReader (&read).read (file), 0) << file.getFileName();

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        EXPECT_EQ (read.getProgram (slot).getBinary(), expected.getProgram (slot).getBinary()) << file.getFileName() << " slot " << slot;
}
} // namespace

TEST (ZdrtoolConvert, MidiZipAndHexTextInMidiNamesAndCsvOut)
{
    TemporaryFolder folder;
    auto library = makeDistinctLibrary();
    // Name, author and comment hold what a CSV writer has to quote or encode: commas, quotes, a
    // line break and characters outside ASCII.
    library.getProgram (0).setNameBytes ({ "Soft, Warm", 10 });
    library.getProgram (0).getInformation().Programmer = juce::String::fromUTF8 ("\xe5\xb1\xb1\xe7\x94\xb0 \"Yama\"");
    library.getProgram (0).getInformation().Comment = "Pad, slow\nattack";
    library.getProgram (1).setNameBytes ({ "Bell", 4 });
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "bank.zdrlib"), 0);

    const auto run = [&] (const juce::String& in, const juce::String& out) {
        return zdrtool ({ "convert", (folder / in).getFullPathName(), (folder / out).getFullPathName() });
    };

    ASSERT_EQ (run ("bank.zdrlib", "bank.mid").exitCode, 0);
    ASSERT_EQ (run ("bank.mid", "from-mid.zdrlib").exitCode, 0);
    expectSameBinaries (folder / "from-mid.zdrlib", library);

    // Hex text as a forum shows it, and a zip made by Info-ZIP's zip.
    ASSERT_EQ (run ("bank.zdrlib", "bank.syx").exitCode, 0);
    juce::MemoryBlock syx;
    ASSERT_TRUE ((folder / "bank.syx").loadFileAsData (syx));
    // The heading has letters such as b and a that are also hex digits, and they must not be taken
    // for part of the dump that follows.
    ASSERT_TRUE ((folder / "forum.txt").replaceWithText ("My bank:\r\n" + juce::String::toHexString (syx.getData(), (int) syx.getSize()).toUpperCase()));
    ASSERT_EQ (run ("forum.txt", "from-text.zdrlib").exitCode, 0);
    expectSameBinaries (folder / "from-text.zdrlib", library);
    // With -q zip stays silent, so an empty string means it succeeded without a word on either
    // stream.
    ASSERT_EQ (runPeer ({ "zip", "-q", "pack.zip", "bank.syx" }, folder.folder), "");
    ASSERT_EQ (run ("pack.zip", "from-zip.zdrlib").exitCode, 0);
    expectSameBinaries (folder / "from-zip.zdrlib", library);

    // Writing a .txt file gives the list of names, one line for each slot, while reading one looks
    // for hex text.
    ASSERT_EQ (run ("bank.zdrlib", "names.txt").exitCode, 0);
    const auto names = juce::StringArray::fromLines ((folder / "names.txt").loadFileAsString().trimEnd());
    ASSERT_EQ (names.size(), 14);
    EXPECT_EQ (names[0], "A1 Soft, Warm");
    EXPECT_EQ (names[1], "A2 Bell");

    // The list as Python's csv module reads it, byte order mark taken off by its codec.
    ASSERT_EQ (run ("bank.zdrlib", "list.csv").exitCode, 0);
    juce::MemoryBlock csv;
    ASSERT_TRUE ((folder / "list.csv").loadFileAsData (csv));
    ASSERT_GT (csv.getSize(), 3u);
    // The 29 bytes are the 3 of the byte order mark and the 26 of the heading line with its CR LF.
    EXPECT_EQ (std::memcmp (csv.getData(), "\xEF\xBB\xBF" "Slot,Name,Author,Comment\r\n", 29), 0);
    // newline='' leaves line breaks inside quoted fields to the csv module, so the comment with a
    // break stays one field. json.dumps writes characters outside ASCII as escapes, so the
    // author's name passes through the pipe as plain ASCII.
    const auto rows = runPeer ({ "python3", "-c",
                                 "import csv, json, sys\n"
                                 "rows = list(csv.reader(open('list.csv', encoding='utf-8-sig', newline='')))\n"
                                 "print(json.dumps(rows[:3]))" },
                               folder.folder);
    const auto parsed = juce::JSON::parse (rows);
    ASSERT_EQ (parsed.size(), 3) << rows;
    EXPECT_EQ (parsed[0][3].toString(), "Comment");
    EXPECT_EQ (parsed[1][0].toString(), "A1");
    EXPECT_EQ (parsed[1][1].toString(), "Soft, Warm");
    EXPECT_EQ (parsed[1][2].toString(), library.getProgram (0).getInformation().Programmer);
    EXPECT_EQ (parsed[1][3].toString(), "Pad, slow\nattack");
    EXPECT_EQ (parsed[2][1].toString(), "Bell");
}

TEST (ZdrtoolImport, WritesALibraryPerFourteenProgramsAndExitsByWhatItFound)
{
    TemporaryFolder folder;
    const auto library = makeDistinctLibrary();
    const auto in = folder / "in";
    ASSERT_TRUE (in.getChildFile ("sub").createDirectory());
    ASSERT_EQ (x47263_file::writeSysExFile (in.getChildFile ("bank.syx"), x47263_file::makeSysExProgramDumps (library, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 })), 0);
    juce::MemoryBlock edits = x47263_file::makeSysExEditBufferDump (library.getProgram (3));
    // An edit-buffer dump is 100 bytes, so this appends one whole dump and the file carries two
    // programs without numbers.
    edits.append (x47263_file::makeSysExEditBufferDump (library.getProgram (4)).getData(), 100);
    ASSERT_EQ (x47263_file::writeSysExFile (in.getChildFile ("sub/edits.mid"), x47263_file::makeMidiFileOfDumps (edits)), 0);
    ASSERT_TRUE ((folder / "foreign.syx").replaceWithData ("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9));
    juce::MemoryBlock bank;
    ASSERT_TRUE (in.getChildFile ("bank.syx").loadFileAsData (bank));
    // 150 bytes are one whole dump of 102 and 48 bytes of the second. The whole one must not be
    // taken either.
    ASSERT_TRUE ((folder / "cut.syx").replaceWithData (bank.getData(), 150));

    // The folder gives 14 + 2 = 16 programs, hence two libraries, the second holding 2. A run that
    // finds no program ends with 65 and a path that does not exist with 66; in that last case
    // nothing is written, though the other path is good.
    const struct
    {
        juce::StringArray paths;
        int exitCode;
        // Some of these texts run over a line break, to check that a file's counts stand right
        // under its name.
        std::vector<const char*> printed;
        std::vector<const char*> written;
    } cases[] = {
        { { "in" }, 0,
          { "in/bank.syx\n    14 program dumps, 0 edit-buffer dumps", "in/sub/edits.mid\n    0 program dumps, 2 edit-buffer dumps",
            "Programs found: 16, in 2 sources. Libraries of 14: 2.\nThe last library holds 2 programs", "out/edits.zdrlib: 2 programs (partial)" },
          { "bank.zdrlib", "edits.zdrlib" } },
        { { "foreign.syx" }, 65, { "0 program dumps, 0 edit-buffer dumps, 0 global dumps, 1 other messages skipped", "Programs found: 0" }, {} },
        { { "cut.syx", "foreign.syx" }, 65, { "cut.syx\n    damaged, nothing taken: A Zundra QX dump in the file is incomplete", "Damaged files: 1." }, {} },
        { { "in", "missing" }, 66, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paths.joinIntoString (" "));
        const auto out = folder / "out";
        // Removes what an earlier case left, so the count starts from zero and the import has to
        // make the folder itself.
        out.deleteRecursively();
        juce::StringArray arguments { "import" };

        for (const auto& path : c.paths)
            arguments.add ((folder / path).getFullPathName());

        arguments.addArray ({ "--to", out.getFullPathName() });
        // A cache folder inside the temporary one keeps the run away from the user's own cache.
        const auto result = zdrtool (arguments, false, { "XDG_CACHE_HOME=" + (folder / "no-cache").getFullPathName() });
        EXPECT_EQ (result.exitCode, c.exitCode) << result.out;

        for (const auto* text : c.printed)
            EXPECT_TRUE (result.out.contains (text)) << text << "\n" << result.out;

        // The count catches extra libraries that the check by name below would miss.
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), (int) c.written.size());

        for (const auto* name : c.written)
            EXPECT_TRUE (out.getChildFile (name).existsAsFile()) << name;
    }

    const auto usage = zdrtool ({ "import", (folder / "in").getFullPathName() }, true);
    EXPECT_EQ (usage.exitCode, 64);
    EXPECT_TRUE (usage.out.contains ("usage: zdrtool import PATH... --to FOLDER")) << usage.out;
}
