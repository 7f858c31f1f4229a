/*
 * Runs scripted MIDI devices behind the ordinary service, client and port interfaces. What a port
 * sends and what a device emits both become closures on one queue, which a single thread runs in
 * order while holding deliveryLock; setup notifications take the same path. The device list and
 * the registrations sit under stateLock, which is taken after deliveryLock and released before
 * callbacks run. Clients and ports share ownership of the world, while a device holds only a weak
 * reference to it.
 */
#include "midi/platform/VirtualMidiService.h"

namespace midi
{
namespace
{
class VirtualInputPort : public MidiServiceInputPort
{
public:
    VirtualInputPort (std::shared_ptr<VirtualMidiWorld> w, PacketCallback callback) : world (std::move (w)), onPacket (std::move (callback)) {}
    ~VirtualInputPort() override { disconnectSource(); }

    bool connectSource (const MidiEndpoint& source) override
    {
        // Drops the previous connection first, so a port has at most one entry in the world.
        disconnectSource();
        connection = world->addInput ({ source.id, onPacket });
        return true;
    }

    void disconnectSource() override
    {
        // World ids start at 1, so 0 means not connected. The exchange clears the id, which makes
        // a second call, such as the destructor's after an explicit disconnect, do nothing.
        if (connection != 0)
            world->removeInput (std::exchange (connection, 0));
    }

private:
    std::shared_ptr<VirtualMidiWorld> world;
    PacketCallback onPacket;
    int connection = 0;
};

class VirtualOutputPort : public MidiServiceOutputPort
{
public:
    explicit VirtualOutputPort (std::shared_ptr<VirtualMidiWorld> w) : world (std::move (w)) {}

    ~VirtualOutputPort() override
    {
        // No completion may arrive once the port is gone.
        *alive = false;
        // Waits out a completion already running, including its simulated delay; one still queued
        // will find the flag false.
        const std::lock_guard<std::recursive_mutex> sl (world->deliveryLock);
    }

    bool connectDestination (const MidiEndpoint& d) override
    {
        // Only the id is stored, with no lookup, so connecting to an unknown destination also
        // succeeds.
        destination = d.id;
        return true;
    }

    bool sendNow (const uint8_t* data, int size) override
    {
        // The bytes are copied because delivery happens later on the world's thread; true means
        // queued, not received.
        world->deliverToDevice (destination, std::vector<uint8_t> (data, data + size));
        return true;
    }

    bool sendSysEx (juce::MemoryBlock message, std::function<void()> onSent) override
    {
        const auto* bytes = static_cast<const uint8_t*> (message.getData());
        world->deliverToDevice (destination, std::vector<uint8_t> (bytes, bytes + message.getSize()));

        // Queued behind the message itself, so the device hears it before onSent runs. The closure
        // shares the flag instead of pointing at the port, which may be gone by then.
        world->post ([w = world.get(), flag = alive, onSent = std::move (onSent)] {
            // The sleep occupies the world's thread: with a delay of 50, whatever is queued behind
            // this waits at least 50 ms more.
            if (const auto delay = w->sysExSendDelayMilliseconds.load(); delay > 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (delay));

            if (*flag)
                onSent();
        });
        return true;
    }

private:
    std::shared_ptr<VirtualMidiWorld> world;
    juce::String destination;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

class VirtualClient : public MidiServiceClient
{
public:
    VirtualClient (std::shared_ptr<VirtualMidiWorld> w, std::function<void()> onSetupChanged) : world (std::move (w))
    {
        observer = world->addSetupObserver (std::move (onSetupChanged));
    }

    ~VirtualClient() override { world->removeSetupObserver (observer); }

    int getNumSources() override { return (int) world->listSources().size(); }
    int getNumDestinations() override { return (int) world->listDestinations().size(); }

    // Takes a fresh list on each call, so an index based on an earlier count can be past the end
    // and then gives nullopt.
    std::optional<MidiEndpoint> getSource (int index) override { return pick (world->listSources(), index); }
    std::optional<MidiEndpoint> getDestination (int index) override { return pick (world->listDestinations(), index); }

    std::unique_ptr<MidiServiceInputPort> createInputPort (const juce::String&, PacketCallback onPacket) override
    {
        return std::make_unique<VirtualInputPort> (world, std::move (onPacket));
    }

    std::unique_ptr<MidiServiceOutputPort> createOutputPort (const juce::String&) override
    {
        return std::make_unique<VirtualOutputPort> (world);
    }

private:
    static std::optional<MidiEndpoint> pick (const std::vector<MidiEndpoint>& list, int index)
    {
        if (index < 0 || index >= (int) list.size())
            return std::nullopt;

        return list[(size_t) index];
    }

    std::shared_ptr<VirtualMidiWorld> world;
    int observer = 0;
};

class VirtualService : public MidiService
{
public:
    explicit VirtualService (std::shared_ptr<VirtualMidiWorld> w) : world (std::move (w)) {}

    juce::String getName() const override { return "Virtual"; }

    std::unique_ptr<MidiServiceClient> createClient (const juce::String&, std::function<void()> onSetupChanged) override
    {
        return std::make_unique<VirtualClient> (world, std::move (onSetupChanged));
    }

private:
    std::shared_ptr<VirtualMidiWorld> world;
};
} // namespace

void VirtualMidiWorld::Device::emit (std::vector<std::vector<uint8_t>> packets)
{
    // Does nothing once the world is gone. The closure carries a raw pointer because a shared one,
    // sitting in the world's own queue, would keep the world alive.
    if (auto w = world.lock())
        w->post ([w = w.get(), id = source.id, packets = std::move (packets)] { w->deliverFromDevice (id, packets); });
}

// The thread is the last member declared, so the locks and the queue exist before run() uses them.
VirtualMidiWorld::VirtualMidiWorld() : thread ([this] { run(); }) {}

VirtualMidiWorld::~VirtualMidiWorld()
{
    {
        // Setting the flag under the lock keeps the thread from testing it, missing the change and
        // sleeping through the notification. Work still queued is dropped; the join waits for the
        // item in progress.
        const std::lock_guard<std::mutex> sl (queueLock);
        stopping = true;
    }

    queueChanged.notify_all();
    thread.join();
}

void VirtualMidiWorld::run()
{
    for (;;)
    {
        std::function<void()> work;

        {
            std::unique_lock<std::mutex> sl (queueLock);
            // Reached after each item as well as at the start, so the notification below lets
            // flush() see that the last item has finished.
            busy = false;
            queueChanged.notify_all();
            queueChanged.wait (sl, [this] { return stopping || ! queue.empty(); });

            if (stopping)
                return;

            work = std::move (queue.front());
            queue.pop_front();
            // Set in the same locked section as the pop, so flush() can't mistake an empty queue
            // for finished work.
            busy = true;
        }

        // queueLock is already released here, so the work may post more without deadlock.
        const std::lock_guard<std::recursive_mutex> delivery (deliveryLock);
        work();
    }
}

void VirtualMidiWorld::post (std::function<void()> work)
{
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        queue.push_back (std::move (work));
    }

    // The world's thread and flush() callers wait on the same condition, so waking just one could
    // wake the wrong one.
    queueChanged.notify_all();
}

void VirtualMidiWorld::flush()
{
    std::unique_lock<std::mutex> sl (queueLock);
    // Must not be called on the world's thread or with deliveryLock held: the item in progress
    // could not finish, and busy would stay true.
    queueChanged.wait (sl, [this] { return stopping || (queue.empty() && ! busy); });
}

std::shared_ptr<VirtualMidiWorld::Device> VirtualMidiWorld::addDevice (const juce::String& deviceName, const juce::String& sourceName, const juce::String& destinationName)
{
    auto device = std::make_shared<Device>();
    device->world = weak_from_this();

    {
        const std::lock_guard<std::mutex> sl (stateLock);

        // Sources and destinations draw on one counter: a first device with both names gets v1 and
        // v2, and a second with only a destination gets v3.
        if (sourceName.isNotEmpty())
            device->source = { "v" + juce::String (nextEndpoint++), deviceName, sourceName, {} };

        if (destinationName.isNotEmpty())
            device->destination = { "v" + juce::String (nextEndpoint++), deviceName, destinationName, {} };

        devices.push_back (device);
    }

    notifySetupChanged();
    return device;
}

void VirtualMidiWorld::removeDevice (const std::shared_ptr<Device>& device)
{
    {
        const std::lock_guard<std::mutex> sl (stateLock);
        devices.erase (std::remove (devices.begin(), devices.end(), device), devices.end());
    }

    notifySetupChanged();
}

void VirtualMidiWorld::notifySetupChanged()
{
    post ([this] {
        std::vector<std::function<void()>> observers;

        {
            // Copied out so that an observer may list endpoints or remove itself; stateLock is not
            // recursive and would deadlock if still held.
            const std::lock_guard<std::mutex> sl (stateLock);

            for (auto& entry : setupObservers)
                observers.push_back (entry.second);
        }

        for (auto& observer : observers)
            observer();
    });
}

std::unique_ptr<MidiService> VirtualMidiWorld::createService()
{
    return std::make_unique<VirtualService> (shared_from_this());
}

std::vector<MidiEndpoint> VirtualMidiWorld::listSources()
{
    const std::lock_guard<std::mutex> sl (stateLock);
    std::vector<MidiEndpoint> result;

    for (auto& d : devices)
        if (d->source.id.isNotEmpty())
            result.push_back (d->source);

    return result;
}

std::vector<MidiEndpoint> VirtualMidiWorld::listDestinations()
{
    const std::lock_guard<std::mutex> sl (stateLock);
    std::vector<MidiEndpoint> result;

    for (auto& d : devices)
        if (d->destination.id.isNotEmpty())
            result.push_back (d->destination);

    return result;
}

int VirtualMidiWorld::addInput (InputConnection connection)
{
    // Same order as in a delivery: deliveryLock, then stateLock. The first is recursive, so a
    // callback on the world's thread can connect a port.
    const std::lock_guard<std::recursive_mutex> delivery (deliveryLock);
    const std::lock_guard<std::mutex> sl (stateLock);
    inputs[nextId] = std::move (connection);
    return nextId++;
}

void VirtualMidiWorld::removeInput (int id)
{
    // Waits for a delivery in progress, so no packet reaches a port that is gone.
    const std::lock_guard<std::recursive_mutex> delivery (deliveryLock);
    const std::lock_guard<std::mutex> sl (stateLock);
    inputs.erase (id);
}

int VirtualMidiWorld::addSetupObserver (std::function<void()> observer)
{
    const std::lock_guard<std::recursive_mutex> delivery (deliveryLock);
    const std::lock_guard<std::mutex> sl (stateLock);
    setupObservers[nextId] = std::move (observer);
    return nextId++;
}

void VirtualMidiWorld::removeSetupObserver (int id)
{
    // Called from another thread, this waits for a running notification, so a client's handler is
    // not in use once its destructor has removed it.
    const std::lock_guard<std::recursive_mutex> delivery (deliveryLock);
    const std::lock_guard<std::mutex> sl (stateLock);
    setupObservers.erase (id);
}

void VirtualMidiWorld::deliverToDevice (const juce::String& destinationId, std::vector<uint8_t> bytes)
{
    post ([this, destinationId, bytes = std::move (bytes)] {
        std::shared_ptr<Device> target;

        {
            // The device is looked up at delivery, not when sending, so a message to one removed
            // meanwhile is dropped. The shared pointer keeps the target alive through its
            // callback.
            const std::lock_guard<std::mutex> sl (stateLock);

            for (auto& d : devices)
                if (d->destination.id == destinationId)
                    target = d;
        }

        if (target != nullptr && target->onReceive != nullptr)
            target->onReceive (*target, bytes);
    });
}

void VirtualMidiWorld::deliverFromDevice (const juce::String& sourceId, const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<PacketCallback> receivers;

    {
        const std::lock_guard<std::mutex> sl (stateLock);

        for (auto& entry : inputs)
            if (entry.second.sourceId == sourceId)
                receivers.push_back (entry.second.onPacket);
    }

    // Each packet reaches the receivers in id order before the next one starts: packets A and B
    // with ports 1 and 2 arrive as A1, A2, B1, B2.
    for (auto& packet : packets)
        for (auto& receiver : receivers)
            receiver (packet.data(), (int) packet.size());
}
} // namespace midi
