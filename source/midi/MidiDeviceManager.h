#pragma once

#include "foundation/ListenerHolder.h"
#include "foundation/Singleton.h"
#include "midi/CTRVMidi.h"
#include "midi/MidiDeviceScanner.h"
#include "midi/platform/SystemMidiService.h"
#include <juce_events/juce_events.h>

namespace midi
{
class MidiDeviceManagerListener
{
public:
    virtual ~MidiDeviceManagerListener() = default;

    /** Message thread, after every scan. */
    virtual void deviceScanCompleted() {}

    /** Message thread, when a scan begins. */
    virtual void deviceScanStarted() {}

    /** Message thread, whenever the ports open or close. */
    virtual void connectionStateChanged() {}
};

/** Decides which input and output the program talks to and opens them in the port layer:
    the ports where a device scan found the instrument (automatic mode) or the ports whose
    display names the user chose (manual mode). Holds the instrument's identification codes.

    The connection heals itself: when the MIDI setup changes, ports that went away are
    closed at once (an exchange in flight then ends with the port error), and while the
    instrument is not connected the manager searches for it again (automatic mode) or
    reopens the named ports when they are back (manual mode), never during a transfer or
    a search. */
class MidiDeviceManager : public Singleton<MidiDeviceManager>,
                          public ListenerHolder<MidiDeviceManagerListener>,
                          private MidiDeviceScannerListener,
                          private juce::AsyncUpdater,
                          private juce::Timer,
                          public juce::DeletedAtShutdown
{
public:
    /** The client name a patchbay shows for the program. */
    static constexpr const char* defaultClientName = "Zundra QX Librarian";

    /** Uses the system's MIDI service. */
    MidiDeviceManager();
    explicit MidiDeviceManager (std::unique_ptr<MidiService> service, const juce::String& clientName = defaultClientName);
    ~MidiDeviceManager() override;

    CTRVMidi* getPort() noexcept { return &port; }
    MidiDeviceScanner& getScanner() noexcept { return scanner; }

    /** Opens the ports if they are not open. In automatic mode this needs a search that
        found the instrument; when there is none (or only a stale one that found nothing),
        it starts a search and returns false: the caller hears of its end through
        deviceScanCompleted and may try again. */
    bool connectPorts();
    void disconnectPorts();
    void startDeviceScan();

    /** Where the connection stands: open ports count first, a search second. */
    enum class ConnectionState
    {
        closed,
        searching,
        connected
    };
    ConnectionState getConnectionState() const noexcept
    {
        return portsOpen ? ConnectionState::connected : scanRunning ? ConnectionState::searching : ConnectionState::closed;
    }

    /** A search started by anyone is running. Quit, Exit and Init wait for its end. */
    bool isScanRunning() const noexcept { return scanRunning; }

    /** When the last search ended (millisecond counter); 0 before the first. */
    juce::uint32 getLastScanEndTime() const noexcept { return scanEndTime; }

    /** Debounce of setup-change bursts, and the delay of a retry while busy. */
    static constexpr int setupSettleMilliseconds = 300;
    static constexpr int busyRetryMilliseconds = 500;

    /** A search that found nothing counts as the answer for this long; afterwards
        connectPorts searches again (the instrument may have been switched on since). */
    static constexpr int notFoundValidMilliseconds = 2000;

    /** Switches the system's MIDI service to ALSA, JACK or both (automatic) at once; the
        ports close if their service is left out, and the instrument is looked for again.
        No effect on other services (the virtual ones of tests). */
    void setMidiSystem (MidiSystem system);

    /** Which services the port layer has now; nothing for services other than the system's. */
    std::optional<SystemMidiService::Status> getMidiSystemStatus() const;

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
    void handleAsyncUpdate() override;
    void timerCallback() override;

    bool connectFoundPorts();
    bool connectNamedPorts();
    bool openPortsStillPresent() const;
    void reviewConnection();
    void setPortsOpen (bool isOpen);
    void closePortsAndForgetListeners();

    CTRVMidi port;
    MidiDeviceScanner scanner { port };
    int familyCode = -1;
    int memberCode = -1;
    bool portsOpen = false;
    bool autoScan = true;
    bool scanFinished = false;
    bool scanRunning = false;
    bool scanAwaitsClient = false; // a search asked for while the client still opened its services
    juce::uint32 scanEndTime = 0;
    juce::String inputPortName, outputPortName;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceManager)
};
} // namespace midi
