/*
 * Holds the one table that ties each command's name to its arguments, summary and run function.
 * main searches it to start a command and prints it as the help, and printUsage takes a command's
 * usage line from it, so a change of wording here shows in both places. The table holds text and
 * function pointers only; what a command really accepts is set by the rules it passes to
 * parseArguments, and the two have to be kept in step.
 */
#include "cli/Subcommand.h"

namespace zdrtool
{
// The table is built on the first call and lives until the program ends, so callers may keep the
// reference and pointers to its rows. main takes the first row whose name matches, so a second row
// of the same name would never run. The names --help, -h and help are answered before the table is
// searched and cannot serve as commands.
const std::vector<Subcommand>& getSubcommands()
{
    // Fields come in the order name, usage, summary, run. The first three have the same type, so
    // swapping them still compiles. Name and usage go through juce::String's const char*
    // constructor, which expects plain ASCII. An empty usage means no arguments. Name and usage
    // together decide the help layout: "list FILE" is short enough to share a line with its
    // summary, while "index [--rebuild]" has 17 characters and puts it on the next.
    static const std::vector<Subcommand> subcommands {
        { "info", "FILE", "print the kind, product, program count and preset information of a file", runInfo },
        { "list", "FILE", "print one row per program: slot or index, name, VCO 1, VCO 2, scale, repeat, author", runList },
        { "convert", "IN OUT [--slots A1,B3,...]",
          "convert between library, program, SysEx (.syx) and MIDI (.mid) files by extension; IN may also be a zip (.zip) or hex text (.txt), "
          "OUT the names as text (.txt) or a CSV list of slot, name, author and comment (.csv); --slots picks or places the slots",
          runConvert },
        { "import", "PATH... --to FOLDER",
          "read every program in the files and folders (SysEx, MIDI, zip, hex text and the librarian's own files, folders at any depth), "
          "print a report per file and save one library per 14 programs into FOLDER, in file order (the last one partial)",
          runImport },
        { "ports", "", "list the MIDI sources and destinations by the names --in and --out take", runPorts },
        { "scan", "", "run the device search and print the instrument's input and output", runScan },
        { "doctor", "", "check the connection: MIDI services, ports, where the instrument answered, round-trip times", runDoctor },
        { "receive", "OUT [--slots A1,B3,...] [--in NAME --out NAME]",
          "receive the library (or the listed slots, into OUT if it exists) and save it as a library file; the history keeps it too",
          runReceive },
        { "send", "FILE [--slots A1,B3,...] [--no-verify] [--no-backup] [--in NAME --out NAME]",
          "write a library file (all slots and the global data, or the listed slots) or a program file (to one slot, or the edit buffer); "
          "keeps what the slots held in the history first (unless --no-backup) and reads every written program back (unless --no-verify)",
          runSend },
        { "history", "", "list the kept snapshots of the instrument, newest first: date, kind, programs that differ from the one before, path",
          runHistory },
        { "diff", "A B [--json]",
          "compare two library, program or SysEx (.syx) files slot by slot: names, the table's fields and the other bytes that differ; "
          "exits 1 when they differ",
          runDiff },
        { "index", "[--rebuild]",
          "bring the index of every program on this computer up to date (the folders to search, the history and the imported presets) "
          "and print its counts of files, programs and files that do not read; --rebuild starts it afresh",
          runIndex },
        { "search", "TEXT [--json]",
          "print the indexed programs whose name, author or comment holds the text (names first, then authors, then comments; one or two characters too); "
          "the terms tag:NAME, is:favourite, is:hidden, is:reviewed and rating>=N narrow it by the marks, and hidden sounds are left out "
          "unless is:hidden asks for them",
          runSearch },
        { "mark", "[--favourite|--no-favourite] [--hidden|--no-hidden] [--reviewed|--no-reviewed] [--rating N] [--tag NAME]... [--untag NAME]... FILE [SLOT...]",
          "mark the sounds of a file's programs (all, or the slots A1 to B7, or 1-based positions in SysEx and preset files) in the collection; "
          "marks follow the sound into every file that holds it; --rating 0 clears the rating; prints each program's marks",
          runMark },
        { "collection", "export|import FILE",
          "write every mark, tag and list to a JSON file, or merge one in (nothing here is removed; the newer choice wins)", runCollection },
        { "duplicates", "[--json]", "print the groups of indexed programs with the same sound, and with the same name but different sounds",
          runDuplicates },
    };
    return subcommands;
}
} // namespace zdrtool
