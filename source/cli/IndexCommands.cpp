/*
 * Keeps the program index up to date and answers questions from it: one command updates the index,
 * one searches it and one lists groups of duplicates. The two asking commands open it for reading,
 * go through checkIndex before they trust an answer, and share toJson and printRow for their rows.
 * Results go to out and remarks to err, so JSON on out stays parseable even when the index is
 * empty.
 */
#include "application/SearchFolderPreferences.h"
#include "cli/Subcommand.h"
#include "file/collection/Collection.h"
#include "file/index/ProgramIndex.h"
#include <ostream>

namespace zdrtool
{
namespace
{
using file::index::IndexedProgram;
using file::index::ProgramIndex;

// The same row object serves search and duplicates, so a property changed here changes the JSON of
// both. The returned pointer converts to a juce::var, which then owns the object.
juce::var toJson (const IndexedProgram& program)
{
    auto* row = new juce::DynamicObject();
    row->setProperty ("name", program.name);
    row->setProperty ("author", program.author);
    row->setProperty ("comment", program.comment);
    row->setProperty ("kind", program.kind);
    row->setProperty ("file", program.file.getFullPathName());
    row->setProperty ("position", program.position);
    row->setProperty ("label", program.positionLabel);
    row->setProperty ("fingerprint", program.fingerprint);
    return row;
}

// paddedRight only fills up and never cuts, so a name longer than 18 characters pushes the later
// columns to the right instead of losing text. The indent sets the copies of a duplicate group off
// from their heading.
void printRow (std::ostream& out, const IndexedProgram& program, const char* indent = "")
{
    const auto label = program.positionLabel.isNotEmpty() ? program.positionLabel : juce::String ("-");
    out << indent << program.name.paddedRight (' ', 18) << program.author.paddedRight (' ', 18) << label.paddedRight (' ', 6)
        << program.file.getFullPathName() << "\n";
}

/** False, with the reason, for an index that is there but cannot be opened: then no answer of
    the command would be true. An index that is not there yet, or empty, is only noted. */
bool checkIndex (const ProgramIndex& index, const char* command, std::ostream& err)
{
    // Both conditions are needed: a missing index is not open either, but it must pass and get the
    // milder note below.
    if (! index.isOpen() && ! index.isMissing())
    {
        err << "zdrtool " << command << ": the index cannot be read: " << index.getProblem() << std::endl;
        return false;
    }

    if (index.fileCount() == 0)
        err << "the index holds no files yet: run zdrtool index" << std::endl;

    return true;
}
} // namespace

int runIndex (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto given = parseArguments (arguments, "index", { 0, { "--rebuild" } }, err);

    if (! given)
        return exitUsage;

    const auto rebuild = given->has ("--rebuild");

    const auto databaseFile = ProgramIndex::defaultDatabaseFile();
    const auto roots = x47263_preferences::indexRoots (x47263_preferences::readFoldersToSearch());
    // The roots come from the search folder preferences, so the command takes no paths of its own.
    const auto progress = file::index::IndexUpdater::updateOnce (databaseFile, roots, rebuild);
    // Opened after the update returns, so the counts printed below come from the stored index and
    // not from the pass. Only the unreadable count is taken from progress.
    const auto index = ProgramIndex::openToRead (databaseFile);

    // Printed even when the pass had a problem, so a partly stored index shows its counts and the
    // command still returns 1.
    if (index->isOpen())
        out << "files: " << index->fileCount() << "\nprograms: " << index->programCount() << "\nunreadable: " << progress.unreadable
            << std::endl;

    // A pass that could not store everything is no success, whatever it did store.
    if (progress.problem.isNotEmpty() || ! index->isOpen())
    {
        // The pass's own problem comes first; the reason from the index is used when the pass
        // reported none but the index did not open.
        err << "zdrtool index: not every file could be stored: " << (progress.problem.isNotEmpty() ? progress.problem : index->getProblem())
            << std::endl;
        return 1;
    }

    return 0;
}

int runSearch (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto given = parseArguments (arguments, "search", { 1, { "--json" } }, err);

    if (! given)
        return exitUsage;

    const auto query = file::index::SearchQuery::parse (given->positional[0]);

    // One unknown term refuses the whole query. Dropping it would widen the search and give an
    // answer to a different question.
    if (! query.unknown.isEmpty())
    {
        err << "zdrtool search: not a search term: " << query.unknown.joinIntoString (", ")
            << " (the terms are tag:NAME, is:favourite, is:hidden, is:reviewed and rating>=N)" << std::endl;
        return exitUsage;
    }

    // A search only reads: a cache on a full or read-only disk is searched as it is.
    const auto opened = ProgramIndex::openToRead (ProgramIndex::defaultDatabaseFile(), file::collection::Collection::defaultDatabaseFile());
    // The reference points into opened, which must stay alive until the last use of index.
    const auto& index = *opened;

    if (! checkIndex (index, "search", err))
        return 1;

    const auto results = index.search (query);

    if (given->has ("--json"))
    {
        juce::Array<juce::var> rows;

        for (const auto& row : results.rows)
            rows.add (toJson (row));

        auto* root = new juce::DynamicObject();
        // The total is given apart from the rows, because the number of rows returned need not
        // equal the number of matches.
        root->setProperty ("total", results.total);
        root->setProperty ("rows", rows);
        out << juce::JSON::toString (juce::var (root)) << std::endl;
        return 0;
    }

    for (const auto& row : results.rows)
        printRow (out, row);

    out << results.rows.size() << " of " << results.total << " programs" << std::endl;
    return 0;
}

int runDuplicates (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto given = parseArguments (arguments, "duplicates", { 0, { "--json" } }, err);

    if (! given)
        return exitUsage;

    const auto opened = ProgramIndex::openToRead (ProgramIndex::defaultDatabaseFile());
    const auto& index = *opened;

    if (! checkIndex (index, "duplicates", err))
        return 1;

    // Each group is one of two kinds, told by sameSound: copies of one sound, or different sounds
    // under one name.
    const auto groups = index.findDuplicates();

    if (given->has ("--json"))
    {
        juce::Array<juce::var> list;

        for (const auto& group : groups)
        {
            juce::Array<juce::var> copies;

            for (const auto& copy : group.copies)
                copies.add (toJson (copy));

            auto* entry = new juce::DynamicObject();
            entry->setProperty ("sameSound", group.sameSound);
            entry->setProperty ("copies", copies);
            list.add (entry);
        }

        auto* root = new juce::DynamicObject();
        root->setProperty ("groups", list);
        out << juce::JSON::toString (juce::var (root)) << std::endl;
        return 0;
    }

    for (const auto& group : groups)
    {
        // The name in the heading is taken from the first copy, so a group of the second kind must
        // not be empty.
        if (group.sameSound)
            out << "same sound, " << group.copies.size() << " copies:\n";
        else
            out << "same name \"" << group.copies.front().name << "\", different sounds:\n";

        for (const auto& copy : group.copies)
            printRow (out, copy, "  ");
    }

    out << groups.size() << " groups" << std::endl;
    return 0;
}
} // namespace zdrtool
