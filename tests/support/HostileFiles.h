/*
 * Builds library archives in memory, most of them damaged or oversized in one chosen place, and
 * pairs each with an expected read result. Small text builders produce the manifest, program and
 * preset XML, archiveWithTexts() packs such texts into a zip, and hostileFiles() collects the
 * variants. Text passed as "inside" carries the marker BOMB, which each XML builder replaces with
 * its own payload. Nothing is cached, so each call of hostileFiles() builds the whole set again,
 * including the large entries.
 */
#pragma once

#include "file/FileErrors.h"
#include "support/ZipFixtures.h"
#include <string>
#include <utility>
#include <vector>

/** Library files made to hurt a reader: entity bombs in every XML place, deep nesting,
    counts and sizes that lie, truncated and overlapping zip records. Each comes with the
    code every reader must give for it. */
namespace testing_support
{
// Each entity is ten references to the one before: lol1 is 10 "lol"s, lol2 is 100, and lol9 is
// 1,000,000,000, about 3 GB of text once expanded.
inline juce::String entityBomb (const juce::String& root, const juce::String& inside)
{
    // The classic: ten levels of ten references, a billion "lol"s from a few hundred bytes.
    juce::String dtd = "<!ENTITY lol \"lol\">";
    // Level 1 has to refer to the base entity; after that this holds the name defined in the
    // previous round.
    juce::String previous = "lol";

    for (int level = 1; level <= 9; ++level)
    {
        const auto name = "lol" + juce::String (level);
        dtd << "<!ENTITY " << name << " \"" << juce::String::repeatedString ("&" + previous + ";", 10) << "\">";
        previous = name;
    }

    // Declaring the entities costs a parser little. Only the reference put in place of BOMB starts
    // the expansion, so "inside" must contain that marker.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [" + dtd + "]>\n<" + root + ">" + inside.replace ("BOMB", "&lol9;") + "</" +
           root + ">";
}

// A parser that resolves SYSTEM entities would copy a local file's text into the field where BOMB
// stood.
inline juce::String externalEntity (const juce::String& root, const juce::String& inside)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n<" + root + ">" +
           inside.replace ("BOMB", "&secret;") + "</" + root + ">";
}

// The XML is well formed; only its depth is extreme. A parser or tree walk that recurses once per
// element needs a stack frame for each level, and "inside" ends up below all of them, no longer
// directly under the root.
inline juce::String deeplyNested (const juce::String& root, const juce::String& inside, int depth = 100000)
{
    return "<" + root + ">" + juce::String::repeatedString ("<a>", depth) + inside.replace ("BOMB", "x") +
           juce::String::repeatedString ("</a>", depth) + "</" + root + ">";
}

inline juce::String libraryManifest (int numPrograms = 1, bool withPresetInformation = false, const juce::String& extra = {})
{
    juce::String contents;

    if (withPresetInformation)
        contents << "<PresetInformation><File>PresetInformation.xml</File></PresetInformation>";

    // Every program names the same two entries, so a larger count adds references without adding
    // data to the archive.
    for (int i = 0; i < numPrograms; ++i)
        contents
            << "<ProgramData><Information>Prog_000.prog_info</Information><ProgramBinary>Prog_000.prog_bin</ProgramBinary></ProgramData>";

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VexaMSLibrarian_Data><Product>zundra qx</Product><Contents>" + contents + extra +
           "</Contents></VexaMSLibrarian_Data>";
}

inline juce::String programInformation (const juce::String& programmer = "P")
{
    return "<zundra_ProgramInformation><Programmer>" + programmer + "</Programmer><Comment>c</Comment></zundra_ProgramInformation>";
}

// The count is passed as text and is independent of how many programs the manifest lists, so the
// two can disagree.
inline juce::String presetInformation (const juce::String& numOfProg = "14")
{
    return "<zundra_Preset><DataID>HOSTILE</DataID><Name>n</Name><NumOfProg>" + numOfProg + "</NumOfProg></zundra_Preset>";
}

/** One program (and optionally preset information) with the given texts as its XML entries. */
inline juce::MemoryBlock archiveWithTexts (const juce::String& manifest, const juce::String& information, const juce::String& preset = {})
{
    juce::MemoryBlock binary (80);
    binary.fillWith (0x41);

    std::vector<RawZipEntry> entries;

    // An empty preset leaves the entry out. A caller that passes one should also ask
    // libraryManifest() for the preset reference, as the cases below do.
    if (preset.isNotEmpty())
        entries.push_back (deflatedEntry ("PresetInformation.xml", bytesOf (preset)));

    entries.push_back (deflatedEntry ("Prog_000.prog_bin", binary));
    entries.push_back (deflatedEntry ("Prog_000.prog_info", bytesOf (information)));
    entries.push_back (deflatedEntry ("FileInformation.xml", bytesOf (manifest)));
    return buildRawZip (entries);
}

// Makes raw deflate data, without a zlib header, as zip entries store it. Writing one 1 MiB block
// repeatedly keeps the uncompressed total out of memory.
inline juce::MemoryBlock deflatedZeros (size_t megabytes)
{
    juce::MemoryBlock compressed;
    juce::MemoryOutputStream out (compressed, false);
    juce::GZIPCompressorOutputStream deflater (out, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
    const juce::MemoryBlock zeros (1 << 20, true);

    for (size_t i = 0; i < megabytes; ++i)
        deflater.write (zeros.getData(), zeros.getSize());

    // The block is returned while both streams still exist, so the deflate stream must be finished
    // here or its last bytes would be missing.
    deflater.flush();
    return compressed;
}

// Little-endian fields patched into a built archive.
inline void patch16 (juce::MemoryBlock& bytes, size_t offset, int value)
{
    // Low byte first. The offset is not checked: both bytes must lie inside the block.
    bytes[offset] = (char) (value & 0xff);
    bytes[offset + 1] = (char) ((value >> 8) & 0xff);
}

// Writes four bytes, lowest first: 0xfffffff0 becomes f0 ff ff ff. The caller keeps offset + 3
// inside the block.
inline void patch32 (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
}

// A code of ReadErrorNoError means the reader must cope with the file and still load it, not
// refuse it.
struct HostileFile
{
    std::string name;
    juce::MemoryBlock bytes;
    int code; ///< what every library reader (and zdrtool) gives for it
};

inline std::vector<HostileFile> hostileFiles()
{
    // The undamaged archive that the zip record cases copy before patching or cutting.
    const auto normal = archiveWithTexts (libraryManifest(), programInformation());
    std::vector<HostileFile> files;

    // Entity bombs, external entities and deep nesting in each XML place.
    using MakeHostile = juce::String (*) (const juce::String& root, const juce::String& inside);
    // The lambdas give all makers one signature; a plain pointer to deeplyNested() would lose its
    // default depth.
    const std::pair<const char*, MakeHostile> kinds[] = {
        {"entity bomb", [] (const juce::String& r, const juce::String& i) { return entityBomb (r, i); }},
        {"external entity", [] (const juce::String& r, const juce::String& i) { return externalEntity (r, i); }},
        {"100,000 nested elements", [] (const juce::String& r, const juce::String& i) { return deeplyNested (r, i); }},
    };

    // Only one XML text is hostile at a time, so the expected code shows which of the three was
    // rejected.
    for (const auto& [kind, make] : kinds)
    {
        files.push_back (
            {std::string (kind) + " in the manifest",
             archiveWithTexts (make ("VexaMSLibrarian_Data", "<Product>zundra qx BOMB</Product><Contents/>"), programInformation()),
             file::ReadErrorFailedToParseXmlDocument});
        files.push_back ({std::string (kind) + " in the program information",
                          archiveWithTexts (libraryManifest(), make ("zundra_ProgramInformation", "<Programmer>BOMB</Programmer>")),
                          file::ReadErrorFailedToReadProgramInformation});
        files.push_back (
            {std::string (kind) + " in the preset information",
             archiveWithTexts (libraryManifest (1, true), programInformation(), make ("zundra_Preset", "<DataID>BOMB</DataID>")),
             file::ReadErrorFailedToReadPresetInformation});
    }

    // A manifest of more elements than any real one; many references to one large entry.
    files.push_back ({"manifest of 100,000 elements",
                      archiveWithTexts (libraryManifest (1, false, juce::String::repeatedString ("<x/>", 100000)), programInformation()),
                      file::ReadErrorFailedToParseXmlDocument});
    // Reading the shared entry anew for each program would process 5,000 x 200,000 characters,
    // about 1 GB.
    files.push_back ({"5,000 programs naming one 200 kB information entry",
                      archiveWithTexts (libraryManifest (5000), programInformation (juce::String ("y").paddedRight ('y', 200000))),
                      file::ReadErrorNoError});
    files.push_back ({"preset information claiming 2,147,483,647 programs",
                      archiveWithTexts (libraryManifest (1, true), programInformation(), presetInformation ("2147483647")),
                      file::ReadErrorNoError});

    // Zip records that lie.
    {
        // The zip end record is 22 bytes when no archive comment follows, so it starts at size -
        // 22. Its entry counts, for this disk and in total, are at offsets 8 and 10; the archive
        // really holds three entries.
        auto claimsMore = normal;
        patch16 (claimsMore, claimsMore.getSize() - 22 + 8, 0xffff);
        patch16 (claimsMore, claimsMore.getSize() - 22 + 10, 0xffff);
        files.push_back ({"end record claiming 65,535 entries", claimsMore, file::ReadErrorNoError});
    }
    {
        // Only the claim is huge: the data inflates to the manifest's real length, so the file
        // must still load.
        juce::MemoryBlock binary (80);
        auto hugeClaim =
            buildRawZip ({deflatedEntry ("Prog_000.prog_bin", binary), deflatedEntry ("Prog_000.prog_info", bytesOf (programInformation())),
                          RawZipEntry{"FileInformation.xml", deflateRaw (bytesOf (libraryManifest())), 8, 0xFFFFFFFFll,
                                      (juce::int64) libraryManifest().getNumBytesAsUTF8()}});
        files.push_back ({"entry claiming 4 GiB uncompressed", hugeClaim, file::ReadErrorNoError});
    }
    // Here the data really does inflate to 67,108,864 bytes, in the place of an 80-byte program.
    files.push_back ({"entry inflating to 64 MiB",
                      buildRawZip ({RawZipEntry{"Prog_000.prog_bin", deflatedZeros (64), 8, 0xFFFFFFFFll, 64 << 20},
                                    deflatedEntry ("Prog_000.prog_info", bytesOf (programInformation())),
                                    deflatedEntry ("FileInformation.xml", bytesOf (libraryManifest()))}),
                      file::ReadErrorFailedToUncompressZipFile});
    {
        // Thousands of directory entries sharing one local header: every one inflates again.
        std::vector<RawZipEntry> entries{RawZipEntry{"zeros-0", deflatedZeros (1), 8, 1 << 20, 1 << 20}};

        // With zeros-0 this makes 3,000 entries of 1 MiB each, nearly 3 GiB to inflate from one
        // small piece of data.
        for (int i = 1; i < 3000; ++i)
        {
            RawZipEntry shared{"zeros-" + juce::String (i), {}, 8, 1 << 20, 1 << 20};
            // Index 0 is zeros-0, so that entry must stay first in the list.
            shared.shareLocalHeaderOf = 0;
            entries.push_back (shared);
        }

        entries.push_back (deflatedEntry ("Prog_000.prog_bin", juce::MemoryBlock (80, true)));
        entries.push_back (deflatedEntry ("Prog_000.prog_info", bytesOf (programInformation())));
        entries.push_back (deflatedEntry ("FileInformation.xml", bytesOf (libraryManifest())));
        files.push_back ({"3,000 entries overlapping one local header", buildRawZip (entries), file::ReadErrorFailedToUncompressZipFile});
    }
    {
        auto directoryPointsPastEnd = normal;
        // Offset 16 of the end record holds the start of the directory. A value this close to the
        // 32-bit limit also wraps round if a reader adds a size to it in 32 bits.
        patch32 (directoryPointsPastEnd, directoryPointsPastEnd.getSize() - 22 + 16, 0xfffffff0u);
        files.push_back ({"directory offset past the end", directoryPointsPastEnd, file::ReadErrorFailedToUncompressZipFile});
    }
    // The end record is in the lost half, so a reader has nothing to find the directory by.
    files.push_back (
        {"archive cut in half", juce::MemoryBlock (normal.getData(), normal.getSize() / 2), file::ReadErrorFailedToUncompressZipFile});
    {
        // Only the end record survives the cut: the directory it names is not there.
        auto truncated = normal;
        juce::MemoryBlock tail (truncated.begin() + truncated.getSize() - 22, 22);
        // The result is 40 + 22 = 62 bytes, while the directory offset in the kept record lies
        // beyond three local headers of at least 30 bytes each.
        juce::MemoryBlock cut (truncated.getData(), 40);
        cut.append (tail.getData(), tail.getSize());
        files.push_back ({"records truncated before the directory", cut, file::ReadErrorFailedToUncompressZipFile});
    }

    return files;
}
} // namespace testing_support
