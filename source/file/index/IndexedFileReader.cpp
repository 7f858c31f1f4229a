/*
 * Turns a file into the programs it holds, whatever its format. One function names the kind from
 * the extension, the other picks a reader by that kind and calls the visitor once for each
 * program, with a position and a label. Each branch finishes reading before the first visit, so a
 * file that fails hands over nothing. The position is what the index stores to find a program
 * again, so its numbering must stay the same from one reading to the next.
 */
#include "file/index/IndexedFileReader.h"
#include "file/DumpFiles.h"
#include "file/ProgramFiles.h"
#include "file/ProgramImport.h"
#include "file/SnapshotHistory.h"
#include "file/SysExFile.h"
#include <algorithm>

namespace file::index
{
// Compares in lower case, so BANK.SYX and bank.syx are the same kind. It never answers history:
// such files have the library extension, and only their folder tells them apart, in kindRuleFor().
juce::String kindForExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == x47263_file::libraryFileExtension)
        return Kind::library;

    if (extension == x47263_file::programFileExtension)
        return Kind::program;

    if (extension == x47263_file::presetFileExtension || extension == x47263_file::importedPresetFileExtension)
        return Kind::preset;

    if (extension == x47263_file::sysExFileExtension)
        return Kind::sysEx;

    if (extension == x47263_file::midiFileExtension || extension == ".midi" || extension == ".smf")
        return Kind::midiFile;

    if (extension == ".zip")
        return Kind::archive;

    return extension == ".txt" ? Kind::hexText : juce::String();
}

// Goes by the kind given, not by the extension. The visitor gets a reference to a program that
// lives only during the call, so it must copy what it wants to keep.
bool readProgramsOf (const juce::File& file, const juce::String& kind, const ProgramVisitor& visit)
{
    if (kind == Kind::library || kind == Kind::history)
    {
        // A snapshot holds only the slots it lists; any other library file all 14.
        Snapshot snapshot;

        if (SnapshotHistory::read (file, snapshot) != ReadErrorNoError)
            return false;

        // The position is the slot itself, so a snapshot that lists slots 3 and 7 hands over
        // positions 3 and 7, not 0 and 1.
        for (auto slot : snapshot.slots)
            visit (slot, x47263_data::LibraryData::getSlotName (slot), snapshot.library.getProgram (slot));

        return true;
    }

    if (kind == Kind::program)
    {
        x47263_data::ProgramData program;

        if (x47263_file::ProgramFileReader (&program).read (file) != ReadErrorNoError)
            return false;

        visit (0, {}, program);
        return true;
    }

    if (kind == Kind::preset)
    {
        // Kept on the heap, since a preset has room for hundreds of programs.
        auto preset = std::make_unique<x47263_data::PresetData>();

        if (x47263_file::PresetFileReader (preset.get()).read (file) != ReadErrorNoError)
            return false;

        // Positions count from 0 and labels from 1: the first program is position 0, labelled 1.
        for (int i = 0; i < preset->getInformation().shownProgramCount(); ++i)
            visit (i, juce::String (i + 1), preset->getProgram (i));

        return true;
    }

    if (kind == Kind::sysEx)
    {
        x47263_file::SysExFileReader reader;

        if (reader.read (file) != x47263_file::SysExFileReader::Result::ok)
            return false;

        // A library's dump (every message numbered with its slot) is labelled by the slots, as
        // libraries show them; edit-buffer dumps only by their place in the file.
        const auto& dumps = reader.getDumps();
        // One dump without a valid slot number is enough to label them all by place: numbers 0 and
        // 1 give two slot names, 0 and -1 give the labels 1 and 2.
        const bool bySlot = ! dumps.empty() && std::all_of (dumps.begin(), dumps.end(), [] (const auto& d) {
            return d.programNumber >= 0 && d.programNumber < x47263_data::numLibrarySlots;
        });
        x47263_data::ProgramData program;
        int position = 0;

        // The same program object is refilled for each dump. The position stays the place in the
        // file even when the label names a slot, so two dumps for one slot remain distinct.
        for (const auto& dump : dumps)
        {
            program.setBinary (dump.binary.data(), dump.binary.size());
            visit (position, bySlot ? x47263_data::LibraryData::getSlotName (dump.programNumber) : juce::String (position + 1), program);
            ++position;
        }

        return true;
    }

    if (kind == Kind::midiFile || kind == Kind::archive || kind == Kind::hexText)
    {
        // Read as an import reads them; a file that holds no SysEx of ours reads, with nothing in
        // it, and so does text too long to be a hex dump (a log, a book).
        if (kind == Kind::hexText && file.getSize() > x47263_file::ProgramImporter::maximumTextSize)
            return true;

        x47263_file::ProgramImporter importer;
        importer.addPath (file);
        const auto& result = importer.getResult();

        // Damage fails the file only when it concerns the file itself (no entry name). A damaged
        // entry inside an archive leaves the programs of the other entries to be indexed.
        if (! result.unreadablePaths.isEmpty()
            || std::any_of (result.sources.begin(), result.sources.end(), [] (const auto& s) { return s.entry.isEmpty() && s.isDamaged(); }))
            return false;

        int position = 0;

        // The position runs on through the whole file, while the label counts by the import's own
        // position: position 2 in the entry bank.syx reads "bank.syx 3".
        for (const auto& imported : result.programs)
        {
            const auto number = juce::String (imported.position + 1);
            visit (position++, imported.entry.isEmpty() ? number : imported.entry + " " + number, imported.program);
        }

        return true;
    }

    // A kind not handled above, the empty one included, counts as not read.
    return false;
}
} // namespace file::index
