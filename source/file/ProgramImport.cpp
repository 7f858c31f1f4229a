/*
 * Collects programs from SysEx, MIDI, hex text and zip sources, and turns them into libraries that
 * can be saved. addPath sends files to addFile, which loads them; readBytes picks a decoder by
 * content and extension, and readArchive calls readBytes again for the entries inside an archive.
 * All paths add to one shared result: programs in the order they are met, plus reports on their
 * sources. That order then decides the slots in makeImportedLibraries, whose output
 * saveImportedLibraries writes to a folder.
 */
#include "file/ProgramImport.h"
#include "file/DumpFiles.h"
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/SafeFileWriter.h"
#include "file/SnapshotHistory.h"
#include "file/ZipLibraryFile.h"
#include "file/index/ProgramIndex.h"
#include "file/index/SoundFingerprint.h"
#include "file/index/platform/FolderWalk.h"
#include "foundation/CTRVResource.h"
#include <map>
#include <numeric>
#include <set>

namespace x47263_file
{
namespace
{
// An archive inside an archive is opened; one inside that is not.
constexpr int maximumArchiveDepth = 2;

constexpr const char* importedKind = "imported";

// Joins file and entry with a colon, for example "/x/Pack.zip:inner.zip:bank.syx" for an entry two
// archives deep. countSoundsAlreadyIndexed uses the result as a key, and suggestedLibraryName
// takes it apart again.
juce::String sourceName (const juce::File& file, const juce::String& entry)
{
    return entry.isEmpty() ? file.getFullPathName() : file.getFullPathName() + ":" + entry;
}

juce::String lowerExtension (const juce::String& name)
{
    // Folders are cut off first, so "dir.v2/readme" has no extension, while "Banks/A.SYX" gives
    // ".syx". The test for a dot is needed because JUCE returns the whole string when the searched
    // text is absent.
    const auto base = name.fromLastOccurrenceOf ("/", false, false);
    return base.containsChar ('.') ? base.fromLastOccurrenceOf (".", true, false).toLowerCase() : juce::String();
}

bool isMidiFileName (const juce::String& extension) { return extension == midiFileExtension || extension == ".midi" || extension == ".smf"; }

bool isOurArchiveName (const juce::String& extension)
{
    return extension == libraryFileExtension || extension == programFileExtension || extension == presetFileExtension;
}

bool isArchiveName (const juce::String& extension) { return extension == ".zip" || isOurArchiveName (extension); }

bool startsWith (const juce::MemoryBlock& bytes, const char* magic)
{
    // The length comes from strlen, so a magic string must not contain a zero byte.
    const auto length = std::strlen (magic);
    return bytes.getSize() >= length && std::memcmp (bytes.getData(), magic, length) == 0;
}

// The second signature is that of an end record, with which an archive without entries begins.
bool isZip (const juce::MemoryBlock& bytes) { return startsWith (bytes, "PK\x03\x04") || startsWith (bytes, "PK\x05\x06"); }

// Archivers of one desktop add a shadow file for each real one; they hold no SysEx.
bool isShadowEntry (const juce::String& name)
{
    return name.startsWith ("__MACOSX/") || name.fromLastOccurrenceOf ("/", false, false).startsWith ("._");
}

// A name that, written out, would land outside the folder it is written into.
bool leadsOutside (const juce::String& name)
{
    // Absolute paths and drive prefixes such as "C:x" are caught here; the loop below finds parent
    // steps.
    if (name.startsWithChar ('/') || name.startsWithChar ('\\') || (name.length() >= 2 && name[1] == ':'))
        return true;

    // Splits at both kinds of slash, as archives may use either. Only a part that is exactly ".."
    // counts, so "a..b.syx" passes.
    for (const auto& part : juce::StringArray::fromTokens (name, "/\\", ""))
        if (part == "..")
            return true;

    return false;
}

juce::int64 sizeLimitFor (const juce::String& extension)
{
    if (isMidiFileName (extension))
        return ProgramImporter::maximumMidiFileSize;

    if (extension == ".txt")
        return ProgramImporter::maximumTextSize;

    if (isArchiveName (extension))
        return ProgramImporter::maximumArchiveSize;

    // A file with an unknown extension gets the archive limit, because its content may still turn
    // out to be a zip; readBytes applies the text limit later if it is not.
    return extension == sysExFileExtension ? ProgramImporter::maximumFileSize : ProgramImporter::maximumArchiveSize;
}

// The programs one of our archives holds: a preset's shown programs, a snapshot's slots, or all.
void ourArchivePrograms (const ZipLibraryFileReader& reader, std::vector<x47263_data::ProgramData>& programs, std::vector<int>& numbers)
{
    const auto& all = reader.getPrograms();

    if (! reader.getPresetInformation().empty())
    {
        // The shown count is capped by the programs present, so an archive that holds fewer than
        // it claims is not read past its end.
        const auto shown = std::min ((size_t) reader.getPresetInformation().front().information.shownProgramCount(), all.size());

        for (size_t i = 0; i < shown; ++i)
        {
            programs.push_back (all[i].program);
            // A preset's programs have no library slot, so they are marked like dumps of the edit
            // buffer.
            numbers.push_back (SysExProgramDump::editBuffer);
        }

        return;
    }

    // The slot list counts only in an archive with a full set of slots, where positions equal slot
    // numbers. A library saved by saveImportedLibraries from three programs lists its first three
    // slots, so importing it again leaves out the unfilled ones.
    const auto slotsText = reader.getLibraryInformation()["Slots"];
    std::vector<int> slots;

    if (slotsText.isNotEmpty() && all.size() == (size_t) x47263_data::numLibrarySlots)
        slots = file::SnapshotHistory::parseSlotListText (slotsText);
    else
    {
        slots.resize (all.size());
        std::iota (slots.begin(), slots.end(), 0);
    }

    const bool isLibrary = all.size() > 1;

    for (auto slot : slots)
    {
        programs.push_back (all[(size_t) slot].program);
        // A lone program has no meaningful slot, nor has one past the library's size; both are
        // marked as edit buffer programs.
        numbers.push_back (isLibrary && slot < x47263_data::numLibrarySlots ? slot : SysExProgramDump::editBuffer);
    }
}
} // namespace

juce::String ImportedProgram::getSourceName() const { return sourceName (file, entry); }
juce::String ImportSourceReport::getSourceName() const { return sourceName (file, entry); }

int ImportResult::countDamaged() const
{
    return (int) std::count_if (sources.begin(), sources.end(), [] (const ImportSourceReport& r) { return r.isDamaged(); });
}

int ImportResult::countAlreadyIndexed() const
{
    // Adds up what countSoundsAlreadyIndexed stored in the reports, so that function has to run
    // first.
    return std::accumulate (sources.begin(), sources.end(), 0, [] (int sum, const ImportSourceReport& r) { return sum + r.alreadyIndexed; });
}

//==============================================================================
ProgramImporter::ProgramImporter (std::function<bool()> shouldStop) : stop (std::move (shouldStop)) {}

// Judges by name alone. It filters folder contents and archive entries; a file handed to addPath
// directly is read whatever its name.
bool ProgramImporter::isImportCandidate (const juce::String& fileName)
{
    const auto extension = lowerExtension (fileName);
    return extension == sysExFileExtension || isMidiFileName (extension) || extension == ".txt" || isArchiveName (extension);
}

// True means that the path was worked through, not that it held programs: what went wrong with
// single files is found in the result.
bool ProgramImporter::addPath (const juce::File& path)
{
    if (path.isDirectory())
    {
        if (! path.hasReadAccess())
        {
            result.unreadablePaths.add (path.getFullPathName());
            return false;
        }

        file::index::FolderWalk walk (stop);
        walk.walk (path.getFullPathName(),
                   [] (const juce::File& f) { return isImportCandidate (f.getFileName()) ? juce::String ("import") : juce::String(); });

        auto& found = walk.files;
        // Natural order puts "Bank 2" before "Bank 10". It matters beyond display, since programs
        // later fill library slots in the order they were read.
        std::sort (found.begin(), found.end(),
                   [] (const file::index::FoundFile& a, const file::index::FoundFile& b) { return a.path.compareNatural (b.path) < 0; });

        for (const auto& f : found)
        {
            if (stop && stop())
                break;

            addFile (juce::File (f.path), false);
        }

        return true;
    }

    if (! path.existsAsFile() || ! path.hasReadAccess())
    {
        result.unreadablePaths.add (path.getFullPathName());
        return false;
    }

    addFile (path, true);
    return true;
}

// The size limit is chosen from the name before anything is loaded. A path the user named that
// cannot be opened goes to the unreadable paths, while other failures become a source with a
// problem key, so a folder import lists them too.
void ProgramImporter::addFile (const juce::File& file, bool named)
{
    juce::MemoryBlock bytes;
    const auto loaded = file::loadRegularFile (file, sizeLimitFor (lowerExtension (file.getFileName())), bytes);

    if (! loaded.ok())
    {
        const bool notRegular = loaded.outcome == file::OpenOutcome::notRegular;

        if (named && ! loaded.tooLarge && ! notRegular)
        {
            result.unreadablePaths.add (file.getFullPathName());
            return;
        }

        ImportSourceReport report;
        report.file = file;
        report.problemKey = loaded.tooLarge ? textKey ("ImportProblemTooLarge")
                            : notRegular    ? textKey ("ReadErrorNotRegularFile")
                                            : textKey ("ReadErrorOpenFile");
        result.sources.push_back (report);
        return;
    }

    readBytes (file, {}, bytes, named, 0);
}

// Tries the kinds in a fixed order: zip, MIDI, SysEx, then hex text. Content counts as well as the
// name, so a zip called "bank.syx" is opened as an archive, while a ".zip" without zip content
// ends as a failed archive.
void ProgramImporter::readBytes (const juce::File& file, const juce::String& entry, const juce::MemoryBlock& bytes, bool named, int depth)
{
    const auto extension = lowerExtension (entry.isEmpty() ? file.getFileName() : entry);

    if (isZip (bytes) || isArchiveName (extension))
    {
        readArchive (file, entry, bytes, depth);
        return;
    }

    ImportSourceReport report;
    report.file = file;
    report.entry = entry;
    SysExContent content;

    if (file::StandardMidiFileReader::looksLikeMidiFile (bytes.getData(), bytes.getSize()) || isMidiFileName (extension))
    {
        if (const auto read = readMidiFileDumps (bytes.getData(), bytes.getSize(), content); read != file::StandardMidiFileReader::Result::ok)
        {
            report.problemKey = file::StandardMidiFileReader::getMessageKey (read);
            result.sources.push_back (report);
            return;
        }
    }
    else if (extension == sysExFileExtension || (bytes.getSize() > 0 && static_cast<const juce::uint8*> (bytes.getData())[0] == 0xF0))
    {
        // A first byte of 0xF0, the SysEx start, is enough to get here without the usual
        // extension.
        SysExDumpCollector collector (content);
        SysExStreamFramer framer (collector);
        framer.add (bytes.getData(), bytes.getSize());
        framer.interrupt();
    }
    else
    {
        // The limit is tested again because bytes can arrive here under a larger one: a file with
        // an unknown extension was loaded with the archive limit, and archive entries were not
        // measured against the text limit at all.
        if (bytes.getSize() > (size_t) maximumTextSize)
        {
            report.problemKey = textKey ("ImportProblemTooLarge");
            result.sources.push_back (report);
            return;
        }

        // A text file the user named is reported even when nothing is found in it; one met in a
        // folder or archive is merely counted.
        readHexTextDumps (bytes.getData(), bytes.getSize(), content);

        // Notes and read-me files beside the dumps are no sources.
        if (! named && ! content.damaged && content.dumps.empty() && content.globalDumps == 0 && content.otherMessages == 0)
        {
            ++result.filesWithoutSysEx;
            return;
        }
    }

    takeContent (report, content);
}

// One damaged dump rejects the whole source: none of its programs are taken, though its global and
// foreign messages stay counted in the report.
void ProgramImporter::takeContent (ImportSourceReport& report, const SysExContent& content)
{
    report.globalDumps = content.globalDumps;
    report.foreignMessages = content.otherMessages;

    if (content.damaged)
    {
        report.problemKey = textKey ("SysExErrorTruncatedDump");
        result.sources.push_back (report);
        return;
    }

    std::vector<x47263_data::ProgramData> programs;
    std::vector<int> numbers;
    programs.reserve (content.dumps.size());
    numbers.reserve (content.dumps.size());

    for (const auto& dump : content.dumps)
    {
        programs.emplace_back();
        programs.back().getBinary() = dump.binary;
        numbers.push_back (dump.programNumber);
    }

    addPrograms (report, programs, numbers);
}

// The two vectors run in parallel and must have the same length. The report supplies file and
// entry for each program and is stored last, because push_back copies it and the counts must be
// complete by then.
void ProgramImporter::addPrograms (ImportSourceReport& report, const std::vector<x47263_data::ProgramData>& programs, const std::vector<int>& numbers)
{
    result.programs.reserve (result.programs.size() + programs.size());

    for (size_t i = 0; i < programs.size(); ++i)
    {
        ImportedProgram imported;
        imported.program = programs[i];
        imported.file = report.file;
        imported.entry = report.entry;
        imported.position = (int) i;
        imported.programNumber = numbers[i];
        imported.fingerprint = file::index::soundFingerprint (programs[i].getBinary());
        result.programs.push_back (std::move (imported));

        if (numbers[i] == SysExProgramDump::editBuffer)
            ++report.editBufferDumps;
        else
            ++report.programDumps;
    }

    result.sources.push_back (report);
}

// Takes the block by value, since the unpacker keeps it as its input. On success an ordinary
// archive gets no report of its own; its entries report for themselves.
void ProgramImporter::readArchive (const juce::File& file, const juce::String& entryPrefix, juce::MemoryBlock bytes, int depth)
{
    ImportSourceReport report;
    report.file = file;
    report.entry = entryPrefix;

    MemoryBasedZipUncompressor zip (std::move (bytes));

    // No entries can mean an empty archive as well as a damaged one or a file that is no zip; they
    // are not told apart.
    if (zip.getNumEntries() == 0)
    {
        report.problemKey = textKey ("ReadErrorFailedToUncompressZipFile");
        result.sources.push_back (report);
        return;
    }

    const auto& entries = zip.getEntries();

    // Ours by content, whatever its name: opened as the librarian opens it.
    if (std::any_of (entries.begin(), entries.end(), [] (const auto& e) { return e.name == manifestEntryName; }))
    {
        // The move empties zip, and entries is a reference into it, so neither may be used from
        // here to the end of this branch.
        ZipLibraryFileReader reader (std::move (zip));

        if (const auto code = reader.readArchive(); code != file::ReadErrorNoError)
        {
            report.problemKey = file::getReadErrorKey (code);
            result.sources.push_back (report);
            return;
        }

        std::vector<x47263_data::ProgramData> programs;
        std::vector<int> numbers;
        ourArchivePrograms (reader, programs, numbers);
        addPrograms (report, programs, numbers);
        return;
    }

    // A file on disk has depth 0, its entries 1 and theirs 2. With the maximum of 2, "a.zip:b.zip"
    // is opened but "a.zip:b.zip:c.zip" is refused. An archive with our manifest was already
    // handled above, so this limit does not apply to it.
    if (depth >= maximumArchiveDepth && ! entryPrefix.isEmpty())
    {
        report.problemKey = textKey ("ImportProblemArchiveTooDeep");
        result.sources.push_back (report);
        return;
    }

    // Nothing is written out, but a name that would leave the folder it is unpacked into marks
    // an archive made to attack: none of it is taken.
    if (std::any_of (entries.begin(), entries.end(), [] (const auto& e) { return leadsOutside (e.name); }))
    {
        report.problemKey = textKey ("ImportProblemPathOutside");
        result.sources.push_back (report);
        return;
    }

    // Used both for inflating and for listing names below, so the two agree on which entries
    // count.
    const auto wanted = [] (const MemoryBasedZipUncompressor::ZipEntryInfo& e) { return ! isShadowEntry (e.name) && isImportCandidate (e.name); };

    // Entries exist only when the input was opened, so an error here means that an inflation bound
    // was passed.
    if (zip.uncompressEntries (wanted).isNotEmpty())
    {
        report.problemKey = textKey ("ImportProblemArchiveTooLarge");
        result.sources.push_back (report);
        return;
    }

    std::vector<juce::String> names;

    // A name that occurs twice is listed once, matching the unpacker, which keeps the data of the
    // first such entry.
    for (const auto& e : entries)
        if (! e.name.endsWithChar ('/') && wanted (e) && zip.getEntryData (e.name) != nullptr
            && std::find (names.begin(), names.end(), e.name) == names.end())
            names.push_back (e.name);

    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b) < 0; });

    if (names.empty())
    {
        if (entryPrefix.isEmpty())
            result.sources.push_back (report); // an archive named on its own: shown, with nothing in it
        else
            ++result.filesWithoutSysEx;

        return;
    }

    for (const auto& name : names)
    {
        // Stopping keeps the programs and reports gathered so far.
        if (stop && stop())
            return;

        const auto fullEntry = entryPrefix.isEmpty() ? name : entryPrefix + ":" + name;
        // The pointer cannot be null, as names without data were left out above, and zip stays
        // alive for the whole loop.
        readBytes (file, fullEntry, *zip.getEntryData (name), false, depth + 1);
    }
}

//==============================================================================
void countSoundsAlreadyIndexed (ImportResult& result, const file::index::ProgramIndex& index)
{
    // Repeated sounds are asked for once, so the index is queried a single time with distinct
    // fingerprints.
    juce::StringArray fingerprints;
    std::set<juce::String> seen;

    for (const auto& program : result.programs)
        if (seen.insert (program.fingerprint).second)
            fingerprints.add (program.fingerprint);

    const auto holders = index.filesHoldingSounds (fingerprints);
    std::map<juce::String, size_t> reportOf;

    for (size_t i = 0; i < result.sources.size(); ++i)
        reportOf[result.sources[i].getSourceName()] = i;

    // Clearing the counts first lets the function run again on the same result without counting
    // twice.
    for (auto& report : result.sources)
        report.alreadyIndexed = 0;

    for (const auto& program : result.programs)
    {
        const auto found = holders.find (program.fingerprint);

        if (found == holders.end())
            continue;

        // The file a program came from does not count as a holder. A sound indexed only there is
        // new; one also held by a second file is counted as already indexed.
        const auto own = program.file.getFullPathName();

        if (std::any_of (found->second.begin(), found->second.end(), [&] (const juce::String& path) { return path != own; }))
            if (const auto source = reportOf.find (program.getSourceName()); source != reportOf.end())
                ++result.sources[source->second].alreadyIndexed;
    }
}

// The text callback turns keys into templates with placeholders %1, %2 and so on, so the wording
// and the order of the numbers are left to the texts.
juce::String formatImportReport (const ImportResult& result, const std::function<juce::String (const juce::String& key)>& text)
{
    const auto fill = [] (juce::String line, std::initializer_list<int> values)
    {
        int n = 1;

        // Values replace the placeholders in list order. The scheme suits up to nine values, since
        // "%1" would also match the start of "%10".
        for (auto value : values)
            line = line.replace ("%" + juce::String (n++), juce::String (value));

        return line;
    };

    juce::String report;

    for (const auto& source : result.sources)
    {
        report << source.getSourceName() << "\n    ";

        if (source.isDamaged())
            report << text (textKey ("ImportReportSourceDamaged")).replace ("%1", text (source.problemKey)) << "\n";
        else
            report << fill (text (textKey ("ImportReportSourceCounts")),
                            { source.programDumps, source.editBufferDumps, source.globalDumps, source.foreignMessages, source.alreadyIndexed })
                   << "\n";
    }

    for (const auto& path : result.unreadablePaths)
        report << text (textKey ("ImportReportUnreadable")).replace ("%1", path) << "\n";

    const auto programs = (int) result.programs.size();
    // Rounds up, matching how makeImportedLibraries splits the programs. If a library had 100
    // slots, 250 programs would give (250 + 99) / 100 = 3 libraries, the last holding 50.
    const auto libraries = (programs + x47263_data::numLibrarySlots - 1) / x47263_data::numLibrarySlots;
    report << "\n" << fill (text (textKey ("ImportReportTotal")), { programs, (int) result.sources.size(), libraries });

    if (const auto last = programs % x47263_data::numLibrarySlots; last != 0)
        report << "\n" << fill (text (textKey ("ImportReportLastPartial")), { last });

    report << "\n" << fill (text (textKey ("ImportReportDamagedTotal")), { result.countDamaged() }) << " "
           << fill (text (textKey ("ImportReportIndexedTotal")), { result.countAlreadyIndexed() });

    if (result.filesWithoutSysEx > 0)
        report << " " << fill (text (textKey ("ImportReportFilesWithoutSysEx")), { result.filesWithoutSysEx });

    return report << "\n";
}

//==============================================================================
juce::StringPairArray ImportedLibrary::getLibraryInformation() const
{
    // The programs fill a library from slot 0 without gaps, so the count alone tells which slots
    // are used.
    std::vector<int> slots ((size_t) programCount);
    std::iota (slots.begin(), slots.end(), 0);

    juce::StringPairArray information;
    information.set ("Kind", importedKind);
    information.set ("Slots", file::SnapshotHistory::slotListText (slots));

    if (isPartial())
        information.set ("Partial", "yes");

    return information;
}

// A new library begins whenever the slot number wraps to 0, so no programs give no libraries.
// Slots after the last program keep the library's initial content, and programCount tells where
// they start.
std::vector<ImportedLibrary> makeImportedLibraries (const std::vector<ImportedProgram>& programs)
{
    std::vector<ImportedLibrary> libraries;

    for (size_t i = 0; i < programs.size(); ++i)
    {
        const auto slot = (int) (i % (size_t) x47263_data::numLibrarySlots);

        if (slot == 0)
        {
            libraries.emplace_back();
            libraries.back().firstSource = programs[i].getSourceName();
        }

        libraries.back().library.getProgram (slot) = programs[i].program;
        ++libraries.back().programCount;
    }

    return libraries;
}

// From "/x/Pack.zip:Banks/Bank A.syx" the cut at the slash leaves "Bank A.syx" and the name "Bank
// A"; from "/x/Pack.zip:lead.syx" the cut at the colon is needed to reach "lead". A source named
// just ".syx" has an empty stem and becomes "Imported".
juce::String suggestedLibraryName (const ImportedLibrary& library)
{
    // The entry's own name inside an archive, the file's otherwise.
    const auto source = library.firstSource.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf (":", false, false);
    const auto stem = source.containsChar ('.') ? source.upToLastOccurrenceOf (".", false, false) : source;
    const auto legal = juce::File::createLegalFileName (stem).trim();
    return legal.isNotEmpty() ? legal : juce::String ("Imported");
}

// Stops at the first failure. Libraries saved before it stay on disk and are listed in written, so
// the caller can tell what was done.
int saveImportedLibraries (const std::vector<ImportedLibrary>& libraries, const juce::File& folder, juce::Array<juce::File>& written)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        return file::WriteErrorOpenFile;

    for (const auto& imported : libraries)
    {
        ZipLibraryFileWriter writer;

        // Unfilled slots are written as well, because the slot list is honoured on import only in
        // an archive with the full number of programs.
        for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
            writer.addProgram (imported.library.getProgram (slot));

        writer.setLibraryInformation (imported.getLibraryInformation());
        juce::MemoryBlock archive;

        if (! writer.buildArchive (archive))
            return file::WriteErrorWriteData;

        const auto stem = suggestedLibraryName (imported);
        // This result doubles as "name taken, try the next", so starting with it enters the loop.
        // If "Bank A.zdrlib" exists, "Bank A 2.zdrlib" is tried; when all 999 names are taken, it
        // remains as the error to return.
        auto outcome = file::SafeFileWriter::Result::cannotReplaceTarget;

        for (int number = 1; number < 1000 && outcome == file::SafeFileWriter::Result::cannotReplaceTarget; ++number)
        {
            const auto target = folder.getChildFile ((number == 1 ? stem : stem + " " + juce::String (number)) + libraryFileExtension);

            if (target.exists())
                continue;

            // Creates instead of replacing, so a library already in the folder is not overwritten.
            outcome = file::SafeFileWriter::createWithData (target, archive.getData(), archive.getSize(), 0644);

            if (outcome == file::SafeFileWriter::Result::ok)
                written.add (target);
        }

        if (outcome != file::SafeFileWriter::Result::ok)
            return file::toWriteError (outcome);
    }

    return file::WriteErrorNoError;
}
} // namespace x47263_file
