#include "cli/Subcommand.h"

namespace zdrtool
{
const std::vector<Subcommand>& getSubcommands()
{
    static const std::vector<Subcommand> subcommands {
        { "info", "FILE", "print the kind, product, program count and preset information of a file", runInfo },
        { "list", "FILE", "print one row per program: slot or index, name, VCO 1, VCO 2, scale, repeat, author", runList },
    };
    return subcommands;
}
} // namespace zdrtool
