#pragma once

#include <iosfwd>
#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

namespace zdrtool
{
/** One subcommand of the tool. To add one, write its run function in a file of its own
    and list it in the table of Subcommands.cpp. */
struct Subcommand
{
    const char* name;
    const char* usage;   ///< arguments, as shown after the name
    const char* summary; ///< one line for --help
    int (*run) (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
};

/** Every subcommand, in the order --help lists them. */
const std::vector<Subcommand>& getSubcommands();

/** Exit codes that are not read errors (a file that does not read exits with its ReadError). */
constexpr int exitUsage = 64;
constexpr int exitNothingUsable = 65; ///< an import found no program
constexpr int exitCannotRead = 66;    ///< a path named to import does not exist or open

/** What a command takes on its command line besides its flags. */
enum OptionSet
{
    noOptions = 0,
    slotsOption = 1,  ///< --slots A1,B3,...
    portOptions = 2,  ///< --in NAME --out NAME, both or neither (neither: the device search)
    refusesSlots = 4, ///< --slots is wrong usage rather than the name of a file
    targetOption = 8, ///< --to FOLDER, which must be given
};

struct ArgumentRules
{
    ArgumentRules (int positionalCount = 0, std::vector<juce::String> flagNames = {}, int optionSet = noOptions,
                   const char* usageArguments = nullptr)
        : positional (positionalCount), flags (std::move (flagNames)), options (optionSet), usage (usageArguments)
    {
    }

    static constexpr int oneOrMore = -1;

    int positional;                  ///< how many arguments that are not options (or oneOrMore)
    std::vector<juce::String> flags; ///< options without a value, anywhere in the line
    int options;                     ///< an OptionSet
    const char* usage;               ///< the usage line's arguments, where they are not --help's
};

/** A command line parsed by its command's rules. */
struct CommandArguments
{
    juce::StringArray positional;
    juce::StringArray flags; ///< the flags that were given
    bool hasSlots = false;
    std::vector<int> slots;             ///< as --slots lists them
    juce::String inputName, outputName; ///< both set, or both empty
    juce::String target;                ///< --to

    bool has (const juce::String& flag) const { return flags.contains (flag); }

    /** A positional argument as a file, relative to the working folder. */
    juce::File file (int index) const;

    /** --to as a folder, relative to the working folder. */
    juce::File targetFolder() const;
};

/** The start of every command: parses its arguments by its rules. On wrong usage prints the
    command's usage line on err (or, for the instrument's commands, the option at fault) and
    returns nothing: the command then exits with exitUsage. */
std::optional<CommandArguments> parseArguments (const juce::StringArray& arguments, const char* command, const ArgumentRules& rules,
                                                std::ostream& err);

int runInfo (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runList (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runPorts (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runScan (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runDoctor (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runReceive (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runSend (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runHistory (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runDiff (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runIndex (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runSearch (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runDuplicates (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runConvert (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runImport (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runMark (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
int runCollection (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
} // namespace zdrtool
