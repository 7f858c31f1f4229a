/*
 * Feeds raw bytes to the program's parsers and supplies sample inputs for them. A table ties a
 * name to a run function and a seed function, and findTarget looks an entry up by name. Run
 * functions for in-memory parsers pass the bytes on directly, while those for file readers go
 * through asFile, which rewrites one file kept for the process. Some run functions only exercise
 * the reading and drop the result; others write the result back out or check a rule, and call
 * abort when it fails. Seeds mostly come from the program's own writers over the fixed patterns of
 * makeProgram, so they are the same from run to run.
 */
#include "FuzzTargets.h"
#include "foundation/BoundedXmlReader.h"
#include "data/LibraryData.h"
#include "data/PresetData.h"
#include "file/DumpFiles.h"
#include "file/MemoryBasedZipBuilder.h"
#include "file/MemoryBasedZipUncompressor.h"
#include "file/ProgramFiles.h"
#include "file/SysExFile.h"
#include "file/ZipLibraryFile.h"
#include "file/collection/Collection.h"
#include "midi/InstrumentMessages.h"
#include "midi/MidiByteParser.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace zundra_fuzz
{
namespace
{
// Copies the bytes, so the block stays valid after the source buffer is gone.
juce::MemoryBlock blockOf (const void* data, size_t size)
{
    return {data, size};
}
// The size is counted in UTF-8 bytes, not characters, and leaves out the terminating null, so a
// seed ends with the last byte of its text.
juce::MemoryBlock blockOf (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

//==============================================================================
// The file readers take files: each input is written to one scratch file of this process,
// removed again when the process ends.
struct ScratchFile
{
    ScratchFile()
    {
        const auto shm = juce::File ("/dev/shm");
        const auto folder = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        auto pattern = folder.getChildFile ("zundra-fuzz-XXXXXX").getFullPathName().toStdString();
        // mkstemp replaces the X characters inside the string itself, so it needs a writable
        // buffer, and the file name may only be built from the string after this call. It also
        // creates the file, which keeps other processes off the name. The descriptor is not
        // needed, because asFile opens the file again by path.
        const int fd = ::mkstemp (pattern.data());

        if (fd >= 0)
            ::close (fd);

        file = juce::File (juce::String (pattern));
    }

    // Runs at process exit for the static instances, and on leaving the function for the local one
    // in collectionSeeds.
    ~ScratchFile() { file.deleteFile(); }

    juce::File file;
};

// Returns the same file on each call, with the new bytes in place of the old ones. A caller has to
// finish with the file before the next call.
const juce::File& asFile (const uint8_t* data, size_t size)
{
    static const ScratchFile scratch;

    // Mode "wb" cuts the file to zero length first, so nothing of a longer earlier input remains
    // behind a shorter one.
    if (auto* out = std::fopen (scratch.file.getFullPathName().toRawUTF8(), "wb"))
    {
        // An empty input may come with a null pointer, so fwrite is left out and the file simply
        // stays empty.
        if (size > 0)
            std::fwrite (data, 1, size, out);

        // Closing flushes the buffered bytes to the file; a reader opening it earlier could see
        // only part of the input.
        std::fclose (out);
    }

    return scratch.file;
}

//==============================================================================
x47263_data::ProgramData makeProgram (int index)
{
    x47263_data::ProgramData program;
    auto& binary = program.getBinary();

    // The mask keeps values within 0 to 127, the range of a MIDI data byte. For index 5, byte 20
    // is 140 + 65 = 205, masked to 77. Because 13 is odd, programs whose indexes differ by less
    // than 128 start with different bytes, so a mixed-up slot shows.
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = (uint8_t) ((i * 7 + (size_t) index * 13) & 0x7f);

    program.getInformation().Programmer = "Author " + juce::String (index);
    // Even indexes get characters that XML has to escape, odd ones get multi-byte UTF-8, so seeds
    // with several programs cover both.
    program.getInformation().Comment =
        index % 2 == 0 ? juce::String ("A comment & <text>") : juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac"));
    return program;
}

x47263_data::LibraryData makeLibrary()
{
    x47263_data::LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        library.getProgram (slot) = makeProgram (slot);

    return library;
}

// Library, program and a small preset archive, as the program's writers build them.
std::vector<juce::MemoryBlock> archiveSeeds()
{
    std::vector<juce::MemoryBlock> seeds;

    {
        x47263_file::ZipLibraryFileWriter writer;

        for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
            writer.addProgram (makeProgram (slot));

        // The empty block is added first so that the archive is built straight into its place in
        // the vector.
        seeds.emplace_back();
        writer.buildArchive (seeds.back());
    }
    {
        x47263_file::ZipLibraryFileWriter writer;
        writer.addProgram (makeProgram (3));
        seeds.emplace_back();
        writer.buildArchive (seeds.back());
    }
    {
        x47263_data::PresetInformation info;
        info.DataID = "FUZZ-0001";
        info.Name = "Seed";
        info.Version = 2;
        // Matches the three programs added below; the two numbers have to be changed together.
        info.NumOfProg = 3;
        const auto document = x47263_file::createPresetInformationXml (info)->toString();

        x47263_file::ZipLibraryFileWriter writer;
        writer.addPresetInformation (x47263_file::presetInformationEntryName, blockOf (document));

        for (int i = 0; i < 3; ++i)
            writer.addProgram (makeProgram (i));

        seeds.emplace_back();
        writer.buildArchive (seeds.back());
    }

    return seeds;
}

std::vector<juce::MemoryBlock> zipSeeds()
{
    // Starts from the archives, which are zip files too, and adds one with shapes they may lack: a
    // folder entry with no data, repetitive content, and two entries of the same name with
    // different content.
    auto seeds = archiveSeeds();
    MemoryBasedZipBuilder builder;
    builder.addEntry ("folder/", nullptr, 0);
    builder.addEntry ("folder/entry.bin", blockOf ("some bytes, some bytes, some bytes"));
    builder.addEntry ("same", blockOf ("first"));
    builder.addEntry ("same", blockOf ("second"));
    seeds.emplace_back();
    // The stream keeps a reference to the last block, so nothing may be added to the vector from
    // here on: a reallocation would move the block away. The stream trims the block to the written
    // length when flushed or destroyed. Destruction comes after the return value is formed, which
    // still works because moving a vector leaves its elements at their address.
    juce::MemoryOutputStream out (seeds.back(), false);
    builder.writeToStream (out);
    return seeds;
}

std::vector<juce::MemoryBlock> containerSeeds()
{
    // A filled program, a full library and a default-constructed program, the last showing the
    // container with nothing set.
    return {makeProgram (1).serialize().getBlock(), makeLibrary().serialize().getBlock(),
            x47263_data::ProgramData().serialize().getBlock()};
}

std::vector<juce::MemoryBlock> sysexSeeds()
{
    using namespace x47263_midi;
    const auto program = makeProgram (5);
    // Elements past the listed ones are zero. The list must not be longer than globalDataSize, or
    // the array does not compile.
    const uint8_t global[globalDataSize] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t identityReply[] = {0xF0, 0x7E, 0x00, 0x06, 0x02, manufacturerId, 0x45, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7};
    const Bytes messages[] = {
        makeProgramDump (0, 3, program.getBinary().data()),
        makeCurrentProgramDump (2, program.getBinary().data()),
        makeGlobalDump (0, global),
        makeProgramDumpRequest (0, 7),
        makeIdentityRequest(),
        Bytes (std::begin (identityReply), std::end (identityReply)),
    };

    // Each seed: a run-length byte (how the target splits the stream into packets), then bytes.
    std::vector<juce::MemoryBlock> seeds;

    for (const auto& message : messages)
    {
        juce::MemoryBlock seed;
        // runSysEx turns this 7 into packets of 7 % 64 + 1 = 8 bytes, so a longer message reaches
        // the parser in pieces.
        seed.append ("\x07", 1);
        seed.append (message.data(), message.size());
        seeds.push_back (seed);
    }

    juce::MemoryBlock mixed;
    // The 5 gives packets of 6 bytes, and a note message follows. With 3 note bytes and 20 dump
    // bytes ahead of it, the F8 added below lands at stream offset 23, the last byte of the fourth
    // packet. MIDI allows such a real-time byte inside a SysEx message, and the dump has to
    // survive it.
    mixed.append ("\x05\x90\x3c\x7f", 4);
    mixed.append (messages[0].data(), 20);
    mixed.append ("\xf8", 1);
    mixed.append (messages[0].data() + 20, messages[0].size() - 20);
    seeds.push_back (mixed);
    return seeds;
}

// .syx files as the program writes them, alone and among what other tools leave in such files.
std::vector<juce::MemoryBlock> syxFileSeeds()
{
    using namespace x47263_midi;
    const auto library = makeLibrary();
    const auto bank = x47263_file::makeSysExProgramDumps (library, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    // Slots out of ascending order, so the program numbers in the file do not follow the position
    // of the dumps.
    const auto pair = x47263_file::makeSysExProgramDumps (library, {9, 2});
    const auto edit = x47263_file::makeSysExEditBufferDump (library.getProgram (4));
    const uint8_t global[globalDataSize] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    const auto globalDump = makeGlobalDump (0, global);
    const auto request = makeProgramDumpRequest (0, 3);

    juce::MemoryBlock mixed;
    mixed.append ("\x90\x3c\x7f", 3);
    mixed.append (pair.getData(), 40);
    // Two real-time bytes in the middle of the first dump, 40 bytes in.
    mixed.append ("\xf8\xfe", 2);
    mixed.append (static_cast<const char*> (pair.getData()) + 40, pair.getSize() - 40);
    mixed.append (globalDump.data(), globalDump.size());
    mixed.append (request.data(), request.size());
    // A data byte and an end marker with no F0 before them; the edit buffer dump after them is
    // still whole.
    mixed.append ("\x12\xf7", 2);
    mixed.append (edit.getData(), edit.getSize());

    // A dump cut short by the next one: the whole file is turned away.
    juce::MemoryBlock cut;
    cut.append (pair.getData(), 60);
    cut.append (edit.getData(), edit.getSize());

    return {bank, pair, edit, mixed, cut};
}

// Standard MIDI Files as the program writes them, and the other ways files store SysEx: a
// dump in an F0 packet and F7 continuation packets, a whole dump in an F7 escape, notes with
// running status between dumps, two tracks.
std::vector<juce::MemoryBlock> midiFileSeeds()
{
    using namespace x47263_midi;
    const auto library = makeLibrary();
    const auto bank = x47263_file::makeSysExProgramDumps (library, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    const auto edit = x47263_file::makeSysExEditBufferDump (library.getProgram (4));
    const uint8_t global[globalDataSize] = {9, 8, 7};
    const auto globalDump = makeGlobalDump (0, global);

    juce::MemoryBlock mixed (edit);
    mixed.append (globalDump.data(), globalDump.size());

    const auto dump = makeProgramDump (0, 2, library.getProgram (2).getBinary().data());
    // Puts the MTrk header before the events. The length is four bytes, highest first, with the
    // upper two fixed at zero, so it holds up to 65535: 300 bytes of events give 1 and 44.
    const auto track = [] (const Bytes& events)
    {
        Bytes chunk { 'M', 'T', 'r', 'k', 0, 0, (uint8_t) (events.size() >> 8), (uint8_t) events.size() };
        chunk.insert (chunk.end(), events.begin(), events.end());
        return chunk;
    };

    // Track one: the dump split in an F0 packet of 40 bytes and two F7 packets, notes in running status.
    Bytes first { 0x00, 0x90, 0x3C, 0x64, 0x10, 0x3E, 0x64, 0x00, 0xF0, 39 };
    // The F0 that opens the event is itself the first byte of the dump, so the length 39 covers
    // dump bytes 1 to 39, and the packet stands for 40 bytes in all.
    first.insert (first.end(), dump.begin() + 1, dump.begin() + 40);
    first.insert (first.end(), { 0x20, 0xF7, 30 });
    first.insert (first.end(), dump.begin() + 40, dump.begin() + 70);
    // 81 00 is a delta time in variable-length form: 1 * 128 + 0 = 128 ticks. The length after F7
    // uses the same form, where a single byte reaches only to 127, so the split points depend on
    // the size of the dump.
    first.insert (first.end(), { 0x81, 0x00, 0xF7, (uint8_t) (dump.size() - 70) });
    first.insert (first.end(), dump.begin() + 70, dump.end());
    first.insert (first.end(), { 0x00, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00 });

    // Track two: the whole dump in an F7 escape, after a text meta event.
    Bytes second { 0x00, 0xFF, 0x01, 0x03, 'Q', 'X', '!', 0x00, 0xF7, (uint8_t) dump.size() };
    // Unlike an F0 packet, an F7 escape holds the bytes exactly as sent, so the dump goes in with
    // its own F0 and its full size as length.
    second.insert (second.end(), dump.begin(), dump.end());
    second.insert (second.end(), { 0x00, 0xFF, 0x2F, 0x00 });

    // Header of 6 bytes: format 1, two tracks, and 0x01E0 = 480 ticks per quarter note. The track
    // count has to match the chunks appended below.
    Bytes twoTracks { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0 };
    for (const auto& t : { track (first), track (second) })
        twoTracks.insert (twoTracks.end(), t.begin(), t.end());

    return {x47263_file::makeMidiFileOfDumps (bank), x47263_file::makeMidiFileOfDumps (mixed), blockOf (twoTracks.data(), twoTracks.size())};
}

// Hex text as forums and mails carry it.
std::vector<juce::MemoryBlock> hexTextSeeds()
{
    const auto dump = x47263_midi::makeProgramDump (0, 5, makeProgram (5).getBinary().data());
    juce::String spaced, array;

    for (size_t i = 0; i < dump.size(); ++i)
    {
        // Two digits per byte, so 5 becomes 05, and a line break after each sixteenth byte. The
        // second text holds the same dump as a C array, in upper case with 0x prefixes and a comma
        // even after the last byte.
        spaced << juce::String::toHexString ((int) dump[i]).paddedLeft ('0', 2) << (i % 16 == 15 ? "\n" : " ");
        array << "0x" << juce::String::toHexString ((int) dump[i]).paddedLeft ('0', 2).toUpperCase() << ", ";
    }

    return {blockOf ("Here is the patch:\n" + spaced + "\nEnjoy!"), blockOf ("{ " + array + "};"), blockOf ("F0 7D 30 00 02 45 4C 00 be F7")};
}

// A collection made by the program's own writer: marks, tags, a turned-down suggestion and a list.
std::vector<juce::MemoryBlock> collectionSeeds()
{
    // Used only to reserve a unique name; the database lies beside it under the same name with the
    // extension .sqlite.
    const ScratchFile scratch;
    const auto databaseFile = scratch.file.withFileExtension (".sqlite");
    juce::String text;
    {
        // The inner scope closes the database before its files are deleted below. The text is
        // declared outside it so that it outlives the collection.
        file::collection::Collection collection (databaseFile);
        const auto sound = file::collection::soundOf (makeProgram (1).getBinary());
        file::collection::MarkChange change;
        change.favourite = true;
        change.rating = 4;
        change.addTags.addArray ({ "bass", juce::String (juce::CharPointer_UTF8 ("\xe3\x83\x91\xe3\x83\x83\xe3\x83\x89")) });
        collection.change ({ sound, file::collection::soundOf (makeProgram (2).getBinary()) }, change);
        collection.reject (sound, "lead");

        if (const auto list = collection.addList ("Live \"Set\""))
            collection.setEntries (*list, { { makeProgram (3).getBinary(), "Three" }, { makeProgram (4).getBinary(), "Four" } });

        text = juce::JSON::toString (collection.exportAll());
    }

    // SQLite may keep a write-ahead log, a shared-memory file or a rollback journal next to the
    // database, so these names are removed as well.
    for (const auto* suffix : { "", "-wal", "-shm", "-journal" })
        juce::File (databaseFile.getFullPathName() + suffix).deleteFile();

    return { blockOf (text), blockOf ("{\"format\": \"zundra-qx-collection\", \"version\": 1, \"marks\": [{\"sound\": \"12\", \"rating\": 9}]}") };
}

std::vector<juce::MemoryBlock> xmlSeeds()
{
    x47263_file::ZipLibraryFileWriter writer;
    writer.addProgram (makeProgram (0));
    x47263_data::PresetInformation info;
    info.DataID = "ID";

    // Program 2 has an even index, so its comment contains & and < and tests escaping. The
    // hand-written texts add CRLF line ends, an entity in an attribute, a CDATA section, a comment
    // and single-quoted attributes.
    return {
        blockOf (makeProgram (2).getInformation().toXmlText()),
        blockOf (x47263_file::createPresetInformationXml (info)->toString()),
        blockOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PreferencesData>\r\n  <AutoReceive Value=\"1\"/>\r\n"
                 "  <MidiInPort Value=\"Port &amp; 1\"/>\r\n</PreferencesData>\r\n"),
        blockOf ("<Zundra_PresetInformation><Preset><DataID>A</DataID><File>A.izdrpreset</File></Preset></Zundra_PresetInformation>"),
        blockOf ("<a><![CDATA[x<y]]> text <!-- c --> more<b c='d'/></a>"),
    };
}

//==============================================================================
void runContainer (const uint8_t* data, size_t size)
{
    // The same bytes are read three ways: by the bare section reader, as a program and as a
    // library. The outcomes are not compared, so a failure shows only as a crash or a sanitizer
    // report.
    const data::SerializedData serialized (data, size);
    data::SerializedSectionDataReader reader (serialized);
    reader.parse();

    x47263_data::ProgramData program;
    program.deserialize (serialized);

    x47263_data::LibraryData library;
    library.deserialize (serialized);
}

void runZip (const uint8_t* data, size_t size)
{
    MemoryBasedZipUncompressor zip (asFile (data, size));

    // Entries are fetched one by one only when uncompressAll returns something empty. The lookup
    // is by name, so an archive with two entries called "same" asks for that name twice.
    if (zip.uncompressAll().isEmpty())
        for (const auto& entry : zip.getEntries())
            zip.getEntryData (entry.name);
}

void runArchive (const uint8_t* data, size_t size)
{
    x47263_file::ZipLibraryFileReader reader (asFile (data, size));
    reader.readArchive();
}

void runProgramFiles (const uint8_t* data, size_t size)
{
    // One write serves the three readers below, which go over the same file in turn, whichever
    // kind of file the bytes resemble.
    const auto& file = asFile (data, size);

    x47263_data::LibraryData library;
    x47263_file::LibraryFileReader (&library).read (file);

    x47263_data::ProgramData program;
    x47263_file::ProgramFileReader (&program).read (file);

    auto preset = std::make_unique<x47263_data::PresetData>();
    x47263_file::PresetFileReader (preset.get()).read (file);
}

void runClipboard (const uint8_t* data, size_t size)
{
    x47263_data::programFromClipboardBytes (blockOf (data, size));
}

// Reassembles the stream in packets of the length the first byte gives, and classifies every
// message that comes out, as the port layer and the tasks do.
void runSysEx (const uint8_t* data, size_t size)
{
    // The first byte is read below as the packet length, so an input without bytes has to stop
    // here.
    if (size == 0)
        return;

    // Only completed SysEx messages are passed on; short messages and partial SysEx bytes are
    // dropped. The sink is declared before the parser that uses it and so outlives it.
    struct Sink : midi::MidiByteParser::Sink
    {
        void shortMessage (const uint8_t*, uint32_t) override {}
        void sysExBytes (uint32_t, const uint8_t*) override {}
        void sysExCompleted (uint32_t, const uint8_t*, const uint8_t* message, uint32_t length) override
        {
            x47263_midi::analyzeMessage (message, length, x47263_midi::zundraFamilyCode);
        }
    } sink;

    midi::MidiByteParser parser (sink);
    // The remainder plus one gives 1 to 64, never 0, which would keep the loop below from
    // advancing. A first byte of 200 gives 200 % 64 + 1 = 9.
    const auto packetLength = (size_t) (data[0] % 64) + 1;

    // One parser sees the whole stream, so a message may run across packets. The last packet may
    // be shorter: 20 bytes in packets of 8 are read from positions 1, 9 and 17 with lengths 8, 8
    // and 3.
    for (size_t position = 1; position < size; position += packetLength)
        parser.parse (data + position, (int) std::min (packetLength, size - position));
}

// Reads the bytes as a .syx file. The dumps it takes must come back the same through the
// program's own writer: a fault in the framing or the unpacking shows as a different dump.
void runSyxFile (const uint8_t* data, size_t size)
{
    x47263_file::SysExFileReader reader;
    const auto result = reader.readData (data, size);
    const auto& dumps = reader.getDumps();

    // Both sides being equal means a contradiction: success without a dump, or a failure that
    // still hands out dumps.
    if ((result == x47263_file::SysExFileReader::Result::ok) == dumps.empty())
        std::abort();

    // The dumps are written one after another in the order read, with the edit buffer marker
    // choosing the message without a program number. The comparison below relies on that order.
    juce::MemoryBlock written;

    for (const auto& dump : dumps)
    {
        const auto bytes = dump.programNumber == x47263_file::SysExProgramDump::editBuffer
                               ? x47263_midi::makeCurrentProgramDump (0, dump.binary.data())
                               : x47263_midi::makeProgramDump (0, dump.programNumber, dump.binary.data());
        written.append (bytes.data(), bytes.size());
    }

    x47263_file::SysExFileReader again;
    again.readData (written.getData(), written.getSize());

    // Only dumps were written, so a skipped message means the reader refused the writer's output.
    // Equal counts also keep the indexes of the next loop in range.
    if (again.getSkippedMessages() != 0 || again.getDumps().size() != dumps.size())
        std::abort();

    for (size_t i = 0; i < dumps.size(); ++i)
        if (again.getDumps()[i].programNumber != dumps[i].programNumber || again.getDumps()[i].binary != dumps[i].binary)
            std::abort();

    // The first number runs from 0 to 15 with the input size; at size 35 it is 3, which makes the
    // pair {3, 3} and so covers a repeated number. The result is not checked.
    x47263_file::placeSysExDumps (dumps, {(int) (size % 16), 3});
}

// Reads the bytes as a Standard MIDI File. The dumps it takes must come back the same from
// the file the program's own writer makes of them.
void runMidiFile (const uint8_t* data, size_t size)
{
    x47263_file::SysExContent content;

    // Damaged or unreadable files end here without complaint. Other messages in the input do not
    // stop the run, since only the dumps are carried over.
    if (x47263_file::readMidiFileDumps (data, size, content) != file::StandardMidiFileReader::Result::ok || content.damaged)
        return;

    juce::MemoryBlock messages;

    for (const auto& dump : content.dumps)
    {
        const auto bytes = dump.programNumber == x47263_file::SysExProgramDump::editBuffer
                               ? x47263_midi::makeCurrentProgramDump (0, dump.binary.data())
                               : x47263_midi::makeProgramDump (0, dump.programNumber, dump.binary.data());
        messages.append (bytes.data(), bytes.size());
    }

    const auto written = x47263_file::makeMidiFileOfDumps (messages);
    x47263_file::SysExContent again;

    // The reading comes first in the condition because it fills the object that the later parts
    // test. Here other messages must be zero, as the written file was made from dumps alone.
    if (x47263_file::readMidiFileDumps (written.getData(), written.getSize(), again) != file::StandardMidiFileReader::Result::ok
        || again.damaged || again.otherMessages != 0 || again.dumps.size() != content.dumps.size())
        std::abort();

    for (size_t i = 0; i < content.dumps.size(); ++i)
        if (again.dumps[i].programNumber != content.dumps[i].programNumber || again.dumps[i].binary != content.dumps[i].binary)
            std::abort();
}

void runHexText (const uint8_t* data, size_t size)
{
    x47263_file::SysExContent content;
    // The return value is checked as a count of bytes found in the text: it may not exceed the
    // text length, and a count of zero may not come with dumps. A negative count would turn huge
    // in the cast and fail the first test.
    const auto bytes = x47263_file::readHexTextDumps (data, size, content);

    // Every byte takes at least one character of text.
    if ((size_t) bytes > size || (bytes == 0 && ! content.dumps.empty()))
        std::abort();
}

// An imported collection file: read, then merged into an empty collection of this process.
void runCollectionJson (const uint8_t* data, size_t size)
{
    // Text that does not parse as a collection document ends the run before a database is touched.
    const auto document = file::collection::Collection::parseDocument (data, size);

    if (! document)
        return;

    static const ScratchFile scratch;
    const auto databaseFile = scratch.file.withFileExtension (".sqlite");

    // Clears what the previous input left, so that each merge starts empty and a finding can be
    // repeated from its input alone. This has to come before the collection opens the file; the
    // one from the last run was local and is already closed.
    for (const auto* suffix : { "", "-wal", "-shm", "-journal" })
        juce::File (databaseFile.getFullPathName() + suffix).deleteFile();

    file::collection::Collection collection (databaseFile);
    const auto result = collection.merge (*document);

    // A refused document changes nothing; a merged one reads back.
    if (! result.ok && (! collection.lists().empty() || ! collection.tags().empty()))
        std::abort();

    // The text is thrown away; the call is there to read the merged data back and turn it into
    // JSON.
    if (result.ok)
        juce::JSON::toString (collection.exportAll());
}

void runXml (const uint8_t* data, size_t size)
{
    // Nothing further happens when the parser returns null. Otherwise collecting the text walks
    // through the parsed tree.
    if (auto xml = data::parseBoundedXml (data, size))
        xml->getAllSubText();
}
} // namespace

const std::vector<Target>& targets()
{
    // Built once on first use and not changed afterwards, so pointers to its elements stay valid
    // until the process ends. A new parser needs one row: name, run function, seed function. Two
    // rows may share seeds, as "archive" and "program_files" do.
    static const std::vector<Target> all{
        {"container", runContainer, containerSeeds},
        {"zip", runZip, zipSeeds},
        {"archive", runArchive, archiveSeeds},
        {"program_files", runProgramFiles, archiveSeeds},
        {"clipboard", runClipboard, containerSeeds},
        {"sysex", runSysEx, sysexSeeds},
        {"syx_file", runSyxFile, syxFileSeeds},
        {"xml", runXml, xmlSeeds},
        {"midi_file", runMidiFile, midiFileSeeds},
        {"hex_text", runHexText, hexTextSeeds},
        {"collection_json", runCollectionJson, collectionSeeds},
    };

    return all;
}

// Compares names exactly, including case, and gives nullptr for a name not in the table. The
// pointer leads into the static table, so the caller may keep it and must not delete it.
const Target* findTarget (const juce::String& name)
{
    for (const auto& target : targets())
        if (name == target.name)
            return &target;

    return nullptr;
}
} // namespace zundra_fuzz
