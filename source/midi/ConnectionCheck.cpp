/*
 * Builds a diagnostic report on the MIDI connection in three steps that share one Findings value.
 * describeSetup creates it from what the device manager, its port and its scanner hold; measure
 * then adds two timed exchanges over the open ports; format turns the result into text. Findings
 * that were never measured can be formatted too, since the defaults mark both exchanges as not run
 * and the channel as unknown.
 */
#include "midi/ConnectionCheck.h"
#include "foundation/CTRVResource.h"
#include "foundation/ApplicationInfo.h"
#include "midi/MidiCommunicationProcess.h"
#include "midi/platform/SystemMidiService.h"

namespace midi
{
namespace
{
double timeMilliseconds (const std::function<void()>& work)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// Gives one of three texts: not run, the error's message with its number, or the time to one
// decimal, so 12.34 reads "12.3 ms". After an error the time is left out, as it would only tell
// how long the failure took.
juce::String describe (const ConnectionCheck::Exchange& exchange)
{
    if (! exchange.ran)
        return localised ("ConnectionCheckNotRun");

    if (exchange.result != x47263_midi::MidiCommunicationNoError)
        return localised (MidiCommunicationProcess::getStatusKey (exchange.result)) + " (" + juce::String ((int) exchange.result) + ")";

    return juce::String (exchange.milliseconds, 1) + " ms";
}
} // namespace

ConnectionCheck::Findings ConnectionCheck::describeSetup (MidiDeviceManager& manager)
{
    Findings findings;
    auto* port = manager.getPort();

    // The system as the preferences name it; the service names themselves stay as they are.
    if (const auto status = manager.getMidiSystemStatus())
        findings.system = status->system == MidiSystem::automatic ? localised ("PreferencesDialogMidiSystemAutomatic")
                                                                  : toString (status->system).toUpperCase();

    if (auto* client = port->getClient())
        findings.services = juce::StringArray::fromTokens (client->describe(), ";", "");

    // Trimming takes off the blank after a separator, so "a; b" gives "a" and "b". Empty pieces
    // must go as well, or format would print blank lines instead of saying that there is no
    // service.
    findings.services.trim();
    findings.services.removeEmptyStrings();

    for (int i = 0; i < port->getNumSources(); ++i)
        findings.sources.add (port->getSourceName (i));

    for (int i = 0; i < port->getNumDestinations(); ++i)
        findings.destinations.add (port->getDestinationName (i));

    const auto& scanner = manager.getScanner();
    findings.searched = manager.isScanFinished();
    // Open ports count as found even when no search has found the instrument, so found can be true
    // while searched is false.
    findings.found = manager.arePortsOpen() || scanner.isFound();

    // The open ports win over the search result, because they are the ones measure talks through.
    // With neither, both names stay empty.
    if (manager.arePortsOpen())
    {
        findings.input = port->getSourceName (port->getInputIndex());
        findings.output = port->getDestinationName (port->getOutputIndex());
    }
    else if (scanner.isFound())
    {
        findings.input = port->getSourceName (scanner.getFoundInputIndex());
        findings.output = port->getDestinationName (scanner.getFoundOutputIndex());
    }

    return findings;
}

// The order is fixed: the dump can only be requested on the channel that the identity exchange
// yields. Whatever is not reached keeps its defaults in findings, and the report shows it as not
// run.
void ConnectionCheck::measure (MidiDeviceManager& manager, Findings& findings, const std::atomic<bool>* abort)
{
    auto* port = manager.getPort();

    if (! port->isConnected())
        return;

    const CTRVMidi::ScopedTransfer transfer (port);
    x47263_midi::DeviceInquiry inquiry (port, manager.getFamilyCode());
    inquiry.setAbortFlag (abort);
    // Set before the call, so that a failed exchange is reported with its error and not as one
    // that never ran.
    findings.identity.ran = true;
    findings.identity.milliseconds = timeMilliseconds ([&] { findings.identity.result = inquiry.execute(); });

    if (findings.identity.result != x47263_midi::MidiCommunicationNoError)
        return;

    findings.channel = inquiry.getChannel();
    x47263_midi::ProgramDataReceiver receiver (findings.channel, port, manager.getFamilyCode());
    receiver.setAbortFlag (abort);
    findings.programDump.ran = true;
    findings.programDump.milliseconds = timeMilliseconds ([&] { findings.programDump.result = receiver.execute (0); });
}

juce::String ConnectionCheck::format (const Findings& f)
{
    juce::String text;
    const auto line = [&text] (const juce::String& s) { text << s << "\n"; };
    const auto list = [&] (const char* key, const juce::StringArray& items) {
        line (localised (key) + " (" + juce::String (items.size()) + ")");

        // Numbers start at 0, matching the port indices that describeSetup looped over.
        for (int i = 0; i < items.size(); ++i)
            line ("  " + juce::String (i).paddedLeft (' ', 2) + "  " + items[i]);
    };

    line (juce::String (application::applicationName) + " " + application::applicationVersion + ", "
          + juce::Time::getCurrentTime().toISO8601 (true));
    line (localised ("ConnectionCheckSystem") + " " + (f.system.isNotEmpty() ? f.system : juce::String ("-")));
    line (localised ("ConnectionCheckServices"));

    if (f.services.isEmpty())
        line ("  " + localised ("ConnectionCheckNoService"));

    for (auto& service : f.services)
        line ("  " + service);

    list ("ConnectionCheckSources", f.sources);
    list ("ConnectionCheckDestinations", f.destinations);
    line (localised ("ConnectionCheckInstrument"));

    if (f.found)
    {
        line ("  " + localised ("ConnectionCheckInput") + " " + f.input);
        line ("  " + localised ("ConnectionCheckOutput") + " " + f.output);
    }
    else
    {
        line ("  " + localised ("ConnectionCheckNotFound"));
    }

    // The channel is stored from 0 and shown from 1, so 0 prints as 1. It stays -1 when no
    // identity exchange succeeded, and the line is then left out.
    if (f.channel >= 0)
        line ("  " + localised ("ConnectionCheckChannel") + " " + juce::String (f.channel + 1));

    line (localised ("ConnectionCheckRoundTrips"));
    line ("  " + localised ("ConnectionCheckIdentity") + " " + describe (f.identity));
    line ("  " + localised ("ConnectionCheckProgramDump") + " " + describe (f.programDump));
    return text;
}
} // namespace midi
