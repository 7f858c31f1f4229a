/*
 * Implements the MIDI service on the ALSA sequencer. A client owns the sequencer handle and a
 * reader thread, and the ports it creates refer back to it, so they must be destroyed first.
 * Incoming events go from run() through dispatch() to the callback registered for the destination
 * port, while outgoing bytes go through send() to whatever is subscribed to the sending port.
 * dispatchLock guards the callbacks and outputLock the sending. Endpoints are named by
 * "client:port" ids, which listPorts() writes and parseAddress() reads.
 */
#include "midi/platform/AlsaMidiService.h"
#include "foundation/CTRVResource.h"
#include "midi/platform/AlsaEventTranslation.h"
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

namespace midi
{
namespace
{
// Both bits are needed: the port must be readable and must also let others subscribe to it. The
// same holds for writing below.
constexpr unsigned int sourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int destinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr size_t largestInputPool = 2000; // the kernel's limit (SNDRV_SEQ_MAX_EVENTS)

// Splits "128:0" into client 128 and port 0. An id without a colon is refused and leaves the
// address unset.
bool parseAddress (const juce::String& id, snd_seq_addr_t& address)
{
    if (! id.containsChar (':'))
        return false;

    address.client = (unsigned char) id.upToFirstOccurrenceOf (":", false, false).getIntValue();
    address.port = (unsigned char) id.fromFirstOccurrenceOf (":", false, false).getIntValue();
    return true;
}

class AlsaClient;

class AlsaInputPort : public MidiServiceInputPort
{
public:
    AlsaInputPort (AlsaClient& c, int p) : client (c), port (p) {}
    ~AlsaInputPort() override;
    bool connectSource (const MidiEndpoint& source) override;
    void disconnectSource() override;
    bool isConnected() const override;

private:
    AlsaClient& client;
    int port;
    // The address last connected to. It stays set when the device disappears, so isConnected()
    // also asks the sequencer.
    std::optional<snd_seq_addr_t> connected;
};

class AlsaOutputPort : public MidiServiceOutputPort
{
public:
    AlsaOutputPort (AlsaClient& c, int p) : client (c), port (p) {}
    ~AlsaOutputPort() override;
    bool connectDestination (const MidiEndpoint& destination) override;
    bool sendNow (const uint8_t* data, int size) override;
    bool sendSysEx (juce::MemoryBlock message, std::function<void()> onSent) override;
    bool isConnected() const override;

private:
    AlsaClient& client;
    int port;
    std::optional<snd_seq_addr_t> connected;
};

/** The reader thread is the binding's, a std::thread like the rest of this layer's: owned by
    the client and started with it, it sleeps in poll() on the sequencer and an eventfd, wakes
    when an event arrives (a packet, a port coming or going), and ends when the destructor
    writes the eventfd. Packets and setup changes are handed on from it. */
class AlsaClient : public MidiServiceClient
{
public:
    // Takes over the open handle, which the destructor closes.
    AlsaClient (snd_seq_t* s, const juce::String& name, std::function<void()> onSetup) : seq (s), onSetupChanged (std::move (onSetup))
    {
        snd_seq_set_client_name (seq, name.toRawUTF8());
        // Lets the reader empty the queue and get an error when nothing is left. A blocking read
        // would hold it inside the sequencer, where the eventfd cannot wake it.
        snd_seq_nonblock (seq, 1);
        clientId = snd_seq_client_id (seq);

        // The kernel's default input pool (200 cells of 28 bytes) overflows on one SysEx of
        // about 5.5 KB that arrives before it is read, and an overflow empties the whole queue.
        snd_seq_set_client_pool_input (seq, largestInputPool);

        // Marked as not exported, the flag listPorts() uses to leave ports out. If creation fails
        // the number stays negative, which no event's destination port can equal.
        announcePort = snd_seq_create_simple_port (seq, "Announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                   SND_SEQ_PORT_TYPE_APPLICATION);

        if (announcePort >= 0)
            snd_seq_connect_from (seq, announcePort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);

        wakeUp = eventfd (0, EFD_NONBLOCK);
        // Started last, because run() uses the handle, the eventfd and the port numbers set above.
        reader = std::thread ([this] { run(); });
    }

    ~AlsaClient() override
    {
        uint64_t one = 1;
        // Set before the eventfd is written, so the woken reader finds it. The poll has no
        // time-out, so the flag alone would not end it.
        stopping = true;
        [[maybe_unused]] auto written = ::write (wakeUp, &one, sizeof (one));
        // The thread must be over before the descriptors it polls are closed.
        reader.join();
        ::close (wakeUp);
        snd_seq_close (seq);
    }

    // Each of these calls lists the ports anew, so an index can mean another port once a device
    // comes or goes. The id is what stays tied to an address.
    int getNumSources() override { return (int) listPorts (sourceCaps).size(); }
    int getNumDestinations() override { return (int) listPorts (destinationCaps).size(); }
    std::optional<MidiEndpoint> getSource (int index) override { return pick (listPorts (sourceCaps), index); }
    std::optional<MidiEndpoint> getDestination (int index) override { return pick (listPorts (destinationCaps), index); }

    std::unique_ptr<MidiServiceInputPort> createInputPort (const juce::String& name, PacketCallback onPacket) override
    {
        // Held from creation to registration, so the reader cannot look the port up in between or
        // walk the map while it changes.
        const std::lock_guard<std::recursive_mutex> sl (dispatchLock);
        // Seen from the sequencer, an input port is one that others write to, hence the write
        // capabilities; the output port below has the read ones.
        const auto port = snd_seq_create_simple_port (seq, name.toRawUTF8(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);

        if (port < 0)
            return nullptr;

        inputs[port] = std::move (onPacket);
        return std::make_unique<AlsaInputPort> (*this, port);
    }

    std::unique_ptr<MidiServiceOutputPort> createOutputPort (const juce::String& name) override
    {
        const auto port = snd_seq_create_simple_port (seq, name.toRawUTF8(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        return port < 0 ? nullptr : std::make_unique<AlsaOutputPort> (*this, port);
    }

    // Serves both kinds of port; for an output port there is no callback to erase.
    void deletePort (int port)
    {
        {
            // Waits for a delivery in progress; nothing reaches the port afterwards.
            const std::lock_guard<std::recursive_mutex> sl (dispatchLock);
            inputs.erase (port);
        }

        snd_seq_delete_simple_port (seq, port);
    }

    bool send (int port, const uint8_t* data, size_t size)
    {
        // Held for the whole message, so that the chunks of two SysEx messages sent from different
        // threads do not interleave.
        const std::lock_guard<std::mutex> sl (outputLock);
        AlsaEventEncoder encoder;

        for (auto& event : encoder.encode (data, size))
        {
            snd_seq_ev_set_source (&event, (unsigned char) port);
            // Addressed to the port's subscribers and delivered without queueing, so the
            // connection made in connectDestination() decides who receives it.
            snd_seq_ev_set_subs (&event);
            snd_seq_ev_set_direct (&event);

            if (snd_seq_event_output (seq, &event) < 0)
                return false;
        }

        snd_seq_drain_output (seq);
        return true;
    }

    snd_seq_t* handle() const noexcept { return seq; }

    juce::String describe() const override
    {
        // "Advanced Linux Sound Architecture Driver Version k6.1.0."
        const auto version = juce::File ("/proc/asound/version").loadFileAsString().trim();
        return localised ("ConnectionCheckAlsaSequencer").replace ("%1", juce::String (clientId))
               + (version.isNotEmpty() ? " (" + version + ")" : juce::String());
    }

private:
    // Gives nothing for an index outside the list, such as 2 with two entries.
    static std::optional<MidiEndpoint> pick (const std::vector<MidiEndpoint>& list, int index)
    {
        if (index < 0 || index >= (int) list.size())
            return std::nullopt;

        return list[(size_t) index];
    }

    std::vector<MidiEndpoint> listPorts (unsigned int caps)
    {
        std::vector<MidiEndpoint> result;
        snd_seq_client_info_t* clientInfo;
        snd_seq_port_info_t* portInfo;
        snd_seq_client_info_alloca (&clientInfo);
        snd_seq_port_info_alloca (&portInfo);
        // The query returns the next client above the given number, so -1 starts before the first.
        // The port number is set back in the same way for each client.
        snd_seq_client_info_set_client (clientInfo, -1);

        while (snd_seq_query_next_client (seq, clientInfo) >= 0)
        {
            const auto client = snd_seq_client_info_get_client (clientInfo);

            // Our own ports and the system client are not devices to offer.
            if (client == clientId || client == SND_SEQ_CLIENT_SYSTEM)
                continue;

            snd_seq_port_info_set_client (portInfo, client);
            snd_seq_port_info_set_port (portInfo, -1);

            while (snd_seq_query_next_port (seq, portInfo) >= 0)
            {
                const auto portCaps = snd_seq_port_info_get_capability (portInfo);

                // Comparing with the full mask demands both capabilities; a plain non-zero test
                // would let through ports that cannot be subscribed to.
                if ((portCaps & caps) != caps || (portCaps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                    continue;

                result.push_back ({ juce::String (client) + ":" + juce::String (snd_seq_port_info_get_port (portInfo)),
                                    juce::String (juce::CharPointer_UTF8 (snd_seq_client_info_get_name (clientInfo))),
                                    juce::String (juce::CharPointer_UTF8 (snd_seq_port_info_get_name (portInfo))), {} });
            }
        }

        return result;
    }

    void run()
    {
        const auto count = snd_seq_poll_descriptors_count (seq, POLLIN);
        // One slot more than the sequencer needs, for the eventfd in the last place.
        std::vector<pollfd> fds ((size_t) count + 1);
        snd_seq_poll_descriptors (seq, fds.data(), (unsigned int) count, POLLIN);
        fds[(size_t) count] = { wakeUp, POLLIN, 0 };
        AlsaEventDecoder decoder;

        while (! stopping)
        {
            // A signal that interrupts the poll is no reason to stop; the loop below then just
            // finds nothing to read.
            if (poll (fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                break;

            // Reads until nothing is left, since one wake-up can cover many events and the library
            // may already have fetched several into its own buffer, where poll() does not see
            // them.
            while (! stopping)
            {
                snd_seq_event_t* event = nullptr;
                const auto got = snd_seq_event_input (seq, &event);

                // The input pool overflowed: the kernel emptied the queue, so whatever comes
                // next does not continue what came before, and the announcements of clients
                // that came or went meanwhile are gone with it.
                if (got == -ENOSPC)
                {
                    reportInputLost();

                    if (onSetupChanged != nullptr)
                        onSetupChanged();

                    continue;
                }

                // The usual way out: the queue is empty and the thread goes back to poll().
                if (got < 0 || event == nullptr)
                    break;

                dispatch (*event, decoder);
            }
        }
    }

    // Calls each input with no data and inputLost in place of a size, so receivers must check the
    // size before touching the pointer.
    void reportInputLost()
    {
        const std::lock_guard<std::recursive_mutex> sl (dispatchLock);

        for (auto& input : inputs)
            if (input.second != nullptr)
                input.second (nullptr, inputLost);
    }

    void dispatch (const snd_seq_event_t& event, AlsaEventDecoder& decoder)
    {
        if (event.dest.port == announcePort)
        {
            // Opening and closing our own ports is announced too; without this test each would be
            // reported as a setup change.
            const bool aboutUs = event.data.addr.client == clientId;

            // The range runs from a client starting to a port changing, which leaves out the
            // announcements about subscriptions.
            if (! aboutUs && event.type >= SND_SEQ_EVENT_CLIENT_START && event.type <= SND_SEQ_EVENT_PORT_CHANGE && onSetupChanged != nullptr)
                onSetupChanged();

            return;
        }

        const auto bytes = decoder.decode (event);

        if (bytes.empty())
            return;

        // Held while the callback runs, which is what lets deletePort() wait for a delivery to
        // finish.
        const std::lock_guard<std::recursive_mutex> sl (dispatchLock);
        const auto it = inputs.find (event.dest.port);

        // An event still queued for a port that has been deleted finds no entry and is dropped.
        if (it != inputs.end() && it->second != nullptr)
            it->second (bytes.data(), (int) bytes.size());
    }

    snd_seq_t* seq;
    std::function<void()> onSetupChanged;
    int clientId = -1;
    int announcePort = -1;
    int wakeUp = -1;
    std::atomic<bool> stopping { false };
    // Recursive, so that a callback running under it can create or delete a port on the same
    // thread.
    std::recursive_mutex dispatchLock;
    std::mutex outputLock;
    std::map<int, PacketCallback> inputs;
    std::thread reader;
};

namespace
{
/** The sequencer still holds this subscription: a device that went away took its
    subscriptions with it, even if it came back at the same address. */
bool subscriptionExists (snd_seq_t* seq, snd_seq_addr_t sender, snd_seq_addr_t destination)
{
    snd_seq_port_subscribe_t* subscription = nullptr;
    snd_seq_port_subscribe_alloca (&subscription);
    snd_seq_port_subscribe_set_sender (subscription, &sender);
    snd_seq_port_subscribe_set_dest (subscription, &destination);
    // Zero means the sequencer found a subscription with exactly this sender and destination.
    return snd_seq_get_port_subscription (seq, subscription) == 0;
}

snd_seq_addr_t addressOf (snd_seq_t* seq, int port)
{
    return { (unsigned char) snd_seq_client_id (seq), (unsigned char) port };
}
} // namespace

bool AlsaInputPort::isConnected() const
{
    // For an input the remote port is the sender and ours the destination; for an output it is the
    // other way round.
    return connected.has_value() && subscriptionExists (client.handle(), *connected, addressOf (client.handle(), port));
}

bool AlsaOutputPort::isConnected() const
{
    return connected.has_value() && subscriptionExists (client.handle(), addressOf (client.handle(), port), *connected);
}

AlsaInputPort::~AlsaInputPort()
{
    disconnectSource();
    client.deletePort (port);
}

bool AlsaInputPort::connectSource (const MidiEndpoint& source)
{
    snd_seq_addr_t address;

    if (! parseAddress (source.id, address))
        return false;

    // Only after the id has been parsed, so a malformed one leaves the present connection alone.
    // If the new connection then fails, the port is left with none.
    disconnectSource();

    if (snd_seq_connect_from (client.handle(), port, address.client, address.port) < 0)
        return false;

    connected = address;
    return true;
}

void AlsaInputPort::disconnectSource()
{
    if (connected.has_value())
        snd_seq_disconnect_from (client.handle(), port, connected->client, connected->port);

    connected.reset();
}

AlsaOutputPort::~AlsaOutputPort()
{
    // Uses the remembered address, so a port that never connected goes straight to deletion.
    if (connected.has_value())
        snd_seq_disconnect_to (client.handle(), port, connected->client, connected->port);

    client.deletePort (port);
}

bool AlsaOutputPort::connectDestination (const MidiEndpoint& destination)
{
    snd_seq_addr_t address;

    if (! parseAddress (destination.id, address))
        return false;

    if (connected.has_value())
        snd_seq_disconnect_to (client.handle(), port, connected->client, connected->port);

    // Cleared before the new attempt, so a failure does not leave the old address behind.
    connected.reset();

    if (snd_seq_connect_to (client.handle(), port, address.client, address.port) < 0)
        return false;

    connected = address;
    return true;
}

bool AlsaOutputPort::sendNow (const uint8_t* data, int size)
{
    return client.send (port, data, (size_t) size);
}

bool AlsaOutputPort::sendSysEx (juce::MemoryBlock message, std::function<void()> onSent)
{
    // The sequencer has taken every byte once the drain returns.
    if (! client.send (port, static_cast<const uint8_t*> (message.getData()), message.getSize()))
        return false;

    // Called on the sender's own thread before this returns, and not at all when sending fails. It
    // is called unconditionally, so it must hold a function.
    onSent();
    return true;
}

void quietErrors (const char*, int, const char*, int, const char*, ...) {}

// A machine without a sequencer is a normal case here, not one for the library to print about.
int openSequencer (snd_seq_t** seq, int mode)
{
    snd_lib_error_set_handler (quietErrors);
    const auto result = snd_seq_open (seq, "default", SND_SEQ_OPEN_DUPLEX, mode);
    // Passing null restores the library's default handler, so errors are silenced only during the
    // open.
    snd_lib_error_set_handler (nullptr);
    return result;
}
} // namespace

std::unique_ptr<MidiServiceClient> AlsaMidiService::createClient (const juce::String& name, std::function<void()> onSetupChanged)
{
    snd_seq_t* seq = nullptr;

    // No sequencer means no client, and callers must expect null. The change callback given here
    // is later called on the client's reader thread.
    if (openSequencer (&seq, 0) < 0 || seq == nullptr)
        return nullptr;

    return std::make_unique<AlsaClient> (seq, name, std::move (onSetupChanged));
}

// Finds out by opening the sequencer and closing it again, so nothing stays open after the test.
bool AlsaMidiService::isAvailable()
{
    snd_seq_t* seq = nullptr;

    if (openSequencer (&seq, SND_SEQ_NONBLOCK) < 0 || seq == nullptr)
        return false;

    snd_seq_close (seq);
    return true;
}
} // namespace midi
