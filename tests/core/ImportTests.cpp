/*
 * Feeds ProgramImporter with files on disk and checks the report for each source as well as the
 * programs collected. The first test goes the whole way, from a mixed folder tree through the
 * import to libraries of fourteen that are saved and read again. Archives come from the external
 * zip and python3 commands, started through a shell, so the tests need both installed. The other
 * tests cover archives that must be refused, nesting depth, and paths that are missing or hold
 * nothing to import.
 */
#include "file/DumpFiles.h"
#include "file/ProgramFiles.h"
#include "file/ProgramImport.h"
#include "file/ZipLibraryFile.h"
#include "midi/InstrumentMessages.h"
#include "support/MidiFileFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace midi_file_fixtures;
using testing_support::TemporaryFolder;
using x47263_file::ImportResult;
using x47263_file::ProgramImporter;

namespace
{
/** Runs a program no one here wrote (zip, Python's zipfile) in a folder; its exit code. */
int runTool (const juce::StringArray& command, const juce::File& folder, juce::String* output = nullptr)
{
    // With sh -c, the first argument after the script becomes $0 and the rest become $@. Folder
    // and command are thus passed as arguments rather than pasted into the script, and spaces in a
    // path do no harm. exec replaces the shell, so the exit code is the tool's own; if cd fails,
    // the tool is not run.
    juce::StringArray full { "sh", "-c", "cd \"$0\" && exec \"$@\"", folder.getFullPathName() };
    full.addArray (command);
    juce::ChildProcess process;

    if (! process.start (full))
        return -1;

    // The output is read to its end before waiting, because a tool that fills the pipe would block
    // and never finish.
    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);

    if (output != nullptr)
        *output = text;

    return (int) process.getExitCode();
}

// Creates missing parent folders, so callers can name a deep path directly. A failed ASSERT leaves
// only this helper: the test is marked as failed but goes on.
void writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

// Places the dumps directly behind one another in the order the slots are given, which is also the
// order in which the import has to find them.
Bytes dumpsOf (const x47263_data::LibraryData& library, std::initializer_list<int> slots)
{
    std::vector<Bytes> dumps;

    for (auto slot : slots)
        dumps.push_back (programDump (library, slot));

    return join (dumps);
}

Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

// Two digits and a space for each byte, so 0xF0 0x05 becomes "f0 05 ". Without the padding the 5
// would stand alone as a single digit.
juce::String hexOf (const Bytes& bytes)
{
    juce::String text;

    for (auto byte : bytes)
        text << juce::String::toHexString ((int) byte).paddedLeft ('0', 2) << " ";

    return text;
}

/** A zip made by Python's zipfile from (name, bytes) pairs; names are stored as given. */
void pythonZip (const juce::File& zip, const std::vector<std::pair<juce::String, Bytes>>& entries)
{
    // The contents are staged in files named 0, 1, 2 and so on, and only the zip entry gets the
    // real name. Names such as "../../outside.syx" are therefore never used as paths on disk. The
    // script rebuilds this folder name from the zip's path, so the ".entries" suffix must match in
    // both places.
    const auto staging = zip.getSiblingFile (zip.getFileName() + ".entries");
    juce::StringArray command { "python3", "-c",
                                "import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    for i, name in enumerate(sys.argv[2:]):\n"
                                "        z.writestr(zipfile.ZipInfo(name), open('%s/%d' % (sys.argv[1] + '.entries', i), 'rb').read(), zipfile.ZIP_DEFLATED)\n",
                                zip.getFullPathName() };

    for (size_t i = 0; i < entries.size(); ++i)
    {
        writeBytes (staging.getChildFile (juce::String ((int) i)), entries[i].second);
        command.add (entries[i].first);
    }

    juce::String output;
    ASSERT_EQ (runTool (command, zip.getParentDirectory(), &output), 0) << output;
    staging.deleteRecursively();
}
} // namespace

// A collector's folder: every kind of file, at several depths, an archive made by Info-ZIP's
// zip, a damaged file, notes and a hidden folder.
TEST (Import, AFolderTreeOfEveryKindGivesItsReportThenLibrariesOfFourteen)
{
    TemporaryFolder folder;
    const auto top = folder / "collection";
    // Three different libraries make it possible to tell from a program's data which file it came
    // from.
    const auto a = distinctLibrary (1), b = distinctLibrary (2), c = distinctLibrary (3);
    const uint8_t global[x47263_midi::globalDataSize] = { 7 };
    const auto globalDump = x47263_midi::makeGlobalDump (0, global);

    // Fourteen program dumps, one global dump and one message of another kind, which the report
    // must count separately as 14, 1 and 1.
    writeBytes (top.getChildFile ("1 bank.syx"), join ({ dumpsOf (a, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }), globalDump,
                                                         { 0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7 } }));
    const auto edits = join ({ editBufferDump (b.getProgram (0)), editBufferDump (b.getProgram (1)), editBufferDump (b.getProgram (2)) });
    writeBytes (top.getChildFile ("sub/2 edits.mid"), toBytes (x47263_file::makeMidiFileOfDumps ({ edits.data(), edits.size() })));
    // A dump written as hex digits between ordinary sentences; the importer has to find it in the
    // text.
    const auto forum = "Posted by someone:\n" + hexOf (programDump (b, 3)) + "\nHave fun";
    writeBytes (top.getChildFile ("sub/deeper/3 forum.txt"), { forum.toRawUTF8(), forum.toRawUTF8() + forum.getNumBytesAsUTF8() });
    writeBytes (top.getChildFile ("notes.txt"), { 'n', 'o', 't', 'e', 's' });
    // Neither this hidden folder nor the picture below may show up anywhere, not even in the count
    // of files without SysEx.
    writeBytes (top.getChildFile (".hidden/x.syx"), programDump (c, 0));
    writeBytes (top.getChildFile ("cover.png"), { 0x89, 'P', 'N', 'G' });
    const auto cut = midiFile (0, { track ({ f0Event (0, slice (programDump (c, 1), 1, 102)) }) });
    // Nine bytes are missing at the end, so the file has to be reported as cut short and yield no
    // program.
    writeBytes (top.getChildFile ("5 broken.mid"), slice (cut, 0, cut.size() - 9));

    // Lies beside the collection, not in it, so the importer reaches these files only through the
    // archive.
    const auto staging = folder / "staging";
    writeBytes (staging.getChildFile ("a.syx"), dumpsOf (b, { 4, 5 }));
    writeBytes (staging.getChildFile ("folder/b.mid"), toBytes (x47263_file::makeMidiFileOfDumps (x47263_file::makeSysExProgramDumps (b, { 6 }))));
    writeBytes (staging.getChildFile ("folder/readme.txt"), { 'h', 'i' });
    // The data contains an 0xF0 byte, yet the entry must be neither reported as a source nor
    // counted.
    writeBytes (staging.getChildFile ("__MACOSX/._a.syx"), { 0x00, 0x05, 0x16, 0x07, 0xF0, 0x01 });
    ASSERT_EQ (x47263_file::LibraryFileWriter (&c).write (staging.getChildFile ("ours.zdrlib")), 0);
    juce::String output;
    // Zipping "." from inside the staging folder stores relative names such as "folder/b.mid",
    // which the source names below rely on.
    ASSERT_EQ (runTool ({ "zip", "-q", "-r", top.getChildFile ("4 pack.zip").getFullPathName(), "." }, staging, &output), 0) << output;

    ProgramImporter importer;
    ASSERT_TRUE (importer.addPath (top));
    const auto& result = importer.getResult();

    struct Expected
    {
        const char* source;
        int programDumps, editBufferDumps, globalDumps, foreign;
        const char* problem;
    };

    // The row order is part of the test: a folder's own files by name, then its subfolders. An
    // entry in an archive is named as archive, colon, path inside.
    const Expected expected[] = {
        { "collection/1 bank.syx", 14, 0, 1, 1, "" },
        { "4 pack.zip:a.syx", 2, 0, 0, 0, "" },
        { "4 pack.zip:folder/b.mid", 1, 0, 0, 0, "" },
        { "4 pack.zip:ours.zdrlib", 14, 0, 0, 0, "" },
        { "collection/5 broken.mid", 0, 0, 0, 0, "MidiFileErrorCutShort" },
        { "sub/2 edits.mid", 0, 3, 0, 0, "" },
        { "sub/deeper/3 forum.txt", 1, 0, 0, 0, "" },
    };

    // The loop below indexes both lists, so a different count has to stop the test here. The
    // message prints the report with the bare keys instead of translated text.
    ASSERT_EQ (result.sources.size(), std::size (expected)) << x47263_file::formatImportReport (result, [] (const juce::String& k) { return k; });

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        const auto& source = result.sources[i];
        SCOPED_TRACE (e.source);
        // Only the end is compared, because the start of the path depends on where the temporary
        // folder lies.
        EXPECT_TRUE (source.getSourceName().endsWith (e.source)) << source.getSourceName();
        EXPECT_EQ (source.programDumps, e.programDumps);
        EXPECT_EQ (source.editBufferDumps, e.editBufferDumps);
        EXPECT_EQ (source.globalDumps, e.globalDumps);
        EXPECT_EQ (source.foreignMessages, e.foreign);
        EXPECT_EQ (source.problemKey, e.problem);
    }

    EXPECT_EQ (result.filesWithoutSysEx, 2); // notes.txt and the archive's readme.txt
    EXPECT_EQ (result.countDamaged(), 1);
    EXPECT_TRUE (result.unreadablePaths.isEmpty());

    // In file order: the bank, the archive's entries by name, then the folders below.
    std::vector<const x47263_data::ProgramData*> order;
    for (int s = 0; s < 14; ++s)
        order.push_back (&a.getProgram (s));
    for (int s : { 4, 5, 6 })
        order.push_back (&b.getProgram (s));
    for (int s = 0; s < 14; ++s)
        order.push_back (&c.getProgram (s));
    for (int s : { 0, 1, 2, 3 })
        order.push_back (&b.getProgram (s));

    // 14 from the bank, 3 dumps and 14 library programs from the archive, 3 edit buffers and 1
    // from the text make 35.
    ASSERT_EQ (result.programs.size(), order.size());

    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_TRUE (result.programs[i].program.getBinary() == order[i]->getBinary()) << i;

    // The 35 programs are cut in order, without regard to their sources. The first library is the
    // bank, the second holds the three archive dumps and eleven programs of c, and the third holds
    // the last three of c and four of b, hence 7.
    const auto libraries = x47263_file::makeImportedLibraries (result.programs);
    ASSERT_EQ (libraries.size(), 3u);
    EXPECT_EQ (libraries[2].programCount, 7);

    // Saved into a folder, twice: the second time beside the first files, never over them.
    const auto out = folder / "out";
    juce::Array<juce::File> written;
    ASSERT_EQ (x47263_file::saveImportedLibraries (libraries, out, written), 0);
    ASSERT_EQ (x47263_file::saveImportedLibraries (libraries, out, written), 0);
    // Both calls append to the same array, so indexes 0 to 2 belong to the first save and 3 to 5
    // to the second.
    ASSERT_EQ (written.size(), 6);
    // A library is named after the source of its first program. The third begins with c's twelfth
    // program, which came from ours.zdrlib.
    EXPECT_EQ (written[0].getFileName(), "1 bank.zdrlib");
    EXPECT_EQ (written[1].getFileName(), "a.zdrlib");
    EXPECT_EQ (written[2].getFileName(), "ours.zdrlib");
    EXPECT_EQ (written[3].getFileName(), "1 bank 2.zdrlib");
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 6);

    x47263_file::ZipLibraryFileReader last (written[2]);
    ASSERT_EQ (last.readArchive(), 0);
    // Having only seven programs, the library is marked as partial and lists the slots that were
    // really filled.
    EXPECT_EQ (last.getLibraryInformation()["Partial"], "yes");
    EXPECT_EQ (last.getLibraryInformation()["Slots"], "A1,A2,A3,A4,A5,A6,A7");
    EXPECT_TRUE (last.getPrograms()[6].program.getBinary() == b.getProgram (3).getBinary());
    // Index 7 is the first slot without an imported program and holds a default one, so the Slots
    // entry is what tells filler from content.
    EXPECT_TRUE (last.getPrograms()[7].program.getBinary() == x47263_data::ProgramData().getBinary());

    x47263_file::ZipLibraryFileReader first (written[0]);
    ASSERT_EQ (first.readArchive(), 0);
    // A full library carries no such mark; asking for it gives an empty value.
    EXPECT_EQ (first.getLibraryInformation()["Partial"], "");
}

// Archives made to attack, and archives inside archives, by Python's zipfile.
TEST (Import, HostileArchivesAreRefusedWholeAndArchivesInsideArchivesAreOpened)
{
    TemporaryFolder folder;
    const auto library = distinctLibrary (4);
    const auto good = programDump (library, 2);

    // 20 MiB of zeros deflate to a few kilobytes.
    pythonZip (folder / "bomb.zip", { { "good.syx", good }, { "bomb.syx", Bytes (20 * 1024 * 1024, 0) } });
    // A good entry stands beside the bad one, so zero programs in the result shows that the
    // archive is refused as a whole and not just entry by entry.
    pythonZip (folder / "slip.zip", { { "good.syx", good }, { "../../outside.syx", good } });
    pythonZip (folder / "absolute.zip", { { "/tmp/outside.syx", good } });
    pythonZip (folder / "inner.zip", { { "x.syx", good } });
    juce::MemoryBlock inner;
    ASSERT_TRUE ((folder / "inner.zip").loadFileAsData (inner));
    // Each archive is read back as bytes and packed into the next, giving inner.zip inside
    // outer.zip inside deep.zip.
    pythonZip (folder / "outer.zip", { { "inner.zip", toBytes (inner) } });
    juce::MemoryBlock outer;
    ASSERT_TRUE ((folder / "outer.zip").loadFileAsData (outer));
    pythonZip (folder / "deep.zip", { { "outer.zip", toBytes (outer) } });
    // A library file under a .zip name must be read as a library: the report names one source with
    // 14 programs instead of listing the entries.
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (folder / "renamed.zip"), 0);
    writeBytes (folder / "text.zip", { 'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p' });

    struct Case
    {
        const char* file;
        const char* source;
        const char* problem;
        int programs;
    };

    // A refused archive is reported under its own name, not that of the offending entry. One
    // archive inside another is opened, but a third level is too deep, and the source name then
    // shows the path down to the archive that was refused.
    const Case cases[] = {
        { "bomb.zip", "bomb.zip", "ImportProblemArchiveTooLarge", 0 },
        { "slip.zip", "slip.zip", "ImportProblemPathOutside", 0 },
        { "absolute.zip", "absolute.zip", "ImportProblemPathOutside", 0 },
        { "outer.zip", "outer.zip:inner.zip:x.syx", "", 1 },
        { "deep.zip", "deep.zip:outer.zip:inner.zip", "ImportProblemArchiveTooDeep", 0 },
        { "renamed.zip", "renamed.zip", "", 14 },
        { "text.zip", "text.zip", "ReadErrorFailedToUncompressZipFile", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // A new importer for each case, because one importer gathers the results of several
        // addPath calls, as the next test shows.
        ProgramImporter importer;
        ASSERT_TRUE (importer.addPath (folder / c.file));
        const auto& result = importer.getResult();
        ASSERT_EQ (result.sources.size(), 1u);
        EXPECT_TRUE (result.sources[0].getSourceName().endsWith (c.source)) << result.sources[0].getSourceName();
        EXPECT_EQ (result.sources[0].problemKey, c.problem);
        EXPECT_EQ ((int) result.programs.size(), c.programs);
    }
}

TEST (Import, NamedPathsThatDoNotReadAreListedAndNamedFilesAlwaysReported)
{
    TemporaryFolder folder;
    writeBytes (folder / "empty.txt", { 'h', 'i' });

    ProgramImporter importer;
    // A missing path makes addPath return false and is listed, but the importer stays usable and
    // takes the next file.
    EXPECT_FALSE (importer.addPath (folder / "missing.syx"));
    EXPECT_TRUE (importer.addPath (folder / "empty.txt"));
    const auto& result = importer.getResult();

    ASSERT_EQ (result.unreadablePaths.size(), 1);
    EXPECT_TRUE (result.unreadablePaths[0].endsWith ("missing.syx"));
    // A file named on its own is always in the report, even with nothing in it.
    ASSERT_EQ (result.sources.size(), 1u);
    EXPECT_EQ (result.sources[0].programs(), 0);
    // A readable file without dumps counts as empty, not as damaged.
    EXPECT_FALSE (result.sources[0].isDamaged());

    // The lookup function returns the key itself, so the check does not depend on the wording of
    // any translation.
    const auto report = x47263_file::formatImportReport (result, [] (const juce::String& key) { return key; });
    EXPECT_TRUE (report.contains ("ImportReportUnreadable")) << report;
}
