#include "cli/InstrumentSession.h"
#include "cli/Subcommand.h"
#include <ostream>

namespace zdrtool
{
int runPorts (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    if (! arguments.isEmpty())
    {
        err << "usage: zdrtool ports" << std::endl;
        return exitUsage;
    }

    InstrumentSession session;
    auto* port = session.getDeviceManager().getPort();
    const auto service = port->getServiceName();
    out << "MIDI service: " << (service.isNotEmpty() ? service : juce::String ("none")) << "\n";

    const auto list = [&out] (const char* heading, int count, auto&& nameAt) {
        out << heading << " (" << count << "):\n";

        for (int i = 0; i < count; ++i)
            out << "  " << juce::String (i).paddedLeft (' ', 2) << "  " << nameAt (i) << "\n";
    };

    list ("sources, usable with --in", port->getNumSources(), [port] (int i) { return port->getSourceName (i); });
    list ("destinations, usable with --out", port->getNumDestinations(), [port] (int i) { return port->getDestinationName (i); });
    out.flush();
    return 0;
}

int runScan (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    if (! arguments.isEmpty())
    {
        err << "usage: zdrtool scan" << std::endl;
        return exitUsage;
    }

    InstrumentSession session;

    if (! session.search())
    {
        err << "no instrument answered the device search" << std::endl;
        return exitNoInstrument;
    }

    const auto& scanner = session.getDeviceManager().getScanner();
    auto* port = session.getDeviceManager().getPort();
    out << "input:  " << port->getSourceName (scanner.getFoundInputIndex()) << "\n"
        << "output: " << port->getDestinationName (scanner.getFoundOutputIndex()) << std::endl;
    return 0;
}
} // namespace zdrtool
