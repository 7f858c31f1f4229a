/*
 * Turns the command line into a call of one subcommand and returns that command's result as the
 * exit status. main takes off a leading --midi-system, answers help requests itself and looks the
 * next word up in the table from getSubcommands(). printHelp walks the same table, so a new row
 * shows in the help with no change here.
 */
#include "cli/InstrumentSession.h"
#include "cli/Subcommand.h"
#include <iostream>

namespace
{
void printHelp (std::ostream& out)
{
    out << "zdrtool: inspect Zundra QX library (.zdrlib), program (.zdrprog) and preset (.zdrpreset) files,\n"
           "convert them to and from SysEx (.syx) and MIDI (.mid), import the programs of any file or folder,\n"
           "and receive from or write to the instrument over MIDI\n\n"
           "usage: zdrtool [--midi-system=auto|alsa|jack] COMMAND [ARGUMENTS]\n"
           "       zdrtool --help\n\n"
           "--midi-system picks the MIDI system the instrument commands use: both the ALSA sequencer and\n"
           "JACK, the sequencer preferred (auto, the default), or only one of them.\n\n"
           "commands:\n";

    for (const auto& command : zdrtool::getSubcommands())
    {
        const auto synopsis = juce::String (command.name) + " " + command.usage;

        // Summaries start in column 18 in both layouts: two spaces, then 16 for the synopsis.
        // "info FILE" has 9 characters and gets 7 of padding; a synopsis of 16 would leave no gap
        // before its summary, so it takes a line of its own.
        if (synopsis.length() < 16)
            out << "  " << synopsis.paddedRight (' ', 16) << command.summary << "\n";
        else
            out << "  " << synopsis << "\n  " << juce::String::repeatedString (" ", 16) << command.summary << "\n";
    }

    // The exit constants are streamed in, but the numbers in parentheses, such as 14 and 103, are
    // typed text and have to be edited by hand when the codes change.
    out << "\nexit status: 0 on success; a file that does not read exits with the librarian's read error\n"
           "code (for example 14: not an archive or damaged, 13: made for another instrument) after\n"
           "printing the error text on standard error; "
        << zdrtool::exitUsage << " for wrong usage. The commands that talk to the instrument exit with "
        << zdrtool::exitNoInstrument << " when no\ninstrument answered or its ports did not open, " << zdrtool::exitCommunication
        << " plus the communication error code when an\nexchange failed (101 cancelled, 103 no answer, 106 data rejected, 109 connection lost,\n110 a written program did not read back as written, ...), "
        << zdrtool::exitCannotWrite << " when the received\nlibrary or a converted file could not be saved (no file is written then). import exits "
        << zdrtool::exitNothingUsable << " when it\nfound no program and " << zdrtool::exitCannotRead << " when a path it was given does not exist or open (nothing is written).\n";
}
} // namespace

int main (int argc, char* argv[])
{
    zdrtool::takeInterruptsOnOneThread();

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.isEmpty())
    {
        printHelp (std::cerr);
        return zdrtool::exitUsage;
    }

    // Recognised only as the first argument; further along it reaches the command as an ordinary
    // argument.
    if (arguments[0].startsWith ("--midi-system="))
    {
        const auto value = arguments[0].fromFirstOccurrenceOf ("=", false, false);

        if (value != "auto" && value != "alsa" && value != "jack")
        {
            std::cerr << "zdrtool: --midi-system takes auto, alsa or jack" << std::endl;
            return zdrtool::exitUsage;
        }

        // Set before a command runs, because the commands create their InstrumentSession inside
        // run.
        zdrtool::InstrumentSession::midiSystem = midi::midiSystemFromString (value);
        arguments.remove (0);

        if (arguments.isEmpty())
        {
            printHelp (std::cerr);
            return zdrtool::exitUsage;
        }
    }

    const auto commandName = arguments[0];

    if (commandName == "--help" || commandName == "-h" || commandName == "help")
    {
        printHelp (std::cout);
        return 0;
    }

    arguments.remove (0);

    // The match is exact and case-sensitive. The command gets the arguments after its own name, as
    // that was removed above.
    for (const auto& command : zdrtool::getSubcommands())
        if (commandName == command.name)
            return command.run (arguments, std::cout, std::cerr);

    std::cerr << "zdrtool: unknown command '" << commandName << "' (see zdrtool --help)" << std::endl;
    return zdrtool::exitUsage;
}
