/*
 * Gives the rest of the program a read-side view of the index: searches, duplicates and counts go
 * straight to the database object it owns, and the collection file is handed along with each
 * search for the marks. The database stores names, comments and fingerprints but not the sounds
 * themselves, so readIndexedProgram() goes back to the file a row names.
 */
#include "file/index/ProgramIndex.h"
#include "file/index/IndexDatabase.h"
#include "file/index/IndexedFileReader.h"

namespace file::index
{
juce::File ProgramIndex::defaultDatabaseFile()
{
    // XDG: a value that is not an absolute path is to be ignored.
    const auto cacheHome = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    // With XDG_CACHE_HOME set to /var/cache the index goes below that folder; unset or relative,
    // such as cache, it goes below .cache in the home folder.
    const auto base = juce::File::isAbsolutePath (cacheHome)
                          ? juce::File (cacheHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return base.getChildFile ("zundra-qx-librarian").getChildFile ("index.sqlite");
}

// Opens with the default access, readWrite, so this may create the index file or set a damaged one
// aside; openToRead() does neither.
ProgramIndex::ProgramIndex (juce::File databaseFile, juce::File collectionFile)
    : database (std::make_unique<IndexDatabase> (databaseFile)), collection (std::move (collectionFile))
{
}

ProgramIndex::ProgramIndex (std::unique_ptr<IndexDatabase> opened, juce::File collectionFile)
    : database (std::move (opened)), collection (std::move (collectionFile))
{
}

std::unique_ptr<ProgramIndex> ProgramIndex::openToRead (juce::File databaseFile, juce::File collectionFile)
{
    // The result is never null. If the file cannot be opened the index is simply closed, which
    // isOpen() and getProblem() tell.
    return std::unique_ptr<ProgramIndex> (
        new ProgramIndex (std::make_unique<IndexDatabase> (databaseFile, IndexDatabase::Access::readOnly), std::move (collectionFile)));
}

ProgramIndex::~ProgramIndex() = default;

bool ProgramIndex::isOpen() const { return database->isOpen(); }
// Tells only why the index is closed; a write that failed on an open database is not reported
// here.
juce::String ProgramIndex::getProblem() const { return database->isOpen() ? juce::String() : database->getProblem(); }
bool ProgramIndex::isMissing() const { return database->isMissing(); }

SearchResults ProgramIndex::search (const SearchQuery& query, int limit) const { return database->search (query, limit, collection); }

std::vector<DuplicateGroup> ProgramIndex::findDuplicates() const { return database->duplicates(); }

std::map<juce::String, juce::StringArray> ProgramIndex::filesHoldingSounds (const juce::StringArray& fingerprints) const
{
    return database->filesHoldingSounds (fingerprints);
}

int ProgramIndex::programCount() const { return database->countPrograms(); }
int ProgramIndex::fileCount() const { return database->countFiles(); }
int ProgramIndex::unreadableCount() const { return database->countUnreadable(); }

// Reads the whole file again with the kind and position from the index, through the same function
// that numbered the programs when they were indexed. Empty when the file no longer reads or has no
// such position; if the file changed since, the program there now is returned.
std::optional<x47263_data::ProgramData> readIndexedProgram (const IndexedProgram& indexed)
{
    std::optional<x47263_data::ProgramData> found;
    readProgramsOf (indexed.file, indexed.kind, [&] (int position, const juce::String&, const x47263_data::ProgramData& program)
    {
        // Copied, because the reference is valid only during the visit.
        if (position == indexed.position)
            found = program;
    });
    return found;
}
} // namespace file::index
