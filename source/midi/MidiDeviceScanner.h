#pragma once

#include "foundation/ListenerHolder.h"
#include "midi/CTRVMidi.h"
#include <juce_events/juce_events.h>
#include <atomic>

namespace midi
{
class MidiDeviceScannerListener
{
public:
    virtual ~MidiDeviceScannerListener() = default;
    virtual void scannerFinished() = 0;
};

/** Finds the instrument: sends the device search on every output at once and listens on
    every input for the answer, whose echo byte names the output that reached it. The
    endpoints are opened through the port layer's own client, so the indexes found are
    the ones the port layer opens.

    Thread "MidiDeviceScannerThread": owned by the scanner, started for each scan once the
    endpoints have settled. It sends the search and sleeps until an answer wakes it or the
    reply time-out passes, then ends; the result reaches the message thread through the
    scanner's AsyncUpdater. cancelScan() and the destructor wake it and wait for it. */
class MidiDeviceScanner : public ListenerHolder<MidiDeviceScannerListener>,
                          public juce::Thread,
                          public juce::AsyncUpdater,
                          private juce::Timer
{
public:
    explicit MidiDeviceScanner (CTRVMidi& portLayer);
    ~MidiDeviceScanner() override;

    using ListenerHolder<MidiDeviceScannerListener>::addListener;
    using ListenerHolder<MidiDeviceScannerListener>::removeListener;

    /** Message thread. A request while a scan runs joins that scan. */
    void startScan (int familyCode, int memberCode);

    /** Ends a running scan at once, without telling the listeners, and closes its endpoints. */
    void cancelScan();

    bool isFound() const noexcept { return found; }
    int getFoundInputIndex() const noexcept { return foundInputIndex; }
    int getFoundOutputIndex() const noexcept { return foundOutputIndex; }
    int getReplyTimeout() const noexcept { return replyTimeout; }

    /** What the found input and output are, so that they are opened even when the
        endpoint list changed since the search; empty when nothing was found. */
    juce::String getFoundInputId() const { return foundInputId; }
    juce::String getFoundOutputId() const { return foundOutputId; }

    /** The search goes out this often within the reply time-out, so one lost message
        does not hide the instrument. */
    static constexpr int searchesPerScan = 3;

    /** How long an answer through a bridge or a thru port waits for the same instrument to
        answer directly on a preferred endpoint (the ALSA sequencer) before it is taken. */
    static constexpr int bridgedAnswerGraceMilliseconds = 300;

    /** A complete message that came in on the input opened at deviceIndex. */
    void handleIncomingMidiMessage (int deviceIndex, const uint8_t* message, size_t length);

    void run() override;
    void handleAsyncUpdate() override;

private:
    struct OpenedInput;
    struct OpenedOutput
    {
        std::unique_ptr<MidiServiceOutputPort> port;
        int deviceIndex = 0;
        juce::String endpointId;
    };

    void sendSearch();
    int outputNamedBy (int echoIndex) const;
    bool isPreferredPair (int inputIndex, int outputIndex) const;
    bool passesOnWhatItIsSent (int inputIndex, int outputIndex) const;
    void noteFoundEndpoints();

    bool devicesOpen() const { return ! inputs.empty() && ! outputs.empty(); }
    void closeDevices();
    void timerCallback() override;

    // The pauses of a scan run on the message loop's timer, never by blocking it: a click
    // made while the instrument is being searched for must not be lost.
    enum class Pause
    {
        none,
        beforeSearch, // new connections settle before the search goes out
        beforeClosing // late replies land on open ports rather than on nothing
    };

    Pause pause = Pause::none;

    CTRVMidi& portLayer;
    std::vector<std::unique_ptr<OpenedInput>> inputs;
    std::vector<OpenedOutput> outputs;
    juce::StringArray inputNames, outputNames;

    std::atomic<int> expectedFamily { -1 }, expectedMember { -1 };
    int replyTimeout = 1500;
    juce::CriticalSection replyLock;
    std::atomic<bool> found { false }, foundPreferred { false };
    std::atomic<int> foundInputIndex { -1 }, foundOutputIndex { -1 };

    // Under replyLock: each endpoint's device by index, and the devices that sent our own
    // search back.
    std::vector<juce::String> inputDevices, outputDevices;
    std::vector<bool> inputPreferred, outputPreferred;
    juce::StringArray echoingDevices;
    juce::String foundInputId, foundOutputId; // message thread
};
} // namespace midi
