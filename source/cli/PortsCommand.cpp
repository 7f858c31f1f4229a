/*
 * Three commands that look at the MIDI connection without transferring programs. Each refuses any
 * argument, creates its own InstrumentSession and works through that session's device manager.
 * runPorts lists what the system offers without searching, runScan needs the device search to
 * succeed, and runDoctor reports its findings whether or not the search did.
 */
#include "cli/InstrumentSession.h"
#include "cli/Subcommand.h"
#include "midi/ConnectionCheck.h"
#include <ostream>

namespace zdrtool
{
int runPorts (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    if (! parseArguments (arguments, "ports", {}, err))
        return exitUsage;

    InstrumentSession session;
    auto* port = session.getDeviceManager().getPort();
    // Without a client the description stays empty and the line reads "none", as it does for a
    // client that describes itself with an empty text.
    const auto services = port->getClient() != nullptr ? port->getClient()->describe() : juce::String();
    out << "MIDI services: " << (services.isNotEmpty() ? services : juce::String ("none")) << "\n";

    // nameAt is called once for each index from 0 to count - 1, so one lambda prints both the
    // sources and the destinations.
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
    if (! parseArguments (arguments, "scan", {}, err))
        return exitUsage;

    InstrumentSession session;

    if (! session.search())
    {
        err << "no instrument answered the device search" << std::endl;
        return exitNoInstrument;
    }

    // The found indexes are read only after a successful search; they are positions in the port's
    // source and destination lists.
    const auto& scanner = session.getDeviceManager().getScanner();
    auto* port = session.getDeviceManager().getPort();
    out << "input:  " << port->getSourceName (scanner.getFoundInputIndex()) << "\n"
        << "output: " << port->getDestinationName (scanner.getFoundOutputIndex()) << std::endl;
    return 0;
}

int runDoctor (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    if (! parseArguments (arguments, "doctor", {}, err))
        return exitUsage;

    InstrumentSession session;
    auto& manager = session.getDeviceManager();

    // A failed search does not end the command: only connecting is skipped, and the report is
    // still made and printed.
    if (session.search())
        manager.connectPorts();

    auto findings = midi::ConnectionCheck::describeSetup (manager);
    midi::ConnectionCheck::measure (manager, findings);
    out << midi::ConnectionCheck::format (findings);
    out.flush();
    // The exit status follows the identity exchange alone. Its result counts only if it ran, so an
    // exchange that was not tried also gives exitNoInstrument.
    return findings.identity.ran && findings.identity.result == x47263_midi::MidiCommunicationNoError ? 0 : exitNoInstrument;
}
} // namespace zdrtool
