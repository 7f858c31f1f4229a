#pragma once

#include "midi/CTRVMidiListener.h"
#include "midi/MidiByteParser.h"
#include "midi/platform/MidiService.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>

/** The program's own MIDI port layer: one client of the MIDI service, at most one input
    connected to one source and one output aimed at one destination. It sends short and
    SysEx messages, reassembles SysEx messages from the packet stream and hands every
    complete message to its listeners. Failures come back as false; the reason stays
    inside (getLastError, for diagnostics). */
class CTRVMidi : private midi::MidiByteParser::Sink
{
public:
    /** Uses the given service; without one the layer has no client and sees no endpoints. */
    explicit CTRVMidi (std::unique_ptr<midi::MidiService> service);
    virtual ~CTRVMidi();

    virtual bool createClient (const juce::String& clientName);
    virtual bool disposeClient();

    bool openInput (int sourceIndex);
    void closeInput();
    bool openOutput (int destinationIndex);
    void closeOutput();

    /** Sends one message. A SysEx message (first byte 0xF0) waits up to 500 ms for the
        service to report it sent, and counts as sent either way. */
    bool send (const uint8_t* data, int32_t length);

    void addListener (CTRVMidiListener* listener);
    void removeListener (CTRVMidiListener* listener);
    void removeAllListeners();

    int getNumSources() const;
    int getNumDestinations() const;

    /** "device - endpoint"; empty when there is no endpoint at that index. */
    juce::String getSourceName (int index) const;
    juce::String getDestinationName (int index) const;

    int getInputIndex() const noexcept { return inputIndex; }
    int getOutputIndex() const noexcept { return outputIndex; }

    /** Both an input and an output are open. Any thread: a waiting exchange asks this to
        notice that the ports went away under it. */
    bool isConnected() const noexcept { return inputIndex >= 0 && outputIndex >= 0; }

    /** The open input and output are still connected to their endpoints (false when
        closed). Message thread. */
    bool arePortConnectionsIntact() const;

    /** What the open input and output are connected to (empty when closed), so that the
        owner can tell whether they are still there after the setup changed. */
    juce::String getInputEndpointId() const;
    juce::String getOutputEndpointId() const;

    /** Marks a run of exchanges (a communication process) on this port for its lifetime, so
        that the owner does not search for devices or reopen ports in the middle of it. */
    class ScopedTransfer
    {
    public:
        explicit ScopedTransfer (CTRVMidi* p) : port (p)
        {
            if (port != nullptr)
                ++port->transfers;
        }

        ~ScopedTransfer()
        {
            if (port != nullptr)
                --port->transfers;
        }

    private:
        CTRVMidi* port;
        JUCE_DECLARE_NON_COPYABLE (ScopedTransfer)
    };

    bool isTransferring() const noexcept { return transfers.load() > 0; }

    /** Called on a thread of the MIDI service whenever endpoints appear, go or are renamed,
        in addition to the listeners' midiSetupChanged. */
    void setSetupChangeHandler (std::function<void()> handler);
    bool hasClient() const noexcept { return client != nullptr; }

    /** The client, for the device scanner, which opens every endpoint through it. */
    midi::MidiServiceClient* getClient() const noexcept { return client.get(); }

    /** True while the client still opens its services in the background. */
    bool isClientOpening() const { return client != nullptr && ! client->isReady(); }

    juce::String getLastError() const { return lastError; }

    /** "device - endpoint", followed by " (ALSA)" or " (JACK)" where the service is named. */
    static juce::String makeDisplayName (const midi::MidiEndpoint& endpoint);
    static juce::String withoutServiceMark (const juce::String& displayName);

    /** The index whose display name is the one wanted; a name without a service mark also
        matches the same port in any service. -1 when there is none. */
    static int findEndpointByName (int count, const std::function<juce::String (int)>& nameAt, const juce::String& wanted);

private:
    bool fail (const char* reason);
    void packetReceived (const uint8_t* data, int size);
    void sysExSendFinished (uint32_t length);
    void setupChanged();

    void shortMessage (const uint8_t* data, uint32_t length) override;
    void sysExBytes (uint32_t count, const uint8_t* run) override;
    void sysExCompleted (uint32_t runCount, const uint8_t* run, const uint8_t* data, uint32_t length) override;
    void sysExDropped (const uint8_t* data, uint32_t length) override;

    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        const juce::ScopedLock sl (listenersLock);

        for (size_t i = 0; i < listeners.size(); ++i)
            callback (*listeners[i]);
    }

    std::unique_ptr<midi::MidiService> service;
    std::unique_ptr<midi::MidiServiceClient> client;
    std::unique_ptr<midi::MidiServiceInputPort> inputPort;
    std::unique_ptr<midi::MidiServiceOutputPort> outputPort;
    std::atomic<int> transfers { 0 };
    std::atomic<int> inputIndex { -1 };
    std::atomic<int> outputIndex { -1 };
    juce::String inputEndpointId, outputEndpointId;
    std::function<void()> setupChangeHandler;

    midi::MidiByteParser parser { *this };

    std::vector<CTRVMidiListener*> listeners;
    juce::CriticalSection listenersLock;
    juce::WaitableEvent sendComplete;
    mutable juce::CriticalSection portLock;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (CTRVMidi)
};
