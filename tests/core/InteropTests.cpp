/*
 * Proves that the archive code agrees with independent zip tools in both directions. The first
 * test writes files with the program's own writers and lets the tools check, list and extract
 * them; the other two let the tools make archives and read those with the program's own readers.
 * run() starts each tool and returns its exit code, and TemporaryFolder gives each test its own
 * place for files. The tools must be installed, since a command that cannot start fails the test.
 */
#include "file/FileErrors.h"
#include "file/MemoryBasedZipUncompressor.h"
#include "file/ProgramFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Archives checked by, and made by, tools no one here wrote: Info-ZIP's unzip, zipinfo and
// zip, and Python's zipfile.

using testing_support::TemporaryFolder;

namespace
{
const juce::File peerScript = juce::File (ZUNDRA_TEST_SOURCE_DIR).getChildFile ("interop/zip_peer.py");

// Returns the exit code of the command, or -1 if it could not be started. The arguments stay
// separate strings, so a path with spaces needs no quoting.
int run (const juce::StringArray& command, juce::String& output, const juce::File& workingFolder = {})
{
    juce::StringArray full;

    // With sh -c, the first argument after the script becomes $0, here the folder, and the rest
    // become $@, the command itself. exec replaces the shell, so the exit code read below is the
    // command's own.
    if (workingFolder != juce::File())
        full.addArray ({ "sh", "-c", "cd \"$0\" && exec \"$@\"", workingFolder.getFullPathName() });

    full.addArray (command);
    juce::ChildProcess process;

    if (! process.start (full))
        return -1;

    // The output is read before waiting, because a tool that fills the pipe would block and never
    // finish if nobody emptied it.
    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return (int) process.getExitCode();
}

x47263_data::PresetData samplePreset()
{
    x47263_data::PresetData preset;
    preset.getInformation().DataID = "INTEROP";
    preset.getInformation().NumOfProg = 500;

    for (int i = 0; i < 500; ++i)
    {
        // The cast keeps the low eight bits, so program 300 stores 300 - 256 = 44. The author
        // text, with its two-byte UTF-8 letter and the full number, still tells programs 44 and
        // 300 apart.
        preset.getProgram (i).getBinary()[20] = (juce::uint8) i;
        preset.getProgram (i).getInformation().Programmer = juce::String::fromUTF8 ("Zo\xc3\xab ") + juce::String (i);
    }

    return preset;
}
} // namespace

TEST (Interop, OurFilesPassUnzipZipinfoAndPythonZipfile)
{
    TemporaryFolder folder;
    const auto preset = samplePreset();
    const x47263_data::LibraryData library;
    ASSERT_EQ (x47263_file::PresetFileWriter (&preset).write (folder / "p.zdrpreset"), 0);
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "l.zdrlib"), 0);

    for (const auto* name : { "p.zdrpreset", "l.zdrlib" })
    {
        const auto file = folder / name;
        juce::String output;

        ASSERT_EQ (run ({ "unzip", "-t", file.getFullPathName() }, output), 0) << output;
        EXPECT_TRUE (output.contains ("No errors detected")) << output;

        ASSERT_EQ (run ({ "zipinfo", file.getFullPathName() }, output), 0) << output;
        EXPECT_TRUE (output.contains ("Prog_000.prog_bin")) << output;
        EXPECT_TRUE (output.contains ("13-Jan-01 00:00 Prog_000.prog_bin")) << "the fixed date: " << output;

        // One folder per archive, because both contain entries of the same name, such as
        // Prog_000.prog_bin.
        const auto extracted = folder / (juce::String (name) + ".python");
        ASSERT_EQ (run ({ "python3", peerScript.getFullPathName(), "check", file.getFullPathName(), extracted.getFullPathName() }, output), 0)
            << output;

        // Every entry Python extracted has the bytes we meant.
        MemoryBasedZipUncompressor ours (file);
        ASSERT_EQ (ours.uncompressAll(), "");
        // The script's output is read as its entry count. The loop below walks only the entries
        // our reader found, so this comparison is what catches one that only Python saw.
        EXPECT_EQ (output.trim().getIntValue(), ours.getNumEntries());

        for (const auto& entry : ours.getEntries())
        {
            juce::MemoryBlock fromPython;
            ASSERT_TRUE (extracted.getChildFile (entry.name).loadFileAsData (fromPython)) << entry.name;
            ASSERT_EQ (fromPython, *ours.getEntryData (entry.name)) << entry.name;
        }
    }
}

TEST (Interop, ArchivesMadeByPythonZipfileRead)
{
    TemporaryFolder folder;
    juce::String output;
    ASSERT_EQ (run ({ "python3", peerScript.getFullPathName(), "make", folder.folder.getFullPathName() }, output), 0) << output;

    // Stored and deflated entries, an entry in a folder, a directory entry, a comment of
    // 300 bytes; the same archive written with data descriptors.
    for (const auto* name : { "python.zdrlib", "descriptors.zdrlib" })
    {
        // A fresh library for each archive, so values read from the first cannot make the second
        // pass.
        x47263_data::LibraryData library;
        ASSERT_EQ (x47263_file::LibraryFileReader (&library).read (folder / name), 0) << name;
        EXPECT_EQ (library.getProgram (0).getBinary()[0], 0x11) << name;
        EXPECT_EQ (library.getProgram (0).getInformation().Programmer, "Stored");
        // Byte 79 is the last of the 80, so this also shows that the deflated entry was unpacked
        // to its end.
        EXPECT_EQ (library.getProgram (1).getBinary()[79], 0x22);
        EXPECT_EQ (library.getProgram (1).getInformation().Programmer, "Deflated");
        EXPECT_EQ (library.getProgram (1).getInformation().Comment, "from python");
    }

    // A comment too long for the end-record search: refused as not an archive.
    x47263_data::LibraryData library;
    EXPECT_EQ (x47263_file::LibraryFileReader (&library).read (folder / "longcomment.zdrlib"), file::ReadErrorFailedToUncompressZipFile);
}

TEST (Interop, ArchiveMadeByInfoZipRead)
{
    TemporaryFolder folder;
    const auto source = folder / "source";
    (source.getChildFile ("progs")).createDirectory();

    const auto header = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    juce::MemoryBlock binary (80);
    binary.fillWith (0x5A);
    source.getChildFile ("progs/A.bin").replaceWithData (binary.getData(), binary.getSize());
    source.getChildFile ("progs/A.info").replaceWithText (header + "<zundra_ProgramInformation><Programmer>Info-ZIP</Programmer><Comment>"
                                                          + juce::String::repeatedString ("long comment ", 40)
                                                          + "</Comment></zundra_ProgramInformation>");
    // The manifest refers to its files by paths relative to the archive root. That is why zip runs
    // below with the source folder as working folder: the entries must be named progs/A.info and
    // progs/A.bin.
    source.getChildFile ("FileInformation.xml")
        .replaceWithText (header + "<VexaMSLibrarian_Data><Product>zundra qx</Product><Contents><ProgramData>"
                          "<Information>progs/A.info</Information><ProgramBinary>progs/A.bin</ProgramBinary>"
                          "</ProgramData></Contents></VexaMSLibrarian_Data>");

    const auto archive = folder / "infozip.zdrprog";
    juce::String output;
    // -r descends into progs and also stores an entry for the folder itself, which makes four
    // entries. -X leaves out extra file attributes.
    ASSERT_EQ (run ({ "zip", "-r", "-X", archive.getFullPathName(), "FileInformation.xml", "progs" }, output, source), 0) << output;
    // printf writes 300 zeros, which zip -z takes from standard input as the archive comment. The
    // comment follows the end record, so a reader cannot expect that record in the last 22 bytes
    // of the file.
    ASSERT_EQ (run ({ "sh", "-c", "printf '%0300d' 0 | zip -z \"$0\"", archive.getFullPathName() }, output), 0) << output;

    MemoryBasedZipUncompressor zip (archive);
    EXPECT_EQ (zip.getNumEntries(), 4) << "the manifest, the folder and two files";

    x47263_data::ProgramData program;
    ASSERT_EQ (x47263_file::ProgramFileReader (&program).read (archive), 0);
    EXPECT_EQ (program.getBinary()[40], 0x5A);
    EXPECT_EQ (program.getInformation().Programmer, "Info-ZIP");
    EXPECT_TRUE (program.getInformation().Comment.startsWith ("long comment long comment"));
}
