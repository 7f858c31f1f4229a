#include "midi/MidiDeviceManager.h"

bool deviceScanInProgress = false;

namespace midi
{
MidiDeviceManager::MidiDeviceManager() : MidiDeviceManager (createSystemMidiService()) {}

MidiDeviceManager::MidiDeviceManager (std::unique_ptr<MidiService> service) : port (std::move (service))
{
    port.createClient ("MidiDevice");
    scanner.addListener (this);
}

MidiDeviceManager::~MidiDeviceManager()
{
    scanner.removeListener (this);
    scanner.cancelScan();

    if (portsOpen)
        disconnectPorts();

    port.disposeClient();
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

    if (autoScan)
    {
        if (scanFinished)
            return connectFoundPorts();

        startDeviceScan();
        return false;
    }

    return connectNamedPorts();
}

bool MidiDeviceManager::connectFoundPorts()
{
    const auto inputIndex = scanner.getFoundInputIndex();
    const auto outputIndex = scanner.getFoundOutputIndex();

    if (inputIndex == -1 || outputIndex == -1 || ! port.openInput (inputIndex))
        return false;

    if (port.openOutput (outputIndex))
    {
        portsOpen = true;
        return true;
    }

    port.closeInput();
    return false;
}

bool MidiDeviceManager::connectNamedPorts()
{
    const auto indexOf = [] (int count, auto&& nameAt, const juce::String& wanted) {
        for (int i = 0; i < count; ++i)
            if (nameAt (i) == wanted)
                return i;

        return -1;
    };

    const auto inputIndex = indexOf (port.getNumSources(), [this] (int i) { return port.getSourceName (i); }, inputPortName);

    if (inputIndex < 0 || ! port.openInput (inputIndex))
        return false;

    const auto outputIndex = indexOf (port.getNumDestinations(), [this] (int i) { return port.getDestinationName (i); }, outputPortName);

    if (outputIndex >= 0 && port.openOutput (outputIndex))
    {
        portsOpen = true;
        return true;
    }

    port.closeInput();
    return false;
}

void MidiDeviceManager::disconnectPorts()
{
    if (! portsOpen)
        return;

    port.removeAllListeners();
    port.closeInput();
    port.closeOutput();
    portsOpen = false;
}

void MidiDeviceManager::startDeviceScan()
{
    scanFinished = false;
    deviceScanInProgress = true;
    scanner.startScan (familyCode, memberCode);
}

void MidiDeviceManager::scannerFinished()
{
    scanFinished = true;
    deviceScanInProgress = false;
    callListeners ([] (MidiDeviceManagerListener& l) { l.deviceScanCompleted(); });
}
} // namespace midi
