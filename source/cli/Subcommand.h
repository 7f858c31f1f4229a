#pragma once

#include <juce_core/juce_core.h>
#include <iosfwd>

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
} // namespace zdrtool
