/*
 * Parses the command line of each subcommand by the rules the command passes in. parseArguments
 * first takes out the flags, then pairs options with their values, and leaves everything else as
 * positional arguments to be counted at the end. parseSlotList turns slot names into indexes, and
 * printUsage explains most kinds of wrong usage. A command gets either a complete result or
 * nothing.
 */
#include "cli/Subcommand.h"
#include "data/LibraryData.h"
#include <ostream>

namespace zdrtool
{
namespace
{
/** "A1,B3,..." as slot indexes in the given order; false for an unknown or repeated name. */
bool parseSlotList (const juce::String& text, std::vector<int>& slots)
{
    slots.clear();

    for (const auto& name : juce::StringArray::fromTokens (text, ",", ""))
    {
        int slot = -1;

        for (int i = 0; i < x47263_data::numLibrarySlots; ++i)
            if (name.trim().equalsIgnoreCase (x47263_data::LibraryData::getSlotName (i)))
                slot = i;

        // An empty name matches no slot, so "A1,,B3" and "A1," are refused, and "A1,a1" is refused
        // as a repeat. Spaces around a name are allowed.
        if (slot < 0 || std::find (slots.begin(), slots.end(), slot) != slots.end())
            return false;

        slots.push_back (slot);
    }

    return ! slots.empty();
}

void printUsage (const char* command, const ArgumentRules& rules, std::ostream& err)
{
    const auto& commands = getSubcommands();
    const auto entry =
        std::find_if (commands.begin(), commands.end(), [command] (const Subcommand& s) { return juce::String (s.name) == command; });
    // The rules' own text goes first, then the command's row in the table; a command with neither
    // gets its bare name.
    const juce::String usage = rules.usage != nullptr ? rules.usage : entry != commands.end() ? entry->usage : "";
    err << "usage: zdrtool " << command << (usage.isNotEmpty() ? " " + usage : juce::String()) << std::endl;
}
} // namespace

juce::File CommandArguments::file (int index) const
{
    // An absolute path is used as it stands.
    return juce::File::getCurrentWorkingDirectory().getChildFile (positional[index]);
}

juce::File CommandArguments::targetFolder() const { return juce::File::getCurrentWorkingDirectory().getChildFile (target); }

std::optional<CommandArguments> parseArguments (const juce::StringArray& arguments, const char* command, const ArgumentRules& rules,
                                                std::ostream& err)
{
    CommandArguments result;
    auto rest = arguments;

    // Flags go first, wherever they are, so they can never serve as an option's value: in "--slots
    // --no-verify" the flag is removed and --slots is then short of its value. Repeats of a flag
    // are removed with it.
    for (const auto& flag : rules.flags)
    {
        if (rest.contains (flag))
            result.flags.add (flag);

        rest.removeString (flag);
    }

    const bool ports = (rules.options & portOptions) != 0;
    const bool slots = (rules.options & slotsOption) != 0;
    const bool target = (rules.options & targetOption) != 0;
    juce::String slotList;

    for (int i = 0; i < rest.size(); ++i)
    {
        const auto& argument = rest[i];
        auto* value = ports && argument == "--in"      ? &result.inputName
                      : ports && argument == "--out"   ? &result.outputName
                      : slots && argument == "--slots" ? &slotList
                      : target && argument == "--to"   ? &result.target
                                                       : nullptr;

        // An option the rules do not allow also lands here and is counted as a positional
        // argument. For a command that takes none, "--json" therefore fails the count below.
        if (value == nullptr)
        {
            result.positional.add (argument);
            continue;
        }

        if (i + 1 >= rest.size())
        {
            // The instrument's commands say which option is short of its value.
            if (ports)
                err << "zdrtool " << command << ": " << argument << " needs a value" << std::endl;
            else
                printUsage (command, rules, err);

            return std::nullopt;
        }

        *value = rest[++i];
        // argument still refers to the option's name although i has moved on to the value, because
        // rest is not changed in this loop. When an option is repeated, the last value wins.
        result.hasSlots = result.hasSlots || argument == "--slots";
    }

    // True when exactly one of the two is empty.
    if (ports && result.inputName.isEmpty() != result.outputName.isEmpty())
    {
        err << "zdrtool " << command << ": give both --in and --out, or neither for the device search" << std::endl;
        return std::nullopt;
    }

    const bool countFits = rules.positional == ArgumentRules::oneOrMore ? ! result.positional.isEmpty() : result.positional.size() == rules.positional;

    // The slot list is parsed inside this condition, which is what fills result.slots; hasSlots
    // guards it, because an empty list would count as wrong usage. The refusesSlots test matters
    // with oneOrMore, where the count alone would let "--slots" through as a file name.
    if (! countFits || ((rules.options & refusesSlots) != 0 && result.positional.contains ("--slots"))
        || (result.hasSlots && ! parseSlotList (slotList, result.slots)) || (target && result.target.isEmpty()))
    {
        printUsage (command, rules, err);
        return std::nullopt;
    }

    return result;
}
} // namespace zdrtool
