/*
 * Checks how library archives are written and read back. Small helpers compose manifest text and
 * entry bytes, the entries are packed into a zip in a temporary folder, and a reader opens the
 * result. One test goes the other way: it writes a default library and inspects the entry names,
 * their order and the manifest text. The others compare the reader's return code, programs or
 * preset numbers with expected values.
 */
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/ZipLibraryFile.h"
#include "support/TestSupport.h"
#include "support/ZipFixtures.h"

#include <gtest/gtest.h>

using namespace testing_support;
using x47263_file::ZipLibraryFileReader;

namespace
{
const char* const xmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

juce::String programEntry (const char* info, const char* binary)
{
    return juce::String ("<ProgramData><Information>") + info + "</Information><ProgramBinary>" + binary + "</ProgramBinary></ProgramData>";
}

// The defaults give a manifest the reader accepts, so a test changes just the part whose check it
// is after.
juce::String manifest (const juce::String& contents, const char* product = "zundra qx", const char* root = "VexaMSLibrarian_Data")
{
    return juce::String (xmlHeader) + "<" + root + "><Product>" + product + "</Product><Contents>" + contents + "</Contents></" + root + ">";
}

juce::MemoryBlock binaryOf (int size, char fill)
{
    juce::MemoryBlock b ((size_t) size);
    b.fillWith ((juce::uint8) fill);
    return b;
}

juce::MemoryBlock info (const char* programmer)
{
    return bytesOf (juce::String (xmlHeader) + "<zundra_ProgramInformation><Programmer>" + programmer
                    + "</Programmer><Comment>c</Comment></zundra_ProgramInformation>");
}

struct Archive
{
    explicit Archive (const std::vector<RawZipEntry>& entries)
    {
        const auto bytes = buildRawZip (entries);
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Must stay above the file, whose initialiser uses the folder: members are initialised in
    // declaration order.
    TemporaryFolder folder;
    juce::File file = folder / "archive.zdrlib";
};

// Puts the manifest last. The list is taken by value, so the caller's entries stay as they were
// and can be reused.
std::vector<RawZipEntry> withManifest (const juce::String& manifestText, std::vector<RawZipEntry> entries)
{
    entries.push_back (deflatedEntry ("FileInformation.xml", bytesOf (manifestText)));
    return entries;
}

// The order matters to callers that replace entries by index: 0 and 2 are the binaries of P0 and
// P1, 1 and 3 their information.
std::vector<RawZipEntry> twoPrograms()
{
    return { deflatedEntry ("P0.bin", binaryOf (80, 'a')), deflatedEntry ("P0.info", info ("First")),
             deflatedEntry ("P1.bin", binaryOf (80, 'b')), deflatedEntry ("P1.info", info ("Second")) };
}
} // namespace

TEST (LibraryArchive, ManifestAndEntriesAreWrittenInStandardForm)
{
    TemporaryFolder folder;
    const auto file = folder / "lib.zdrlib";
    const x47263_data::LibraryData library;
    ASSERT_EQ (x47263_file::LibraryFileWriter (&library).write (file), 0);

    MemoryBasedZipUncompressor zip (file);
    // Fourteen programs with two entries each, plus the manifest: 14 * 2 + 1 = 29. Program n has
    // its binary at index 2n and its information at 2n + 1, so index 27 belongs to program 13.
    ASSERT_EQ (zip.getNumEntries(), 29);
    EXPECT_EQ (zip.getEntries()[0].name, "Prog_000.prog_bin");
    EXPECT_EQ (zip.getEntries()[1].name, "Prog_000.prog_info");
    EXPECT_EQ (zip.getEntries()[27].name, "Prog_013.prog_info");
    EXPECT_EQ (zip.getEntries()[28].name, "FileInformation.xml");
    ASSERT_EQ (zip.uncompressAll(), "");

    // The text is compared with its CRLF line ends, blank line and indentation, so a change in the
    // XML formatting fails here too.
    const auto text = zip.getEntryData ("FileInformation.xml")->toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "\r\n"
                                  "<VexaMSLibrarian_Data>\r\n"
                                  "  <Product>zundra qx</Product>\r\n"
                                  "  <Contents NumProgramData=\"14\" NumPresetInformation=\"0\">\r\n"
                                  "    <ProgramData>\r\n"
                                  "      <Information>Prog_000.prog_info</Information>\r\n"
                                  "      <ProgramBinary>Prog_000.prog_bin</ProgramBinary>\r\n"
                                  "    </ProgramData>\r\n"))
        << text;
    EXPECT_TRUE (text.endsWith ("  </Contents>\r\n</VexaMSLibrarian_Data>\r\n"));

    const auto programInfo = *zip.getEntryData ("Prog_005.prog_info");
    EXPECT_NE (static_cast<const char*> (programInfo.getData())[programInfo.getSize() - 1], 0) << "no terminating zero in the archive";
}

TEST (LibraryArchive, ChecksInOrderWithTheirCodes)
{
    using namespace file;

    struct Case
    {
        const char* what;
        std::vector<RawZipEntry> entries;
        int expected;
    };

    auto shortBinary = twoPrograms();
    // Index 2 is P1.bin; 79 bytes is one short of the 80 that the other cases use.
    shortBinary[2] = deflatedEntry ("P1.bin", binaryOf (79, 'b'));

    // The product has to contain the expected name in the same letter case: "Vexa zundra qx mk2"
    // passes and "ZUNDRA QX" does not. The root tag may differ in case, but entry names may not,
    // so "p0.info" does not find "P0.info". Where a program and the preset information are both
    // missing, the preset code is expected although the program comes first in the manifest.
    const Case cases[] = {
        { "no manifest", twoPrograms(), ReadErrorFailedToParseXmlDocument },
        { "manifest not XML", withManifest ("<<<", twoPrograms()), ReadErrorFailedToParseXmlDocument },
        { "wrong root", withManifest (manifest ("", "zundra qx", "OtherRoot"), {}), ReadErrorInvalidXmlDocument },
        { "no Contents", withManifest (juce::String (xmlHeader) + "<VexaMSLibrarian_Data><Product>zundra qx</Product></VexaMSLibrarian_Data>", {}),
          ReadErrorInvalidXmlDocument },
        { "no Product", withManifest (juce::String (xmlHeader) + "<VexaMSLibrarian_Data><Contents/></VexaMSLibrarian_Data>", {}),
          ReadErrorInvalidXmlDocument },
        { "root in other letter case", withManifest (manifest ("", "zundra qx", "VEXAMSLIBRARIAN_DATA"), {}), ReadErrorNoError },
        { "product with more words", withManifest (manifest ("", "Vexa zundra qx mk2"), {}), ReadErrorNoError },
        { "product in capitals", withManifest (manifest ("", "ZUNDRA QX"), {}), ReadErrorDifferentTargetDevice },
        { "another instrument", withManifest (manifest ("", "zundra mini"), {}), ReadErrorDifferentTargetDevice },
        { "entry name in other case", withManifest (manifest (programEntry ("p0.info", "P0.bin")), twoPrograms()), ReadErrorProgramDataMissing },
        { "missing information entry", withManifest (manifest (programEntry ("P9.info", "P0.bin")), twoPrograms()), ReadErrorProgramDataMissing },
        { "binary of 79 bytes", withManifest (manifest (programEntry ("P1.info", "P1.bin")), shortBinary), ReadErrorFailedToReadProgramBinary },
        { "information not XML",
          withManifest (manifest (programEntry ("bad", "P0.bin")), { deflatedEntry ("P0.bin", binaryOf (80, 'a')), deflatedEntry ("bad", bytesOf ("x")) }),
          ReadErrorFailedToReadProgramInformation },
        { "information of the wrong root",
          withManifest (manifest (programEntry ("bad", "P0.bin")),
                        { deflatedEntry ("P0.bin", binaryOf (80, 'a')), deflatedEntry ("bad", bytesOf ("<Other/>")) }),
          ReadErrorFailedToReadProgramInformation },
        { "missing preset information", withManifest (manifest ("<PresetInformation><File>none.xml</File></PresetInformation>"), {}),
          ReadErrorFailedToReadPresetInformation },
        { "preset information of the wrong root",
          withManifest (manifest ("<PresetInformation><File>p.xml</File></PresetInformation>"), { deflatedEntry ("p.xml", bytesOf ("<Preset/>")) }),
          ReadErrorFailedToReadPresetInformation },
        { "preset information is checked before programs",
          withManifest (manifest (programEntry ("x", "y") + "<PresetInformation><File>none</File></PresetInformation>"), {}),
          ReadErrorFailedToReadPresetInformation },
        { "incomplete ProgramData elements are skipped",
          withManifest (manifest ("<ProgramData><Information>P0.info</Information></ProgramData><Other/>"), twoPrograms()), ReadErrorNoError },
    };

    for (const auto& c : cases)
    {
        const Archive archive (c.entries);
        EXPECT_EQ (ZipLibraryFileReader (archive.file).readArchive(), c.expected) << c.what;
    }

    TemporaryFolder folder;
    (folder / "text.zdrlib").replaceWithText ("not a zip");
    // A file that is no zip and a file that does not exist are expected to give the same code.
    EXPECT_EQ (ZipLibraryFileReader (folder / "text.zdrlib").readArchive(), ReadErrorFailedToUncompressZipFile);
    EXPECT_EQ (ZipLibraryFileReader (folder / "missing.zdrlib").readArchive(), ReadErrorFailedToUncompressZipFile);
}

// The manifest lists P1 before P0 while the archive stores them the other way round, so finding
// "Second" first shows that the manifest decides the order.
TEST (LibraryArchive, ProgramsComeInManifestOrderAndLongBinariesAreCut)
{
    auto entries = twoPrograms();
    // At 1024 bytes this binary is longer than the usual 80; unlike one of 79 bytes, it must not
    // make the read fail.
    entries[0] = deflatedEntry ("P0.bin", binaryOf (1024, 'a'));
    const Archive archive (withManifest (manifest (programEntry ("P1.info", "P1.bin") + programEntry ("P0.info", "P0.bin")), entries));

    ZipLibraryFileReader reader (archive.file);
    ASSERT_EQ (reader.readArchive(), 0);
    ASSERT_EQ (reader.getPrograms().size(), 2u);
    EXPECT_EQ (reader.getPrograms()[0].program.getInformation().Programmer, "Second");
    EXPECT_EQ (reader.getPrograms()[1].program.getInformation().Programmer, "First");
    EXPECT_EQ (reader.getPrograms()[1].program.getBinary()[79], 'a');
}

TEST (LibraryArchive, PresetInformationNumbers)
{
    struct Case
    {
        const char* children;
        int version, numOfProg;
    };

    // A number is read from the front of the text: leading spaces and a sign are taken and reading
    // stops at the first other character, so "3a" gives 3, "  -7" gives -7 and "+12x" gives 12.
    // Text that starts with no number gives 0. A missing element differs from an empty one:
    // NumOfProg is 500 when absent and 0 when empty. Element names match in either letter case.
    const Case cases[] = {
        { "<DataID>D</DataID>", 0, 500 },
        { "<Version>3a</Version><NumOfProg>14</NumOfProg>", 3, 14 },
        { "<version>  -7</version><NUMOFPROG>+12x</NUMOFPROG>", -7, 12 },
        { "<Version>abc</Version><NumOfProg></NumOfProg>", 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto presetXml = juce::String (xmlHeader) + "<zundra_Preset>" + c.children + "</zundra_Preset>";
        const Archive archive (withManifest (manifest ("<PresetInformation><File>p.xml</File></PresetInformation>"),
                                             { deflatedEntry ("p.xml", bytesOf (presetXml)) }));
        ZipLibraryFileReader reader (archive.file);
        // Stops the test on a failed read, before the index 0 below could reach into an empty
        // list.
        ASSERT_EQ (reader.readArchive(), 0) << c.children;
        EXPECT_EQ (reader.getPresetInformation()[0].information.Version, c.version) << c.children;
        EXPECT_EQ (reader.getPresetInformation()[0].information.NumOfProg, c.numOfProg) << c.children;
    }
}

TEST (LibraryArchive, ABombEntryGivesCode14)
{
    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream out (compressed, false);
        juce::GZIPCompressorOutputStream deflater (out, 1, juce::GZIPCompressorOutputStream::windowBitsRaw);
        // One MiB, written 20 times: 20 MiB of zeros, which deflate to a small fraction of that.
        juce::MemoryBlock zeros (1 << 20, true);

        for (int i = 0; i < 20; ++i)
            deflater.write (zeros.getData(), zeros.getSize());
    }

    // The manifest lists no programs, so the expected error has to come from unpacking the entry
    // and not from a program check.
    const Archive archive (withManifest (manifest (""), { RawZipEntry { "Prog_000.prog_bin", compressed, 8, 0xFFFFFFFFll, 0 } }));
    EXPECT_EQ (ZipLibraryFileReader (archive.file).readArchive(), file::ReadErrorFailedToUncompressZipFile);
}
