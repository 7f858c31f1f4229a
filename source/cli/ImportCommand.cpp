/*
 * Collects programs from the given paths, prints a report of what was found and saves them as
 * libraries in the target folder. One importer gathers all paths before its result is taken, so
 * the report and the libraries cover them together. Path errors and an empty result end the
 * command before anything is saved.
 */
#include "foundation/CTRVResource.h"
#include "cli/InstrumentSession.h"
#include "cli/ProgramSources.h"
#include "cli/Subcommand.h"
#include "file/FileErrors.h"
#include "file/ProgramImport.h"
#include "file/index/ProgramIndex.h"
#include <ostream>

namespace zdrtool
{
int runImport (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto given = parseArguments (arguments, "import", { ArgumentRules::oneOrMore, {}, targetOption }, err);

    if (! given)
        return exitUsage;

    x47263_file::ProgramImporter importer;

    for (int i = 0; i < given->positional.size(); ++i)
        importer.addPath (given->file (i));

    auto result = importer.takeResult();

    // A path that is not there is a mistake in the command: nothing is written.
    if (! result.unreadablePaths.isEmpty())
    {
        for (const auto& path : result.unreadablePaths)
            err << "zdrtool import: " << path << ": " << englishText ("ReadErrorOpenFile") << std::endl;

        return exitCannotRead;
    }

    // Only an index that exists is asked: the tool never builds one on the way.
    if (const auto database = file::index::ProgramIndex::defaultDatabaseFile(); database.existsAsFile())
        x47263_file::countSoundsAlreadyIndexed (result, file::index::ProgramIndex (database));

    const CTRVResource english ("en");
    out << x47263_file::formatImportReport (result, [&english] (const juce::String& key) { return english.getText (key); });

    // Checked after the report is printed, so the user still sees what became of the input when no
    // program could be used.
    if (result.programs.empty())
        return exitNothingUsable;

    const auto libraries = x47263_file::makeImportedLibraries (result.programs);
    juce::Array<juce::File> written;
    const auto code = x47263_file::saveImportedLibraries (libraries, given->targetFolder(), written);

    // Runs before the error check, so files written ahead of a failure are still named. Pairing by
    // index relies on written having the order of libraries with no gaps: with two files written
    // out of three, two lines appear, then the error and exit code 73.
    for (int i = 0; i < written.size(); ++i)
    {
        const auto& library = libraries[(size_t) i];
        out << "wrote " << written[i].getFullPathName() << ": " << library.programCount << (library.programCount == 1 ? " program" : " programs")
            << (library.isPartial() ? " (partial)" : "") << std::endl;
    }

    if (code != file::WriteErrorNoError)
    {
        err << given->targetFolder().getFullPathName() << ": " << englishText (file::getWriteErrorKey (code)) << std::endl;
        return exitCannotWrite;
    }

    return 0;
}
} // namespace zdrtool
