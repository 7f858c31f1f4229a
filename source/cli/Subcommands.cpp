#include "cli/Subcommand.h"

namespace zdrtool
{
const std::vector<Subcommand>& getSubcommands()
{
    static const std::vector<Subcommand> subcommands {
        { "info", "FILE", "print the kind, product, program count and preset information of a file", runInfo },
        { "list", "FILE", "print one row per program: slot or index, name, VCO 1, VCO 2, scale, repeat, author", runList },
        { "convert", "IN OUT [--slots A1,B3,...]",
          "convert between library, program and SysEx (.syx) files by extension; --slots picks or places the slots", runConvert },
        { "ports", "", "list the MIDI sources and destinations by the names --in and --out take", runPorts },
        { "scan", "", "run the device search and print the instrument's input and output", runScan },
        { "doctor", "", "check the connection: MIDI services, ports, where the instrument answered, round-trip times", runDoctor },
        { "receive", "OUT [--slots A1,B3,...] [--in NAME --out NAME]",
          "receive the library (or the listed slots, into OUT if it exists) and save it as a library file", runReceive },
        { "send", "FILE [--slots A1,B3,...] [--in NAME --out NAME]",
          "write a library file (all slots and the global data, or the listed slots) or a program file (to one slot, or the edit buffer)", runSend },
    };
    return subcommands;
}
} // namespace zdrtool
