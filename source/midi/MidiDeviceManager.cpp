#include "midi/MidiDeviceManager.h"
#include <utility>

namespace midi
{
namespace
{
/** Where the endpoint with this id is now; -1 when it is gone. */
int indexOfEndpoint (MidiServiceClient& client, bool isSource, const juce::String& id)
{
    const auto count = isSource ? client.getNumSources() : client.getNumDestinations();

    for (int i = 0; i < count; ++i)
    {
        const auto endpoint = isSource ? client.getSource (i) : client.getDestination (i);

        if (endpoint.has_value() && endpoint->id == id)
            return i;
    }

    return -1;
}
} // namespace

MidiDeviceManager::MidiDeviceManager() : MidiDeviceManager (createSystemMidiService()) {}

MidiDeviceManager::MidiDeviceManager (std::unique_ptr<MidiService> service, const juce::String& clientName) : port (std::move (service))
{
    port.createClient (clientName);
    scanner.addListener (this);

    // From a thread of the MIDI service; the reaction runs on the message thread.
    port.setSetupChangeHandler ([this] { triggerAsyncUpdate(); });
}

MidiDeviceManager::~MidiDeviceManager()
{
    port.setSetupChangeHandler (nullptr);
    cancelPendingUpdate();
    stopTimer();

    scanner.removeListener (this);
    scanner.cancelScan();

    // No notification from here: listeners may already be gone.
    if (std::exchange (portsOpen, false))
        closePortsAndForgetListeners();

    port.disposeClient();
}

void MidiDeviceManager::setMidiSystem (MidiSystem system)
{
    if (auto* client = port.getClient())
        SystemMidiService::selectSystem (*client, system);
}

std::optional<SystemMidiService::Status> MidiDeviceManager::getMidiSystemStatus() const
{
    auto* client = port.getClient();
    return client != nullptr ? SystemMidiService::getStatus (*client) : std::nullopt;
}

void MidiDeviceManager::setPortNames (const juce::String& input, const juce::String& output)
{
    inputPortName = input;
    outputPortName = output;
}

void MidiDeviceManager::setIdentificationCodes (int family, int member) noexcept
{
    familyCode = family;
    memberCode = member;
}

bool MidiDeviceManager::connectPorts()
{
    if (portsOpen)
        return true;

    if (auto* client = port.getClient())
        client->startOpening();

    if (! autoScan)
        return connectNamedPorts();

    if (scanRunning)
        return false;

    if (scanFinished && scanner.isFound())
        return connectFoundPorts();

    // Nothing found yet, or the answer is old enough that the instrument may have been
    // switched on since: look again.
    if (! scanFinished || (int) (juce::Time::getMillisecondCounter() - scanEndTime) > notFoundValidMilliseconds)
        startDeviceScan();

    return false;
}

bool MidiDeviceManager::connectFoundPorts()
{
    auto* client = port.getClient();

    if (client == nullptr)
        return false;

    // Indexes shift when endpoints come and go; the endpoints found are looked up again.
    const auto inputId = scanner.getFoundInputId(), outputId = scanner.getFoundOutputId();
    const auto inputIndex = inputId.isEmpty() ? scanner.getFoundInputIndex() : indexOfEndpoint (*client, true, inputId);
    const auto outputIndex = outputId.isEmpty() ? scanner.getFoundOutputIndex() : indexOfEndpoint (*client, false, outputId);

    if (inputIndex == -1 || outputIndex == -1 || ! port.openInput (inputIndex))
        return false;

    if (port.openOutput (outputIndex))
    {
        setPortsOpen (true);
        return true;
    }

    port.closeInput();
    return false;
}

bool MidiDeviceManager::connectNamedPorts()
{
    const auto inputIndex = CTRVMidi::findEndpointByName (port.getNumSources(), [this] (int i) { return port.getSourceName (i); }, inputPortName);

    if (inputIndex < 0 || ! port.openInput (inputIndex))
        return false;

    const auto outputIndex = CTRVMidi::findEndpointByName (port.getNumDestinations(), [this] (int i) { return port.getDestinationName (i); }, outputPortName);

    if (outputIndex >= 0 && port.openOutput (outputIndex))
    {
        setPortsOpen (true);
        return true;
    }

    port.closeInput();
    return false;
}

void MidiDeviceManager::disconnectPorts()
{
    if (! portsOpen)
        return;

    closePortsAndForgetListeners();
    setPortsOpen (false);
}

void MidiDeviceManager::closePortsAndForgetListeners()
{
    port.removeAllListeners();
    port.closeInput();
    port.closeOutput();
}

void MidiDeviceManager::setPortsOpen (bool isOpen)
{
    if (portsOpen == isOpen)
        return;

    portsOpen = isOpen;
    callListeners ([] (MidiDeviceManagerListener& l) { l.connectionStateChanged(); });
}

void MidiDeviceManager::startDeviceScan()
{
    scanFinished = false;
    scanRunning = true;
    callListeners ([] (MidiDeviceManagerListener& l) { l.deviceScanStarted(); });

    // It would find nothing yet; it starts when the client is ready.
    if (port.isClientOpening())
    {
        scanAwaitsClient = true;
        return;
    }

    scanner.startScan (familyCode, memberCode);
}

void MidiDeviceManager::scannerFinished()
{
    scanFinished = true;
    scanRunning = false;
    scanEndTime = juce::Time::getMillisecondCounter();

    // A search that found the instrument connects it, whoever asked for the search.
    if (autoScan && ! portsOpen && scanner.isFound() && ! port.isTransferring())
        connectFoundPorts();

    callListeners ([] (MidiDeviceManagerListener& l) { l.deviceScanCompleted(); });
}

void MidiDeviceManager::handleAsyncUpdate()
{
    // The client reports a setup change once it has opened its services.
    if (scanAwaitsClient && ! port.isClientOpening())
    {
        scanAwaitsClient = false;
        scanner.startScan (familyCode, memberCode);
    }

    // Devices come and go in bursts of port events; act once they have settled.
    startTimer (setupSettleMilliseconds);
}

void MidiDeviceManager::timerCallback()
{
    stopTimer();
    reviewConnection();
}

bool MidiDeviceManager::openPortsStillPresent() const
{
    auto* client = port.getClient();

    return client != nullptr && indexOfEndpoint (*client, true, port.getInputEndpointId()) >= 0
           && indexOfEndpoint (*client, false, port.getOutputEndpointId()) >= 0 && port.arePortConnectionsIntact();
}

void MidiDeviceManager::reviewConnection()
{
    // Ports that went away are closed at once, in a transfer too: its exchange notices
    // within a poll and ends with the port error instead of waiting for a reply.
    if (portsOpen && ! openPortsStillPresent())
    {
        port.closeInput();
        port.closeOutput();
        setPortsOpen (false);
    }

    if (portsOpen)
        return;

    if (scanRunning || port.isTransferring())
    {
        startTimer (busyRetryMilliseconds);
        return;
    }

    if (autoScan)
        startDeviceScan(); // its end connects the instrument if it answered
    else
        connectNamedPorts();
}
} // namespace midi
