/*
 * Writes library, program and preset files into temporary folders and reads them back, also with a
 * reader of another kind, since they share one zip-based container. The numbered programs differ
 * in name, one binary byte and texts, so a comparison shows which program landed in which slot.
 * Further tests fix the extension rule, the numbering of the error keys, and what remains in
 * memory or on disk after a failed read or write.
 */
#include "file/FileReaderWriter.h"
#include "file/ProgramFiles.h"
#include "file/ZipLibraryFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace x47263_file;
using testing_support::TemporaryFolder;
using x47263_data::ProgramData;

namespace
{
// The length in characters equals the length in bytes only because the name is plain ASCII. The
// number is cut to one byte in the binary, so 256 would store 0 there, while name and texts still
// differ. The comment holds a three-byte UTF-8 character so that round trips cover text beyond
// ASCII.
ProgramData programNumbered (int n)
{
    ProgramData program;
    const auto name = "Prog " + juce::String (n);
    program.setNameBytes ({ name.toRawUTF8(), (size_t) name.length() });
    program.getBinary()[70] = (juce::uint8) n;
    program.getInformation().Programmer = "Author " + juce::String (n);
    program.getInformation().Comment = juce::String::fromUTF8 ("Comment \xe2\x99\xaa ") + juce::String (n);
    return program;
}

// A library file holding any number of programs, as another tool might write.
juce::File writeArchiveWith (const juce::File& file, int numPrograms)
{
    ZipLibraryFileWriter writer;

    for (int i = 0; i < numPrograms; ++i)
        writer.addProgram (programNumbered (i));

    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    // The file is returned even if writing failed.
    EXPECT_EQ (writer.writeToFile (file), 0);
    return file;
}

x47263_data::PresetData presetWith (int numOfProg)
{
    x47263_data::PresetData preset;
    auto& info = preset.getInformation();
    info.DataID = "ID-1";
    info.Name = "Name";
    info.Author = "Author";
    info.Copyright = "(c) us";
    info.Date = "2024-01-01";
    info.Prefix = "P";
    info.Version = 7;
    info.NumOfProg = numOfProg;

    // Fills indexes 0, 37, 74 and so on up to 481 and leaves the others at their default. Most of
    // these lie beyond a small NumOfProg, so losing programs past that number would be noticed.
    for (int i = 0; i < 500; i += 37)
        preset.getProgram (i) = programNumbered (i);

    return preset;
}
} // namespace

TEST (Files, ExtensionChecker)
{
    // The extension may be given with or without its dot; the last check of this test passes it
    // with one.
    const file::FileExtensionChecker library ("zdrlib");
    EXPECT_EQ (library.getExtension(), ".zdrlib");

    const juce::File folder ("/some/folder");
    // Only the part from the last dot on is replaced, so "My.Bank" loses ".Bank". A name whose
    // only dot comes first counts as having no extension and gets one appended.
    const std::pair<const char*, const char*> cases[] = {
        { "Bank", "Bank.zdrlib" }, { "Bank.zdrlib", "Bank.zdrlib" }, { "Bank.old", "Bank.zdrlib" },
        { "My.Bank", "My.zdrlib" }, { ".Bank", ".Bank.zdrlib" },
    };

    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ (library.getFileWithExtension (folder.getChildFile (chosen)), folder.getChildFile (expected)) << chosen;

    EXPECT_EQ (file::FileExtensionChecker (".zdrprog").getFileWithExtension (folder.getChildFile ("Lead.txt")), folder.getChildFile ("Lead.zdrprog"));
}

// Keys are looked up by number, so one inserted in the middle would shift all that follow. The
// samples on both sides of 13/14 and at the end would show that, and 25, just past the last key,
// gives an empty string.
TEST (Files, ErrorKeysKeepTheirPlaces)
{
    EXPECT_EQ (file::getReadErrorKey (0), "ReadErrorNoError");
    EXPECT_EQ (file::getReadErrorKey (13), "ReadErrorDifferentTargetDevice");
    EXPECT_EQ (file::getReadErrorKey (14), "ReadErrorFailedToUncompressZipFile");
    EXPECT_EQ (file::getReadErrorKey (22), "ReadErrorFailedToImportPresetData");
    EXPECT_EQ (file::getReadErrorKey (23), "ReadErrorFailedToImportMapData");
    EXPECT_EQ (file::getReadErrorKey (24), "ReadErrorNotRegularFile");
    EXPECT_EQ (file::getReadErrorKey (25), "");
    EXPECT_EQ (file::getWriteErrorKey (1), "WriteErrorDeleteFile");
    EXPECT_EQ (file::getWriteErrorKey (3), "WriteErrorWriteData");
}

TEST (Files, LibraryRoundTrip)
{
    TemporaryFolder folder;
    x47263_data::LibraryData library;

    for (int slot = 0; slot < 14; ++slot)
        library.getProgram (slot) = programNumbered (slot);

    ASSERT_EQ (LibraryFileWriter (&library).write (folder / "a.zdrlib"), 0);

    x47263_data::LibraryData loaded;
    ASSERT_EQ (LibraryFileReader (&loaded).read (folder / "a.zdrlib"), 0);
    EXPECT_EQ (loaded, library);
}

TEST (Files, LibraryReaderTakesAtMostFourteenPrograms)
{
    TemporaryFolder folder;

    // Covers an empty archive, a single program, a partly filled library and more programs than
    // there are slots. With 20, the first fourteen are taken and the rest ignored.
    for (int count : { 0, 1, 3, 20 })
    {
        x47263_data::LibraryData library;

        // Every slot starts with recognisable content, so a slot that the reader failed to reset
        // would still show program 99.
        for (int slot = 0; slot < 14; ++slot)
            library.getProgram (slot) = programNumbered (99);

        ASSERT_EQ (LibraryFileReader (&library).read (writeArchiveWith (folder / "n.zdrlib", count)), 0);

        for (int slot = 0; slot < 14; ++slot)
        {
            if (slot < count)
                EXPECT_EQ (library.getProgram (slot), programNumbered (slot)) << count << "/" << slot;
            else
                EXPECT_EQ (library.getProgram (slot).getBinary(), x47263_data::getInitialProgram()) << count << "/" << slot;
        }
    }
}

TEST (Files, ProgramReader)
{
    TemporaryFolder folder;
    const auto written = programNumbered (5);
    ASSERT_EQ (ProgramFileWriter (&written).write (folder / "one.zdrprog"), 0);

    x47263_data::LibraryData library;
    ASSERT_EQ (LibraryFileReader (&library).read (folder / "one.zdrprog"), 0) << "a program file opened as a library";
    EXPECT_EQ (library.getProgram (0), written);
    EXPECT_EQ (library.getProgram (1).getBinary(), x47263_data::getInitialProgram());

    auto program = programNumbered (1);
    // An archive without programs gives an error, and the caller's program must keep its old
    // value, which the next line checks.
    EXPECT_EQ (ProgramFileReader (&program).read (writeArchiveWith (folder / "none.zdrprog", 0)), file::ReadErrorProgramDataMissing);
    EXPECT_EQ (program, programNumbered (1)) << "untouched";

    const auto preset = presetWith (3);
    ASSERT_EQ (PresetFileWriter (&preset).write (folder / "p.zdrpreset"), 0);
    ASSERT_EQ (ProgramFileReader (&program).read (folder / "p.zdrpreset"), 0) << "a preset file read as a program";
    // Of the preset's programs the reader takes the first one, index 0.
    EXPECT_EQ (program, programNumbered (0));
}

TEST (Files, PresetRoundTripKeepsNumOfProgAndAll500Programs)
{
    TemporaryFolder folder;
    const auto preset = presetWith (14);
    ASSERT_EQ (PresetFileWriter (&preset).write (folder / "p.zdrpreset"), 0);

    ZipLibraryFileReader archive (folder / "p.zdrpreset");
    ASSERT_EQ (archive.readArchive(), 0);
    // All 500 programs are stored although NumOfProg says 14: that number is information carried
    // along, not a limit on what is written.
    EXPECT_EQ (archive.getPrograms().size(), 500u);

    MemoryBasedZipUncompressor zip (folder / "p.zdrpreset");
    // Two entries for each of the 500 programs plus the two information files make 1002.
    // PresetInformation.xml has to come first and FileInformation.xml last, at index 1001.
    ASSERT_EQ (zip.getNumEntries(), 1002);
    EXPECT_EQ (zip.getEntries().front().name, "PresetInformation.xml");
    EXPECT_EQ (zip.getEntries()[1001].name, "FileInformation.xml");
    zip.uncompressAll();
    EXPECT_TRUE (zip.getEntryData ("FileInformation.xml")->toString().contains (
        "NumProgramData=\"500\" NumPresetInformation=\"1\">\r\n    <PresetInformation>\r\n      <File>PresetInformation.xml</File>"));
    // Compares the whole text, so element order, indentation and the \r\n line ends are all part
    // of the format being fixed here.
    EXPECT_EQ (zip.getEntryData ("PresetInformation.xml")->toString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<zundra_Preset>\r\n  <DataID>ID-1</DataID>\r\n  <Name>Name</Name>\r\n"
               "  <Author>Author</Author>\r\n  <Version>7</Version>\r\n  <NumOfProg>14</NumOfProg>\r\n  <Date>2024-01-01</Date>\r\n"
               "  <Prefix>P</Prefix>\r\n  <Copyright>(c) us</Copyright>\r\n</zundra_Preset>\r\n");

    x47263_data::PresetData loaded;
    ASSERT_EQ (PresetFileReader (&loaded).read (folder / "p.zdrpreset"), 0);
    EXPECT_EQ (loaded.getInformation(), preset.getInformation());

    // ASSERT stops at the first difference instead of reporting up to 500 of them.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ (loaded.getProgram (i), preset.getProgram (i)) << i;
}

TEST (Files, PresetReaderWithoutInformationResetsAndGives18)
{
    TemporaryFolder folder;
    auto preset = presetWith (3);
    // The archive opens but has no preset information, so the reader reports that and leaves the
    // preset reset. Program 37 was filled by presetWith, so finding the initial program there
    // shows that the programs were reset as well.
    EXPECT_EQ (PresetFileReader (&preset).read (writeArchiveWith (folder / "lib.zdrlib", 2)), file::ReadErrorPresetInformationMissing);
    EXPECT_EQ (preset.getInformation().DataID, "");
    EXPECT_EQ (preset.getInformation().Version, 0);
    EXPECT_EQ (preset.getInformation().NumOfProg, 500);
    EXPECT_EQ (preset.getProgram (37).getBinary(), x47263_data::getInitialProgram());

    // In contrast, a file that cannot be opened as an archive leaves the caller's preset
    // information as it was.
    auto untouched = presetWith (3);
    EXPECT_EQ (PresetFileReader (&untouched).read (folder / "missing.zdrpreset"), file::ReadErrorFailedToUncompressZipFile);
    EXPECT_EQ (untouched.getInformation(), presetWith (3).getInformation());
}

TEST (Files, FailedWritesLeaveTheOldFileAsItWas)
{
    TemporaryFolder folder;
    const auto target = folder / "keep.zdrlib";
    const x47263_data::LibraryData original;
    ASSERT_EQ (LibraryFileWriter (&original).write (target), 0);

    juce::MemoryBlock before;
    target.loadFileAsData (before);

    x47263_data::LibraryData changed;
    changed.getProgram (0) = programNumbered (1);

    {
        // The limit is smaller than a library file, so the write breaks off part way. The braces
        // keep it to this one write.
        const testing_support::ScopedFileSizeLimit diskFull (100);
        EXPECT_EQ (LibraryFileWriter (&changed).write (target), file::WriteErrorWriteData);
    }

    juce::MemoryBlock after;
    target.loadFileAsData (after);
    EXPECT_EQ (after, before) << "byte for byte";
    // Counted once without and once with hidden files, because a leftover temporary file could be
    // hidden and escape the first count.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";

    // A target that cannot be replaced (a folder of that name), and a folder that does not exist.
    (folder / "taken.zdrprog").createDirectory();
    const ProgramData program;
    EXPECT_EQ (ProgramFileWriter (&program).write (folder / "taken.zdrprog"), file::WriteErrorDeleteFile);
    // The writer does not create missing parent folders; it reports that the file could not be
    // opened.
    EXPECT_EQ (ProgramFileWriter (&program).write ((folder / "no such folder").getChildFile ("a.zdrprog")), file::WriteErrorOpenFile);
}
