#pragma once

#include "data/LibraryData.h"
#include "file/SysExFile.h"
#include <functional>
#include <vector>

namespace file::index
{
class ProgramIndex;
}

/** Gathering programs from every file a musician keeps them in: SysEx files, Standard MIDI
    Files, hex dumps in text, zip archives of those (folders inside included), the librarian's
    own files, and whole folders of all of them. Nothing is changed or written here: the result
    is a plain list of programs with where each came from, and a report per source. */
namespace x47263_file
{
/** One program an import found. */
struct ImportedProgram
{
    x47263_data::ProgramData program;
    juce::File file;     ///< the file on disk that holds it
    juce::String entry;  ///< inside an archive, the entry's name; empty otherwise
    int position = 0;    ///< 0-based among the programs of its source (the file, or the entry)
    int programNumber = SysExProgramDump::editBuffer; ///< the slot a numbered dump (or our library) names
    juce::String fingerprint;

    /** "path/file.syx", or "path/archive.zip:folder/file.syx" inside an archive. */
    juce::String getSourceName() const;
};

/** What one source (a file, or an entry of an archive) held. */
struct ImportSourceReport
{
    juce::File file;
    juce::String entry;
    int programDumps = 0;    ///< numbered program dumps, or the programs of one of our files
    int editBufferDumps = 0;
    int globalDumps = 0;
    int foreignMessages = 0; ///< other instruments' SysEx, requests and replies
    int alreadyIndexed = 0;  ///< of its programs, those whose sound the index holds in another file
    juce::String problemKey; ///< why nothing was taken from it (a localisation key); empty when it read

    juce::String getSourceName() const;
    int programs() const noexcept { return programDumps + editBufferDumps; }
    bool isDamaged() const noexcept { return problemKey.isNotEmpty(); }
};

struct ImportResult
{
    std::vector<ImportedProgram> programs;
    std::vector<ImportSourceReport> sources;
    juce::StringArray unreadablePaths; ///< named paths that do not exist or do not open
    int filesWithoutSysEx = 0;         ///< text files in folders and archives that hold no SysEx at all

    int countDamaged() const;
    int countAlreadyIndexed() const;
};

/** Reads the sources one by one into one result, in the order given; a folder's files in the
    order of their paths. Call from any one thread. */
class ProgramImporter
{
public:
    /** A Standard MIDI File of SysEx is large: 16 MiB of dumps and more. */
    static constexpr juce::int64 maximumMidiFileSize = 32 * 1024 * 1024;
    /** Other files are read whole up to this: far above any bank of dumps. */
    static constexpr juce::int64 maximumFileSize = 16 * 1024 * 1024;
    /** Hex text is three bytes for each byte it holds, and a folder may be full of other text. */
    static constexpr juce::int64 maximumTextSize = 4 * 1024 * 1024;
    /** An archive is read whole into memory. */
    static constexpr juce::int64 maximumArchiveSize = 64 * 1024 * 1024;

    /** shouldStop is asked between files; when it says so, the rest is left unread. */
    explicit ProgramImporter (std::function<bool()> shouldStop = {});

    /** A file or a folder (the files of the kinds an import reads, at any depth; hidden ones left
        out). False, and the path listed as unreadable, when it does not exist or open. */
    bool addPath (const juce::File& path);

    const ImportResult& getResult() const noexcept { return result; }
    ImportResult takeResult() { return std::move (result); }

    /** Whether an import reads files of this name (by extension) when it meets them in a folder. */
    static bool isImportCandidate (const juce::String& fileName);

private:
    void addFile (const juce::File& file, bool named);
    void readBytes (const juce::File& file, const juce::String& entry, const juce::MemoryBlock& bytes, bool named, int depth);
    void readArchive (const juce::File& file, const juce::String& entryPrefix, juce::MemoryBlock bytes, int depth);
    void takeContent (ImportSourceReport& report, const SysExContent& content);
    void addPrograms (ImportSourceReport& report, const std::vector<x47263_data::ProgramData>& programs, const std::vector<int>& numbers);

    std::function<bool()> stop;
    ImportResult result;
};

/** Counts, for each source, the programs whose sound the index holds in a file other than the
    source's own file. */
void countSoundsAlreadyIndexed (ImportResult& result, const file::index::ProgramIndex& index);

/** The report as text: each source with its counts, or why nothing was taken from it, then the
    totals. text gives the text of a localisation key in the reader's language. */
juce::String formatImportReport (const ImportResult& result, const std::function<juce::String (const juce::String& key)>& text);

//==============================================================================
/** Imported programs grouped into a library of 14, in order. */
struct ImportedLibrary
{
    x47263_data::LibraryData library;
    int programCount = 0; ///< the first slots hold imported programs; the rest initial programs
    juce::String firstSource;

    bool isPartial() const noexcept { return programCount < x47263_data::numLibrarySlots; }

    /** What the saved file's library information says: that it was imported, the slots it holds
        and, for the last library of an import, that it is partial. */
    juce::StringPairArray getLibraryInformation() const;
};

/** One library for every 14 programs, in order; the last one filled up with initial programs. */
std::vector<ImportedLibrary> makeImportedLibraries (const std::vector<ImportedProgram>& programs);

/** The library's file name: its first source's file name without extension, made legal. */
juce::String suggestedLibraryName (const ImportedLibrary& library);

/** Saves each library as a library file in the folder, named after its first source, with a
    number where a name is taken: no existing file is ever replaced. The files written are added
    to written. A WriteError value; on an error the libraries before it stay written. */
int saveImportedLibraries (const std::vector<ImportedLibrary>& libraries, const juce::File& folder, juce::Array<juce::File>& written);
} // namespace x47263_file
