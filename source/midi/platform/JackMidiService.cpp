/*
 * Connects the program's MIDI ports to a JACK server and moves bytes between JACK's real-time
 * process callback and ordinary threads. Incoming events go from the callback into the ring of
 * their slot and from there, on the worker thread, to the port's packet callback. Outgoing
 * messages go from the sending thread through write into the slot's ring, the callback copies them
 * to JACK, and a token sent back lets the worker call onSent. Port objects hold just a slot number
 * and a reference to their client, so they must be destroyed before it.
 */
#include "midi/platform/JackMidiService.h"
#include "foundation/CTRVResource.h"
#include <algorithm>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>
#include <array>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace midi
{
namespace
{
// A JACK ring buffer rounds its size up to a power of two and keeps one byte unused, so this one
// holds at most 65535 bytes.
constexpr size_t ringSize = 1 << 16;
// The slots form a fixed array, so the process callback can walk them without a lock. When none is
// free, creating a port yields nullptr.
constexpr int maximumPorts = 256;

// Bytes travel between the process callback and our own thread through lock-free ring
// buffers; the callback neither locks nor allocates.
struct PortSlot
{
    // A slot goes from free to closing (reserved), active, closing and back to free. The process
    // callback and the worker skip a slot that is not active, so its other fields are set up and
    // torn down outside that state.
    enum State : int { free = 0, active = 1, closing = 2 };

    std::atomic<int> state { free };
    jack_port_t* port = nullptr;
    bool isInput = false;
    // The ring allows one writer and one reader at a time. For input these are the process
    // callback and the worker, for output a sending thread and the process callback.
    jack_ringbuffer_t* ring = nullptr; // input: [u32 size][bytes]; output: [u32 size][u32 token][bytes]
    PacketCallback onPacket;

    // Output state owned by the process callback.
    uint32_t pendingBytes = 0;
    // Token 0 means that nobody waits for the end of this message.
    uint32_t pendingToken = 0;

    // Keeps the single-writer rule of the ring and stops two messages from mixing their bytes.
    std::mutex writeLock; // between threads that send through this port
    std::atomic<uint32_t> overruns { 0 };
};

class JackClient;

class JackInputPort : public MidiServiceInputPort
{
public:
    JackInputPort (JackClient& c, int s) : client (c), slot (s) {}
    ~JackInputPort() override;
    bool connectSource (const MidiEndpoint& source) override;
    void disconnectSource() override;
    bool isConnected() const override;

private:
    // Not owned. The destructor calls releaseSlot on it, so the client must still exist then.
    JackClient& client;
    int slot;
    // Full JACK name of the connected port, empty while there is none. Both the disconnect and the
    // isConnected test depend on it.
    juce::String connectedSource;
};

class JackOutputPort : public MidiServiceOutputPort
{
public:
    JackOutputPort (JackClient& c, int s) : client (c), slot (s) {}
    ~JackOutputPort() override;
    bool connectDestination (const MidiEndpoint& destination) override;
    bool sendNow (const uint8_t* data, int size) override;
    bool sendSysEx (juce::MemoryBlock message, std::function<void()> onSent) override;
    bool isConnected() const override;

private:
    JackClient& client;
    int slot;
    juce::String connectedDestination;
};

/** Two threads: JACK's own process thread calls processCallback each cycle (real time: it
    only moves bytes through lock-free ring buffers), and the client's worker, a std::thread
    owned by the client and started with it, sleeps on a semaphore that the process callback
    and JACK's notifications post, hands packets, completions and setup changes on, and ends
    when the destructor posts it after deactivating the client. */
class JackClient : public MidiServiceClient
{
public:
    JackClient (jack_client_t* c, std::function<void()> onSetup) : client (c), onSetupChanged (std::move (onSetup))
    {
        // The semaphore and the completion ring must exist before the worker starts and before
        // jack_activate, since process can run from that moment on. JACK also wants its callbacks
        // set before activation.
        sem_init (&wakeUp, 0, 0);
        completions = jack_ringbuffer_create (4096);

        jack_set_process_callback (client, processCallback, this);
        jack_set_port_registration_callback (client, portRegistrationCallback, this);
        jack_set_port_rename_callback (client, portRenameCallback, this);
        // Clients are not watched: one with MIDI ports announces each port, and one without
        // (jack_lsp, an audio program) changes nothing here.
        jack_on_shutdown (client, shutdownCallback, this);

        worker = std::thread ([this] { runWorker(); });
        jack_activate (client);
    }

    ~JackClient() override
    {
        // Deactivating first stops the process callback, so nothing uses the rings or the
        // semaphore from that side while they are taken down below.
        if (! serverGone)
            jack_deactivate (client);

        // The flag has to be set before the post: a worker woken earlier would find it false and
        // go back to sleep, and join would wait for it.
        stopping = true;
        sem_post (&wakeUp);
        worker.join();
        jack_client_close (client);

        // Rings stay with their slots when ports are released, so they are freed here, after both
        // threads that used them have ended.
        for (auto& slot : slots)
            if (slot.ring != nullptr)
                jack_ringbuffer_free (slot.ring);

        jack_ringbuffer_free (completions);
        sem_destroy (&wakeUp);
    }

    // Directions are JACK's view of the other program's port: one that outputs is a source for us.
    // Each call lists the ports afresh, so an index holds only as long as the graph stays the
    // same.
    int getNumSources() override { return (int) listPorts (JackPortIsOutput).size(); }
    int getNumDestinations() override { return (int) listPorts (JackPortIsInput).size(); }
    std::optional<MidiEndpoint> getSource (int index) override { return pick (listPorts (JackPortIsOutput), index); }
    std::optional<MidiEndpoint> getDestination (int index) override { return pick (listPorts (JackPortIsInput), index); }

    std::unique_ptr<MidiServiceInputPort> createInputPort (const juce::String& name, PacketCallback onPacket) override
    {
        const auto slot = claimSlot (name, true, std::move (onPacket));
        return slot < 0 ? nullptr : std::make_unique<JackInputPort> (*this, slot);
    }

    std::unique_ptr<MidiServiceOutputPort> createOutputPort (const juce::String& name) override
    {
        const auto slot = claimSlot (name, false, {});
        return slot < 0 ? nullptr : std::make_unique<JackOutputPort> (*this, slot);
    }

    // Takes a slot out of use in steps: hide it from the process callback, wait until a cycle that
    // may still use it is over, cut off the worker, and only then give up the port and empty the
    // ring. Messages still queued are dropped and their onSent is not called.
    void releaseSlot (int index)
    {
        auto& slot = slots[(size_t) index];
        slot.state = PortSlot::closing;
        waitForProcessCycles();

        {
            // No packet or completion for this port is delivered after this point.
            const std::lock_guard<std::recursive_mutex> sl (dispatchLock);
            slot.onPacket = nullptr;

            // A completion for this slot may already be on its way to the worker. With the entry
            // gone, the worker finds no match for the token and ignores it.
            for (auto it = pendingSends.begin(); it != pendingSends.end();)
                it = it->second.slot == index ? pendingSends.erase (it) : std::next (it);
        }

        if (! serverGone)
            jack_port_unregister (client, slot.port);

        slot.port = nullptr;
        // Resetting a ring is not thread safe, so this relies on the steps above having ended its
        // use. The ring itself is kept for the next port that claims the slot.
        jack_ringbuffer_reset (slot.ring);
        slot.pendingBytes = 0;
        slot.pendingToken = 0;

        // The slot becomes free last, once port is null and the output state is cleared, because
        // claimSlot may hand it out at once.
        const std::lock_guard<std::mutex> sl (slotsLock);
        slot.state = PortSlot::free;
    }

    // Asks JACK for the full "client:port" name that jack_connect needs. It can differ from the
    // names requested, as JACK may alter the client name and claimSlot may add a number to the
    // port's.
    juce::String portName (int index) const { return jack_port_name (slots[(size_t) index].port); }

    bool isConnectedTo (int index, const juce::String& other) const
    {
        // After a shutdown the library still answers from its last copy of the graph.
        return ! serverGone && other.isNotEmpty() && jack_port_connected_to (slots[(size_t) index].port, other.toRawUTF8()) != 0;
    }

    bool isAlive() const override { return ! serverGone; }

    juce::String describe() const override
    {
        const char* server = std::getenv ("JACK_DEFAULT_SERVER");
        return localised ("ConnectionCheckJackServer")
            .replace ("%1", server != nullptr && *server != 0 ? juce::String (server) : juce::String ("default"))
            .replace ("%2", jack_get_version_string())
            .replace ("%3", juce::String (jack_get_buffer_size (client)))
            .replace ("%4", juce::String (jack_get_sample_rate (client)));
    }

    /** Returns once a connection just made carries data: JACK switches to a changed graph
        at the start of a cycle, so bytes sent in the cycle that was running when
        jack_connect returned would still go the old way and be lost. */
    void waitForConnection() { waitForProcessCycles(); }
    jack_client_t* handle() const noexcept { return client; }

    // Queues one message and returns true once all of its bytes are in the ring, which is before
    // JACK has sent them. It may block for about a second when the ring is full, so it must not
    // run on the process thread. On false, onSent is not called.
    bool write (int index, const uint8_t* data, size_t size, std::function<void()> onSent)
    {
        auto& slot = slots[(size_t) index];
        const std::lock_guard<std::mutex> writer (slot.writeLock);
        uint32_t token = 0;

        if (serverGone)
            return false;

        if (onSent != nullptr)
        {
            // The entry is stored before any byte enters the ring. Otherwise the callback could
            // finish the message and the worker look up its token before it was there.
            const std::lock_guard<std::recursive_mutex> sl (dispatchLock);
            token = nextToken++;

            // After 4294967295 the counter wraps to 0, which is reserved for messages without a
            // completion, so it moves on to 1.
            if (nextToken == 0)
                nextToken = 1;

            pendingSends[token] = { index, std::move (onSent) };
        }

        // A 3-byte note message sent without a completion takes 11 bytes in the ring: the size 3,
        // the token 0 and the three bytes.
        const uint32_t header[2] = { (uint32_t) size, token };
        // One deadline covers both waits below, so a long message gets a second in total and not a
        // second per piece.
        const auto deadline = juce::Time::getMillisecondCounter() + 1000;

        // Short messages and any message that fits go in whole, so the process callback
        // writes them as one event; longer ones stream through as space frees up.
        if (! waitForSpace (slot, std::min (sizeof (header) + size, ringSize - 1), deadline))
            return abandon (token);

        jack_ringbuffer_write (slot.ring, reinterpret_cast<const char*> (header), sizeof (header));
        size_t written = 0;

        while (written < size)
        {
            if (! waitForSpace (slot, 1, deadline))
                return abandon (token); // the process callback stops with this message unfinished

            // The ring takes what fits and returns that count. Of a 100000-byte message up to
            // 65527 bytes fit behind the header in an empty ring, and the other 34473 follow as
            // the callback drains it.
            written += jack_ringbuffer_write (slot.ring, reinterpret_cast<const char*> (data + written), size - written);
        }

        return true;
    }

private:
    struct PendingSend
    {
        int slot;
        std::function<void()> onSent;
    };

    // Gives nullopt for an index out of range, which can happen when ports went away after the
    // caller asked for their number.
    static std::optional<MidiEndpoint> pick (const std::vector<MidiEndpoint>& list, int index)
    {
        if (index < 0 || index >= (int) list.size())
            return std::nullopt;

        return list[(size_t) index];
    }

    // Lists the MIDI ports of other clients with the given direction. "synth:midi_in" becomes the
    // id "synth:midi_in", the device "synth" and the endpoint "midi_in". The list is empty when
    // the server is gone or nothing matches.
    std::vector<MidiEndpoint> listPorts (unsigned long flags)
    {
        std::vector<MidiEndpoint> result;

        if (serverGone)
            return result;

        const char** names = jack_get_ports (client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);

        if (names == nullptr)
            return result;

        for (int i = 0; names[i] != nullptr; ++i)
        {
            auto* port = jack_port_by_name (client, names[i]);

            // A port can vanish between the listing and this lookup. Our own ports are left out so
            // that the program does not offer itself as an endpoint.
            if (port == nullptr || jack_port_is_mine (client, port))
                continue;

            const juce::String fullName { juce::CharPointer_UTF8 (names[i]) };
            result.push_back ({ fullName, fullName.upToFirstOccurrenceOf (":", false, false),
                                juce::String (juce::CharPointer_UTF8 (jack_port_short_name (port))), {} });
        }

        jack_free (names);
        return result;
    }

    // Reserves a free slot, registers its JACK port and makes it active. Returns the slot's index,
    // or -1 when all slots are taken or JACK refuses the port. Marking the slot under slotsLock
    // keeps other threads off it, so the slower registration can run without that lock.
    int claimSlot (const juce::String& name, bool isInput, PacketCallback onPacket)
    {
        int index = -1;

        {
            const std::lock_guard<std::mutex> sl (slotsLock);

            for (int i = 0; i < maximumPorts && index < 0; ++i)
                if (slots[(size_t) i].state == PortSlot::free && slots[(size_t) i].port == nullptr)
                    index = i;

            if (index < 0)
                return -1;

            slots[(size_t) index].state = PortSlot::closing; // reserved, not yet seen by the callback
        }

        auto& slot = slots[(size_t) index];
        // The name a patchbay shows; a second port of the same name takes its slot's number.
        const auto flags = (unsigned long) (isInput ? JackPortIsInput : JackPortIsOutput);
        slot.port = jack_port_register (client, name.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, flags, 0);

        // JACK refuses a name this client already uses. In slot 3 a second "In" is tried again as
        // "In-3".
        if (slot.port == nullptr)
            slot.port = jack_port_register (client, (name + "-" + juce::String (index)).toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, flags, 0);

        if (slot.port == nullptr)
        {
            slot.state = PortSlot::free;
            return -1;
        }

        // A slot used before still has its ring, which releaseSlot emptied.
        if (slot.ring == nullptr)
            slot.ring = jack_ringbuffer_create (ringSize);

        slot.isInput = isInput;
        {
            const std::lock_guard<std::recursive_mutex> dl (dispatchLock);
            slot.onPacket = std::move (onPacket);
        }
        // This store must come last. Its release order pairs with the acquire loads in process and
        // runWorker, so whoever sees the slot active also sees its port, ring and direction.
        slot.state.store (PortSlot::active, std::memory_order_release);
        return index;
    }

    // Polls each millisecond until the ring has room, because the process callback gives no signal
    // when it frees some. Returns false at the deadline or when the server goes away.
    bool waitForSpace (PortSlot& slot, size_t needed, juce::uint32 deadline)
    {
        while (jack_ringbuffer_write_space (slot.ring) < needed)
        {
            if (serverGone || juce::Time::getMillisecondCounter() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

    // Removes the completion of a message that write gives up, so that onSent is not called after
    // a false result.
    bool abandon (uint32_t token)
    {
        if (token != 0)
        {
            const std::lock_guard<std::recursive_mutex> sl (dispatchLock);
            pendingSends.erase (token);
        }

        return false;
    }

    // Waits until a whole cycle has run since the call. If the count is 100 on entry, the cycle
    // already under way may bring it to 101, so only 102 proves that one began and ended
    // afterwards. The wait also ends after 500 ms or when the server is gone, without telling the
    // caller which it was.
    void waitForProcessCycles()
    {
        const auto start = cycles.load();
        const auto deadline = juce::Time::getMillisecondCounter() + 500;

        while (cycles.load() < start + 2 && ! serverGone && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    static int processCallback (jack_nframes_t frames, void* arg)
    {
        static_cast<JackClient*> (arg)->process (frames);
        return 0;
    }

    void process (jack_nframes_t frames)
    {
        bool wake = false;

        for (auto& slot : slots)
        {
            if (slot.state.load (std::memory_order_acquire) != PortSlot::active)
                continue;

            // The address has to be fetched again each cycle, as JACK may change it.
            void* buffer = jack_port_get_buffer (slot.port, frames);

            if (slot.isInput)
                wake |= readInput (slot, buffer);
            else
                wake |= writeOutput (slot, buffer);
        }

        // Counted after the slots are done, so the number stands for finished cycles, which
        // waitForProcessCycles depends on.
        cycles.fetch_add (1);

        // At most one post per cycle, however many slots have something for the worker.
        if (wake)
            sem_post (&wakeUp);
    }

    // Copies the events of this cycle into the ring, as their memory belongs to JACK and is valid
    // only during the cycle. A 3-byte event takes 7 bytes with its size.
    static bool readInput (PortSlot& slot, void* buffer)
    {
        const auto count = jack_midi_get_event_count (buffer);

        for (uint32_t i = 0; i < count; ++i)
        {
            jack_midi_event_t event;

            if (jack_midi_event_get (&event, buffer, i) != 0)
                continue;

            const auto size = (uint32_t) event.size;

            // An event goes in whole or not at all. A partial one would make the worker read later
            // bytes as a size.
            if (jack_ringbuffer_write_space (slot.ring) < sizeof (size) + size)
            {
                slot.overruns.fetch_add (1);
                continue;
            }

            jack_ringbuffer_write (slot.ring, reinterpret_cast<const char*> (&size), sizeof (size));
            jack_ringbuffer_write (slot.ring, reinterpret_cast<const char*> (event.buffer), size);
        }

        return count > 0;
    }

    bool writeOutput (PortSlot& slot, void* buffer)
    {
        // An output buffer must be cleared in every cycle, even with nothing to send, or JACK
        // could pass on what it held before.
        jack_midi_clear_buffer (buffer);
        bool completed = false;

        // PipeWire before 1.4.3 crashes a client whose event fills the port buffer exactly and
        // drops a cycle that nearly fills it: half of an empty buffer per cycle, the rest waits.
        auto budget = jack_midi_max_event_size (buffer) / 2;

        for (;;)
        {
            // Bytes still pending belong to a message begun earlier, so the next ones in the ring
            // are its data and not a header.
            if (slot.pendingBytes == 0)
            {
                uint32_t header[2];

                if (jack_ringbuffer_read_space (slot.ring) < sizeof (header))
                    break;

                jack_ringbuffer_read (slot.ring, reinterpret_cast<char*> (header), sizeof (header));
                slot.pendingBytes = header[0];
                slot.pendingToken = header[1];
            }

            const auto available = std::min ((size_t) slot.pendingBytes, jack_ringbuffer_read_space (slot.ring));
            // With room for 8000 bytes the budget is 4000, so a 10000-byte SysEx that is fully
            // queued leaves as 4000, 4000 and 2000 bytes in three cycles. The chunk is also
            // limited to what the sender has written so far.
            const auto chunk = std::min ({ available, jack_midi_max_event_size (buffer), budget });

            if (chunk == 0)
                break;

            // All events get time 0, the start of the cycle, and so keep the order in which they
            // were queued.
            auto* target = jack_midi_event_reserve (buffer, 0, chunk);

            // Nothing of this chunk has been read from the ring yet, so it stays there for the
            // next cycle.
            if (target == nullptr)
                break;

            jack_ringbuffer_read (slot.ring, reinterpret_cast<char*> (target), chunk);
            slot.pendingBytes -= (uint32_t) chunk;
            budget -= chunk;

            // The last byte is in JACK's buffer. Only the token is passed on, because onSent is
            // foreign code that may lock or allocate and has no place on the process thread.
            if (slot.pendingBytes == 0 && slot.pendingToken != 0)
            {
                if (jack_ringbuffer_write_space (completions) >= sizeof (uint32_t))
                    jack_ringbuffer_write (completions, reinterpret_cast<const char*> (&slot.pendingToken), sizeof (uint32_t));

                slot.pendingToken = 0;
                completed = true;
            }
        }

        return completed;
    }

    // Each wake-up handles setup changes, then packets, then completions. Posts add up in the
    // semaphore, so a round may well find nothing to do.
    void runWorker()
    {
        std::vector<uint8_t> packet;

        while (! stopping)
        {
            sem_wait (&wakeUp);

            // Several changes before a wake-up collapse into one call. It runs before dispatchLock
            // is taken, so a slow search does not hold up threads that release ports or send
            // SysEx.
            if (setupChanged.exchange (false) && onSetupChanged != nullptr)
                onSetupChanged();

            // Held while onPacket and onSent run, so releaseSlot on another thread waits for a
            // running callback to return before it goes on.
            const std::lock_guard<std::recursive_mutex> sl (dispatchLock);

            for (auto& slot : slots)
            {
                if (slot.state.load (std::memory_order_acquire) != PortSlot::active || ! slot.isInput)
                    continue;

                uint32_t size = 0;

                // The callback writes the size and the bytes one after the other; take a
                // packet only once all of it is there.
                while (jack_ringbuffer_peek (slot.ring, reinterpret_cast<char*> (&size), sizeof (size)) == sizeof (size)
                       && jack_ringbuffer_read_space (slot.ring) >= sizeof (size) + size)
                {
                    jack_ringbuffer_read_advance (slot.ring, sizeof (size));
                    packet.resize (size);
                    jack_ringbuffer_read (slot.ring, reinterpret_cast<char*> (packet.data()), size);

                    if (slot.onPacket != nullptr)
                        slot.onPacket (packet.data(), (int) size);
                }
            }

            uint32_t token = 0;

            while (jack_ringbuffer_read_space (completions) >= sizeof (token))
            {
                jack_ringbuffer_read (completions, reinterpret_cast<char*> (&token), sizeof (token));
                const auto it = pendingSends.find (token);

                if (it != pendingSends.end())
                {
                    // The function is moved out and its entry erased before the call, as onSent
                    // may send again and change the map.
                    auto onSent = std::move (it->second.onSent);
                    pendingSends.erase (it);
                    onSent();
                }
            }
        }
    }

    void noteSetupChange()
    {
        // The flag is set before the post. The other way round the worker could wake, find it
        // false and sleep until some later event.
        setupChanged = true;
        sem_post (&wakeUp);
    }

    static void portRegistrationCallback (jack_port_id_t id, int, void* arg)
    {
        auto* self = static_cast<JackClient*> (arg);
        // A port that can no longer be looked up has an unknown type and owner, so it is reported
        // as a change to be on the sure side.
        auto* port = jack_port_by_id (self->client, id);

        // Our own ports come and go with every scan, and audio ports are no endpoints: neither
        // may start a search (which would then run again at every such change).
        if (port == nullptr
            || (! jack_port_is_mine (self->client, port) && std::strcmp (jack_port_type (port), JACK_DEFAULT_MIDI_TYPE) == 0))
            self->noteSetupChange();
    }

    static void portRenameCallback (jack_port_id_t, const char*, const char*, void* arg) { static_cast<JackClient*> (arg)->noteSetupChange(); }

    static void shutdownCallback (void* arg)
    {
        auto* self = static_cast<JackClient*> (arg);
        // Set before the notification, so that the search it starts already finds an empty list.
        // It also ends the waits in waitForSpace and waitForProcessCycles early.
        self->serverGone = true;
        self->noteSetupChange();
    }

    jack_client_t* client;
    std::function<void()> onSetupChanged;
    std::array<PortSlot, maximumPorts> slots;
    std::mutex slotsLock;
    // Guards pendingSends, nextToken and the slots' onPacket. It is recursive because callbacks
    // run with it held and may send a message with a completion, which takes it again on the same
    // thread.
    std::recursive_mutex dispatchLock;
    std::map<uint32_t, PendingSend> pendingSends;
    uint32_t nextToken = 1;
    jack_ringbuffer_t* completions = nullptr;
    sem_t wakeUp;
    std::atomic<bool> stopping { false }, setupChanged { false }, serverGone { false };
    std::atomic<uint64_t> cycles { 0 };
    std::thread worker;
};

JackInputPort::~JackInputPort()
{
    // Must come before releaseSlot, since the disconnect needs the name of a port that is still
    // registered.
    disconnectSource();
    client.releaseSlot (slot);
}

bool JackInputPort::connectSource (const MidiEndpoint& source)
{
    disconnectSource();

    const auto result = jack_connect (client.handle(), source.id.toRawUTF8(), client.portName (slot).toRawUTF8());

    // EEXIST means the two ports were already connected, which serves as well. On any other error
    // connectedSource stays empty and isConnected gives false.
    if (result != 0 && result != EEXIST)
        return false;

    connectedSource = source.id;
    client.waitForConnection();
    return true;
}

bool JackInputPort::isConnected() const { return client.isConnectedTo (slot, connectedSource); }
bool JackOutputPort::isConnected() const { return client.isConnectedTo (slot, connectedDestination); }

void JackInputPort::disconnectSource()
{
    if (connectedSource.isNotEmpty() && client.isAlive())
        jack_disconnect (client.handle(), connectedSource.toRawUTF8(), client.portName (slot).toRawUTF8());

    connectedSource.clear();
}

JackOutputPort::~JackOutputPort()
{
    // No disconnect is needed first: unregistering the port in releaseSlot also ends its
    // connections.
    client.releaseSlot (slot);
}

bool JackOutputPort::connectDestination (const MidiEndpoint& destination)
{
    // The old connection goes first, or the messages would reach both destinations. If the new one
    // then fails, the port is left with none.
    if (connectedDestination.isNotEmpty() && client.isAlive())
        jack_disconnect (client.handle(), client.portName (slot).toRawUTF8(), connectedDestination.toRawUTF8());

    connectedDestination.clear();
    const auto result = jack_connect (client.handle(), client.portName (slot).toRawUTF8(), destination.id.toRawUTF8());

    if (result != 0 && result != EEXIST)
        return false;

    connectedDestination = destination.id;
    client.waitForConnection();
    return true;
}

bool JackOutputPort::sendNow (const uint8_t* data, int size)
{
    // Without an onSent the message gets token 0. True means it is queued for one of the next
    // cycles, not that it has gone out.
    return client.write (slot, data, (size_t) size, nullptr);
}

bool JackOutputPort::sendSysEx (juce::MemoryBlock message, std::function<void()> onSent)
{
    // write copies all bytes into the ring before it returns true, so message may be destroyed
    // right afterwards.
    return client.write (slot, static_cast<const uint8_t*> (message.getData()), message.getSize(), std::move (onSent));
}

void silentErrors (const char*) {}
void printErrors (const char* message) { std::fprintf (stderr, "JACK: %s\n", message); }
} // namespace

std::unique_ptr<MidiServiceClient> JackMidiService::createClient (const juce::String& name, std::function<void()> onSetupChanged)
{
    // Without a server this fails at once; that is a normal case, not one worth printing.
    jack_set_error_function (silentErrors);
    jack_status_t status {};
    // JackNoStartServer makes this return nullptr instead of launching a server when none is
    // running.
    auto* client = jack_client_open (name.toRawUTF8(), JackNoStartServer, &status);
    // The error function applies to the whole process and not to one client, so it is set back
    // before the result is checked, on success and failure alike.
    jack_set_error_function (printErrors);

    if (client == nullptr)
        return nullptr;

    // The JackClient takes over the handle and closes it in its destructor.
    return std::make_unique<JackClient> (client, std::move (onSetupChanged));
}
} // namespace midi
