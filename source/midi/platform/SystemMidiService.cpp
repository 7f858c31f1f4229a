#include "midi/platform/SystemMidiService.h"
#include "midi/platform/AlsaMidiService.h"
#include "midi/platform/JackMidiService.h"
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace midi
{
namespace
{
constexpr const char* alsaPrefix = "alsa/";
constexpr const char* jackPrefix = "jack/";

bool includesAlsa (MidiSystem system) { return system != MidiSystem::jack; }
bool includesJack (MidiSystem system) { return system != MidiSystem::alsa; }

class SystemClient;

/** A port opened in whichever service its endpoint belongs to; it keeps that service's
    client alive for as long as it exists, even after the combined client dropped it. */
template <typename Port>
struct RoutedPort
{
    void reset()
    {
        port.reset();
        owner.reset();
    }

    std::shared_ptr<MidiServiceClient> owner;
    std::unique_ptr<Port> port; // declared after owner: goes first
};

class SystemInputPort : public MidiServiceInputPort
{
public:
    SystemInputPort (SystemClient& c, juce::String n, PacketCallback callback) : client (c), name (std::move (n)), onPacket (std::move (callback)) {}
    bool connectSource (const MidiEndpoint& source) override;
    void disconnectSource() override;
    bool isConnected() const override { return routed.port != nullptr && routed.port->isConnected(); }

private:
    SystemClient& client;
    juce::String name;
    PacketCallback onPacket;
    RoutedPort<MidiServiceInputPort> routed;
};

class SystemOutputPort : public MidiServiceOutputPort
{
public:
    SystemOutputPort (SystemClient& c, juce::String n) : client (c), name (std::move (n)) {}
    bool connectDestination (const MidiEndpoint& destination) override;
    bool isConnected() const override { return routed.port != nullptr && routed.port->isConnected(); }
    bool sendNow (const uint8_t* data, int size) override { return routed.port != nullptr && routed.port->sendNow (data, size); }

    bool sendSysEx (juce::MemoryBlock message, std::function<void()> onSent) override
    {
        return routed.port != nullptr && routed.port->sendSysEx (std::move (message), std::move (onSent));
    }

private:
    SystemClient& client;
    juce::String name;
    RoutedPort<MidiServiceOutputPort> routed;
};

/** The retry thread, a std::thread of this layer like the bindings' own: owned by the client
    and started with it. It opens the services in the background when asked to, then sleeps on
    the condition variable, waking for a change of system, a JACK server that stopped (its
    client is closed here, never on JACK's thread) or, while no server answers, every few
    seconds to try again. The destructor wakes it and joins it. */
class SystemClient : public MidiServiceClient
{
public:
    SystemClient (juce::String n, std::function<void()> onSetup, MidiSystem initial, MidiOpening opening)
        : name (std::move (n)), onSetupChanged (std::move (onSetup)), system (initial), ready (opening == MidiOpening::now)
    {
        if (ready)
            openMissing();

        retrier = std::thread ([this] {
            if (! ready && waitForOpeningRequest())
            {
                openMissing();
                ready = true;
                setupChanged();
            }

            retryJack();
        });
    }

    ~SystemClient() override
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            stopping = true;
        }

        wake.notify_all();
        retrier.join();

        // Their binding threads call back into this object: they end before it does.
        alsa.reset();
        jack.reset();
    }

    int getNumSources() override { return (int) list (true).size(); }
    int getNumDestinations() override { return (int) list (false).size(); }
    std::optional<MidiEndpoint> getSource (int index) override { return pick (list (true), index); }
    std::optional<MidiEndpoint> getDestination (int index) override { return pick (list (false), index); }

    std::unique_ptr<MidiServiceInputPort> createInputPort (const juce::String& portName, PacketCallback onPacket) override
    {
        return std::make_unique<SystemInputPort> (*this, portName, std::move (onPacket));
    }

    std::unique_ptr<MidiServiceOutputPort> createOutputPort (const juce::String& portName) override
    {
        return std::make_unique<SystemOutputPort> (*this, portName);
    }

    bool isReady() const override { return ready; }

    void startOpening() override
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            openingRequested = true;
        }

        wake.notify_all();
    }

    juce::String describe() const override
    {
        const auto [a, j] = clients();
        juce::StringArray parts;

        if (a != nullptr)
            parts.add (a->describe());

        if (j != nullptr && j->isAlive())
            parts.add (j->describe());

        return parts.joinIntoString ("; ");
    }

    /** The client of the endpoint's service and the endpoint as that service knows it. */
    std::pair<std::shared_ptr<MidiServiceClient>, MidiEndpoint> route (const MidiEndpoint& endpoint) const
    {
        auto inner = endpoint;
        const auto [a, j] = clients();

        if (endpoint.id.startsWith (alsaPrefix))
        {
            inner.id = endpoint.id.substring ((int) std::strlen (alsaPrefix));
            return { a, inner };
        }

        if (endpoint.id.startsWith (jackPrefix))
        {
            inner.id = endpoint.id.substring ((int) std::strlen (jackPrefix));
            return { j != nullptr && j->isAlive() ? j : nullptr, inner };
        }

        return { nullptr, inner };
    }

    void select (MidiSystem newSystem)
    {
        std::shared_ptr<MidiServiceClient> dropped[2];

        {
            const std::lock_guard<std::mutex> sl (lock);

            if (newSystem == system)
                return;

            system = newSystem;

            if (! includesAlsa (system))
                dropped[0] = std::move (alsa);

            if (! includesJack (system))
            {
                dropped[1] = std::move (jack);
                jackStopped = false;
            }
        }

        // Closed outside the lock: their binding threads take it.
        dropped[0].reset();
        dropped[1].reset();
        openMissing();

        wake.notify_all();
        setupChanged();
    }

    SystemMidiService::Status status() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        SystemMidiService::Status result;
        result.system = system;
        result.alsa = alsa != nullptr;
        result.jack = jack != nullptr && jack->isAlive();
        result.jackStopped = jackStopped || (jack != nullptr && ! jack->isAlive());

        if (result.jack)
            result.jackServer = jack->describe();

        return result;
    }

private:
    std::pair<std::shared_ptr<MidiServiceClient>, std::shared_ptr<MidiServiceClient>> clients() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return { alsa, jack };
    }

    /** False when the client closes before anyone asked it to open. */
    bool waitForOpeningRequest()
    {
        std::unique_lock<std::mutex> sl (lock);
        wake.wait (sl, [this] { return openingRequested || stopping; });
        return ! stopping;
    }

    /** Opens each service the system includes that has no client yet. Outside the lock: the
        binding threads take it. Whoever comes second (a change of system during the opening in
        the background) closes its copy. */
    void openMissing()
    {
        bool wantAlsa, wantJack;

        {
            const std::lock_guard<std::mutex> sl (lock);
            wantAlsa = includesAlsa (system) && alsa == nullptr;
            wantJack = includesJack (system) && jack == nullptr;
        }

        auto newAlsa = wantAlsa ? openAlsa() : nullptr;
        auto newJack = wantJack ? openJack() : nullptr;

        {
            const std::lock_guard<std::mutex> sl (lock);

            if (newAlsa != nullptr && includesAlsa (system) && alsa == nullptr)
                alsa = std::move (newAlsa);

            if (newJack != nullptr && includesJack (system) && jack == nullptr)
                jack = std::move (newJack);
        }
    }

    std::shared_ptr<MidiServiceClient> openAlsa()
    {
        return std::shared_ptr<MidiServiceClient> (AlsaMidiService().createClient (name, [this] { setupChanged(); }));
    }

    std::shared_ptr<MidiServiceClient> openJack()
    {
        return std::shared_ptr<MidiServiceClient> (JackMidiService().createClient (name, [this] { jackSetupChanged(); }));
    }

    void setupChanged()
    {
        if (onSetupChanged != nullptr)
            onSetupChanged();
    }

    // On the JACK client's own thread, which must not be the one to close it: the retry
    // thread takes a client whose server stopped and closes it.
    void jackSetupChanged()
    {
        {
            const std::lock_guard<std::mutex> sl (lock);

            if (jack != nullptr && ! jack->isAlive())
                wake.notify_all();
        }

        setupChanged();
    }

    void retryJack()
    {
        std::unique_lock<std::mutex> sl (lock);

        while (! stopping)
        {
            if (jack != nullptr && ! jack->isAlive())
            {
                jackStopped = true;
                auto retired = std::move (jack);
                sl.unlock();
                retired.reset(); // its ports may keep it a little longer
                sl.lock();
                continue;
            }

            if (jack != nullptr || ! includesJack (system))
            {
                wake.wait (sl);
                continue;
            }

            // Nothing else waits on a timer here: this only runs while no server answers.
            if (wake.wait_for (sl, std::chrono::milliseconds (SystemMidiService::jackRetryMilliseconds)) == std::cv_status::no_timeout)
                continue;

            if (stopping || jack != nullptr || ! includesJack (system))
                continue;

            sl.unlock();
            auto opened = openJack();
            sl.lock();

            if (opened == nullptr)
                continue;

            if (stopping || jack != nullptr || ! includesJack (system))
            {
                sl.unlock();
                opened.reset();
                sl.lock();
                continue;
            }

            jack = std::move (opened);
            jackStopped = false;
            sl.unlock();
            setupChanged();
            sl.lock();
        }
    }

    std::vector<MidiEndpoint> list (bool sources) const
    {
        const auto [a, j] = clients();
        std::vector<MidiEndpoint> result;
        const bool alsaThere = a != nullptr;

        const auto add = [&] (MidiServiceClient& client, const char* prefix, const char* service, bool preferred) {
            const auto count = sources ? client.getNumSources() : client.getNumDestinations();

            for (int i = 0; i < count; ++i)
            {
                auto endpoint = sources ? client.getSource (i) : client.getDestination (i);

                if (! endpoint.has_value())
                    continue;

                endpoint->id = prefix + endpoint->id;
                endpoint->service = service;
                endpoint->preferred = preferred;
                result.push_back (std::move (*endpoint));
            }
        };

        if (a != nullptr)
            add (*a, alsaPrefix, "ALSA", true);

        if (j != nullptr && j->isAlive())
            add (*j, jackPrefix, "JACK", ! alsaThere);

        return result;
    }

    static std::optional<MidiEndpoint> pick (const std::vector<MidiEndpoint>& list, int index)
    {
        if (index < 0 || index >= (int) list.size())
            return std::nullopt;

        return list[(size_t) index];
    }

    const juce::String name;
    const std::function<void()> onSetupChanged;
    mutable std::mutex lock;
    std::condition_variable wake;
    MidiSystem system;
    bool stopping = false;
    bool jackStopped = false; // since the last server went, until one answers again
    bool openingRequested = false;
    std::atomic<bool> ready;
    std::shared_ptr<MidiServiceClient> alsa, jack;
    std::thread retrier;
};

bool SystemInputPort::connectSource (const MidiEndpoint& source)
{
    disconnectSource();
    auto [owner, inner] = client.route (source);

    if (owner == nullptr)
        return false;

    // A port from before may belong to a client that is gone: each connection gets its own.
    routed.reset();
    auto port = owner->createInputPort (name, onPacket);

    if (port == nullptr || ! port->connectSource (inner))
        return false;

    routed.owner = std::move (owner);
    routed.port = std::move (port);
    return true;
}

void SystemInputPort::disconnectSource()
{
    if (routed.port != nullptr)
        routed.port->disconnectSource();
}

bool SystemOutputPort::connectDestination (const MidiEndpoint& destination)
{
    auto [owner, inner] = client.route (destination);
    routed.reset();

    if (owner == nullptr)
        return false;

    auto port = owner->createOutputPort (name);

    if (port == nullptr || ! port->connectDestination (inner))
        return false;

    routed.owner = std::move (owner);
    routed.port = std::move (port);
    return true;
}
} // namespace

std::unique_ptr<MidiServiceClient> SystemMidiService::createClient (const juce::String& name, std::function<void()> onSetupChanged)
{
    return std::make_unique<SystemClient> (name, std::move (onSetupChanged), initialSystem, initialOpening);
}

bool SystemMidiService::selectSystem (MidiServiceClient& client, MidiSystem system)
{
    auto* ours = dynamic_cast<SystemClient*> (&client);

    if (ours == nullptr)
        return false;

    ours->select (system);
    return true;
}

std::optional<SystemMidiService::Status> SystemMidiService::getStatus (MidiServiceClient& client)
{
    auto* ours = dynamic_cast<SystemClient*> (&client);
    return ours != nullptr ? std::optional<Status> (ours->status()) : std::nullopt;
}

std::unique_ptr<MidiService> createSystemMidiService (MidiSystem system, MidiOpening opening)
{
    return std::make_unique<SystemMidiService> (system, opening);
}

juce::String toString (MidiSystem system)
{
    switch (system)
    {
        case MidiSystem::alsa: return "alsa";
        case MidiSystem::jack: return "jack";
        case MidiSystem::automatic: break;
    }

    return "auto";
}

MidiSystem midiSystemFromString (const juce::String& text, MidiSystem fallback)
{
    const auto t = text.trim().toLowerCase();

    if (t == "alsa")
        return MidiSystem::alsa;

    if (t == "jack")
        return MidiSystem::jack;

    if (t == "auto" || t == "automatic")
        return MidiSystem::automatic;

    return fallback;
}
} // namespace midi
