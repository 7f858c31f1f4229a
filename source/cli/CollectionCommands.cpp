/*
 * Implements the mark and collection commands, which work on the user's stored marks, tags and
 * lists. Both check their arguments and read their input file before openCollection is called, so
 * a typing error or an unreadable file leaves the collection alone. Mark finds the programs in a
 * file, turns each into a sound key, applies the change to those keys and prints the resulting
 * marks. Results go to out, problems to err, and the exit code tells the caller which it was.
 */
#include "cli/Subcommand.h"
#include "file/collection/Collection.h"
#include "file/index/IndexedFileReader.h"
#include <ostream>

namespace zdrtool
{
namespace
{
using file::collection::Collection;
using file::collection::MarkChange;

constexpr const char* markUsage =
    "usage: zdrtool mark [--favourite|--no-favourite] [--hidden|--no-hidden] [--reviewed|--no-reviewed] [--rating N] "
    "[--tag NAME]... [--untag NAME]... FILE [SLOT...]";

/** The collection, or nothing after saying why on err. */
std::unique_ptr<Collection> openCollection (std::ostream& err)
{
    auto collection = std::make_unique<Collection> (Collection::defaultDatabaseFile());

    // Only a notice: the command goes on with the new collection if that one is open.
    if (collection->getSetAsideFile() != juce::File())
        err << "the collection did not read and was set aside as " << collection->getSetAsideFile().getFullPathName()
            << "; a new one was started" << std::endl;

    if (collection->isOpen())
        return collection;

    // A collection with a newer schema gets its own message, so the user does not take it for a
    // damaged file.
    err << collection->getFile().getFullPathName()
        << (collection->isNewerSchema() ? ": made by a newer version of the program; left as it is" : ": the collection cannot be opened")
        << std::endl;
    return nullptr;
}

void printMarks (std::ostream& out, const juce::String& label, const juce::String& name, const file::collection::Marks& marks)
{
    juce::StringArray shown;

    if (marks.favourite)
        shown.add ("favourite");
    if (marks.hidden)
        shown.add ("hidden");
    if (marks.reviewed)
        shown.add ("reviewed");
    // A rating of 0 stands for no rating and is not listed.
    if (marks.rating > 0)
        shown.add ("rating " + juce::String (marks.rating));
    for (const auto& tag : marks.tags)
        shown.add ("#" + tag);

    // Pads the label to 6 and the name to 18 characters so the marks line up; longer text is not
    // cut. A program without marks shows a dash.
    out << label.paddedRight (' ', 6) << name.paddedRight (' ', 18) << (shown.isEmpty() ? juce::String ("-") : shown.joinIntoString (" ")) << "\n";
}
} // namespace

int runMark (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    MarkChange change;
    juce::StringArray positional;

    const auto usage = [&err] { err << markUsage << std::endl; return exitUsage; };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto hasValue = i + 1 < arguments.size();

        // An option given twice keeps its last value: --favourite --no-favourite ends as false.
        if (argument == "--favourite" || argument == "--no-favourite")
            change.favourite = argument == "--favourite";
        else if (argument == "--hidden" || argument == "--no-hidden")
            change.hidden = argument == "--hidden";
        else if (argument == "--reviewed" || argument == "--no-reviewed")
            change.reviewed = argument == "--reviewed";
        else if (argument == "--rating")
        {
            // One character out of 0 to 5: 5 passes, while 6, 10 and an empty value end in the
            // usage text.
            if (! hasValue || arguments[i + 1].length() != 1 || ! arguments[i + 1].containsOnly ("012345"))
                return usage();
            // Stepping i past the value keeps it from being read as the file name on the next
            // turn.
            change.rating = arguments[++i].getIntValue();
        }
        else if (argument == "--tag" || argument == "--untag")
        {
            // The value may itself begin with dashes: --tag --x adds the tag --x. Only a missing
            // or blank one is refused.
            if (! hasValue || arguments[i + 1].trim().isEmpty())
                return usage();
            (argument == "--tag" ? change.addTags : change.removeTags).add (arguments[++i].trim());
        }
        else if (argument.startsWith ("--"))
            return usage();
        else
            positional.add (argument);
    }

    if (positional.isEmpty())
        return usage();

    // The first positional argument is the file and the rest are slots; an absolute path is taken
    // as it is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    const auto kind = file::index::kindForExtension (file);

    struct Found
    {
        // Counts from 0; the user sees and types position + 1.
        int position;
        juce::String label, name;
        file::collection::Sound sound;
    };

    std::vector<Found> programs;

    // An unknown extension ends the test at kind.isEmpty(), so the reader is not called without a
    // kind.
    if (kind.isEmpty() || ! file::index::readProgramsOf (file, kind, [&] (int position, const juce::String& label, const x47263_data::ProgramData& program) {
            // The key comes from the program's binary, so neither the file nor the slot takes part
            // in finding its marks.
            programs.push_back ({ position, label, program.getName().trim(), file::collection::soundOf (program.getBinary()) });
        }))
    {
        err << file.getFullPathName() << ": " << (file.existsAsFile() ? "not a file of programs the librarian reads" : "no such file") << std::endl;
        return 66;
    }

    // Slots by name (A1 to B7) or by 1-based position (SysEx and preset files).
    std::vector<Found> chosen;

    for (int i = 1; i < positional.size(); ++i)
    {
        const auto& slot = positional[i];
        // Labels match in either case, so b3 finds B3. A number is compared with position + 1: 3
        // finds position 2, and 0 finds nothing.
        const auto match = std::find_if (programs.begin(), programs.end(), [&slot] (const Found& p) {
            return (p.label.isNotEmpty() && p.label.equalsIgnoreCase (slot)) || (slot.containsOnly ("0123456789") && slot.getIntValue() == p.position + 1);
        });

        // One unknown slot ends the command before the collection is opened, so the slots named
        // before it are not marked either.
        if (match == programs.end())
        {
            err << "zdrtool mark: " << file.getFileName() << " has no slot " << slot << std::endl;
            return exitUsage;
        }

        // A copy, in the order typed; a slot named twice is printed twice.
        chosen.push_back (*match);
    }

    // With the file alone, the command covers every program in it.
    if (positional.size() == 1)
        chosen = programs;

    auto collection = openCollection (err);

    if (collection == nullptr)
        return 1;

    std::vector<file::collection::Sound> sounds;
    for (const auto& program : chosen)
        sounds.push_back (program.sound);

    const auto nothingToChange = ! change.favourite && ! change.hidden && ! change.reviewed && ! change.rating && change.addTags.isEmpty()
                                 && change.removeTags.isEmpty();

    // Without mark options the command is a query: nothing is written, and the present marks are
    // printed.
    if (! nothingToChange && ! collection->change (sounds, change))
    {
        err << collection->getFile().getFullPathName() << ": the marks could not be written" << std::endl;
        return 1;
    }

    // What each program has now (with no change asked for, what it has).
    const auto marks = collection->marksOf (sounds);

    // at() throws for a missing key, so marksOf has to return an entry for each sound, marked or
    // not.
    for (const auto& program : chosen)
        printMarks (out, program.label.isNotEmpty() ? program.label : juce::String (program.position + 1), program.name, marks.at (program.sound));

    return 0;
}

int runCollection (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 2 || (arguments[0] != "export" && arguments[0] != "import"))
    {
        err << "usage: zdrtool collection export|import FILE" << std::endl;
        return exitUsage;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]);

    // Read before the collection is touched: a file that does not read changes nothing.
    std::optional<juce::var> document;

    if (arguments[0] == "import")
    {
        if (! file.existsAsFile())
        {
            err << file.getFullPathName() << ": no such file" << std::endl;
            return 66;
        }

        // An empty result means the file exists but does not hold a collection, hence a different
        // message and exit code from a missing file.
        document = Collection::readFile (file);

        if (! document)
        {
            err << file.getFullPathName() << ": not a collection file" << std::endl;
            return 65;
        }
    }

    auto collection = openCollection (err);

    if (collection == nullptr)
        return 1;

    // Export returns inside this block, so the code after it runs only for import.
    if (arguments[0] == "export")
    {
        if (! collection->exportTo (file))
        {
            err << file.getFullPathName() << ": could not be written" << std::endl;
            return 73;
        }

        out << "exported " << collection->tags().size() << " tags and " << collection->lists().size() << " lists to " << file.getFullPathName() << std::endl;
        return 0;
    }

    // Dereferencing is valid here: import has returned already if document stayed empty.
    const auto result = collection->merge (*document);

    if (! result.ok)
    {
        err << file.getFullPathName() << ": " << result.error << "; nothing was changed" << std::endl;
        return 65;
    }

    out << "sounds whose marks changed: " << result.marksTaken << "\ntags added: " << result.tagsAdded
        << "\nlists added or extended: " << result.listsAdded << std::endl;
    return 0;
}
} // namespace zdrtool
