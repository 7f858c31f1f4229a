#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace midi
{
/** One endpoint of the MIDI service as the port layer sees it. */
struct MidiEndpoint
{
    juce::String id;           // what the binding needs to reach it (port address or full name)
    juce::String deviceName;   // device or client the endpoint belongs to; may be empty
    juce::String endpointName; // the endpoint's own name
    juce::String service;      // "ALSA" or "JACK" where more than one service can list it; may be empty

    /** False for an endpoint the search takes only when no preferred one answers (JACK
        while the ALSA sequencer is there: JACK reaches hardware only through a bridge). */
    bool preferred = true;
};

/** Receives the bytes of one packet: every packet arrives in order, on a thread of the binding.
    A call with no bytes and the size inputLost says that the service lost input before the
    next packet (the kernel's queue overflowed): a message in progress is not continued by it. */
using PacketCallback = std::function<void (const uint8_t* data, int size)>;
constexpr int inputLost = -1;

/** An input port of our client, connected to at most one source. Destruction disconnects and disposes it. */
class MidiServiceInputPort
{
public:
    virtual ~MidiServiceInputPort() = default;
    virtual bool connectSource (const MidiEndpoint& source) = 0;
    virtual void disconnectSource() = 0;

    /** The connection made by connectSource still stands. An endpoint that went away and
        came back under the same name is not connected to us any more. */
    virtual bool isConnected() const { return true; }
};

/** An output port of our client, aimed at one destination. Destruction disposes it. */
class MidiServiceOutputPort
{
public:
    virtual ~MidiServiceOutputPort() = default;
    virtual bool connectDestination (const MidiEndpoint& destination) = 0;

    /** The connection made by connectDestination still stands (see the input port's). */
    virtual bool isConnected() const { return true; }

    /** Sends one short message at once. */
    virtual bool sendNow (const uint8_t* data, int size) = 0;

    /** Queues a SysEx message; onSent is called once, on a thread of the binding, when all
        of its bytes have gone out. Returns false (and never calls onSent) if it cannot be queued. */
    virtual bool sendSysEx (juce::MemoryBlock message, std::function<void()> onSent) = 0;
};

/** One client of the operating system's MIDI service. The operations are those the port
    layer relies on: enumeration with 0-based indexes that stay valid until the setup
    changes, ports, immediate short sends, asynchronous SysEx sends with one completion,
    packets in arrival order, and a setup-change notification. */
class MidiServiceClient
{
public:
    virtual ~MidiServiceClient() = default;

    virtual int getNumSources() = 0;
    virtual int getNumDestinations() = 0;
    virtual std::optional<MidiEndpoint> getSource (int index) = 0;
    virtual std::optional<MidiEndpoint> getDestination (int index) = 0;

    virtual std::unique_ptr<MidiServiceInputPort> createInputPort (const juce::String& name, PacketCallback onPacket) = 0;
    virtual std::unique_ptr<MidiServiceOutputPort> createOutputPort (const juce::String& name) = 0;

    /** False once the service went away under the client (a JACK server that stopped): it
        lists nothing and its ports are disconnected. */
    virtual bool isAlive() const { return true; }

    /** False until a client made to open its services in the background has opened them: it
        lists nothing yet, and reports a setup change once it is ready. */
    virtual bool isReady() const { return true; }

    /** Lets such a client begin opening its services; nothing for any other. */
    virtual void startOpening() {}

    /** One line on the service for a connection report: what it is and how it runs. */
    virtual juce::String describe() const { return {}; }
};

/** A MIDI service (ALSA sequencer, JACK, or in-process virtual endpoints). */
class MidiService
{
public:
    virtual ~MidiService() = default;

    virtual juce::String getName() const = 0;

    /** A new client, or nullptr when the service is not available. onSetupChanged is
        called on a thread of the binding whenever endpoints appear, go or are renamed. */
    virtual std::unique_ptr<MidiServiceClient> createClient (const juce::String& name, std::function<void()> onSetupChanged) = 0;
};

/** Which of the system's MIDI services the program uses. */
enum class MidiSystem
{
    automatic, // every service that is there, the ALSA sequencer preferred
    alsa,
    jack
};

/** How a client of the system's services opens them. */
enum class MidiOpening
{
    now,         // before createClient returns: a command-line job needs its ports at once
    inBackground // on the client's own thread once startOpening is called: a window is on
                 // screen before a MIDI server is asked for anything
};

/** The services of this machine as one (see SystemMidiService). */
std::unique_ptr<MidiService> createSystemMidiService (MidiSystem system = MidiSystem::automatic,
                                                      MidiOpening opening = MidiOpening::now);
} // namespace midi
