#pragma once

#include "application/ListenerHolder.h"
#include "application/Singleton.h"
#include "midi/CTRVMidi.h"
#include "midi/MidiDeviceScanner.h"
#include <juce_events/juce_events.h>

/** Process-wide: a device scan is running. Quit, Exit and Init do nothing meanwhile.
    Written on the message thread only. */
extern bool deviceScanInProgress;

namespace midi
{
class MidiDeviceManagerListener
{
public:
    virtual ~MidiDeviceManagerListener() = default;

    /** Message thread, after every scan. */
    virtual void deviceScanCompleted() {}
};

/** Decides which input and output the program talks to and opens them in the port layer:
    the ports where a device scan found the instrument (automatic mode) or the ports whose
    display names the user chose (manual mode). Holds the instrument's identification codes. */
class MidiDeviceManager : public Singleton<MidiDeviceManager>,
                          public ListenerHolder<MidiDeviceManagerListener>,
                          private MidiDeviceScannerListener,
                          public juce::DeletedAtShutdown
{
public:
    /** Uses the system's MIDI service. */
    MidiDeviceManager();
    explicit MidiDeviceManager (std::unique_ptr<MidiService> service);
    ~MidiDeviceManager() override;

    CTRVMidi* getPort() noexcept { return &port; }
    MidiDeviceScanner& getScanner() noexcept { return scanner; }

    bool connectPorts();
    void disconnectPorts();
    void startDeviceScan();

    void setAutoScan (bool shouldScan) noexcept { autoScan = shouldScan; }
    void setPortNames (const juce::String& input, const juce::String& output);
    void setIdentificationCodes (int family, int member) noexcept;

    bool isAutoScan() const noexcept { return autoScan; }
    bool arePortsOpen() const noexcept { return portsOpen; }
    bool isScanFinished() const noexcept { return scanFinished; }
    int getFamilyCode() const noexcept { return familyCode; }
    int getMemberCode() const noexcept { return memberCode; }
    juce::String getInputPortName() const { return inputPortName; }
    juce::String getOutputPortName() const { return outputPortName; }

private:
    void scannerFinished() override;
    bool connectFoundPorts();
    bool connectNamedPorts();

    CTRVMidi port;
    MidiDeviceScanner scanner { port };
    int familyCode = -1;
    int memberCode = -1;
    bool portsOpen = false;
    bool autoScan = true;
    bool scanFinished = false;
    juce::String inputPortName, outputPortName;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceManager)
};
} // namespace midi
