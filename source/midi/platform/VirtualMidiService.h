#pragma once

#include "midi/platform/MidiService.h"
#include <atomic>
#include <condition_variable>
#include <map>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace midi
{
/** In-process MIDI endpoints for tests: scripted devices on the other side of the port
    layer. Everything a device hears or says is delivered on the world's own thread, in
    order, as a real service would from its thread.

    That thread stands in for a binding's, so it is a std::thread as theirs are: owned by the
    world and started with it, it sleeps until work is posted and ends when the world goes. */
class VirtualMidiWorld : public std::enable_shared_from_this<VirtualMidiWorld>
{
public:
    /** A device with one source (what it says) and one destination (what it hears). */
    class Device
    {
    public:
        /** Called on the world's thread with each message the program sent to the device. */
        std::function<void (Device&, const std::vector<uint8_t>&)> onReceive;

        /** Says something: each inner vector arrives as one packet, in order. */
        void emit (std::vector<std::vector<uint8_t>> packets);
        void emit (const std::vector<uint8_t>& message) { emit (std::vector<std::vector<uint8_t>> { message }); }

        MidiEndpoint source, destination;

    private:
        friend class VirtualMidiWorld;
        std::weak_ptr<VirtualMidiWorld> world;
    };

    VirtualMidiWorld();
    ~VirtualMidiWorld();

    static std::shared_ptr<VirtualMidiWorld> create() { return std::make_shared<VirtualMidiWorld>(); }

    /** Adds a device with the given names (an empty endpoint name means no such endpoint). */
    std::shared_ptr<Device> addDevice (const juce::String& deviceName, const juce::String& sourceName, const juce::String& destinationName);
    void removeDevice (const std::shared_ptr<Device>& device);

    std::unique_ptr<MidiService> createService();

    /** Waits until everything queued so far (and anything it queued in turn) is delivered. */
    void flush();

    /** How long a SysEx message takes to go out before its completion is reported. */
    std::atomic<int> sysExSendDelayMilliseconds { 0 };

    // Used by the service's clients and ports.
    struct InputConnection
    {
        juce::String sourceId;
        PacketCallback onPacket;
    };

    void post (std::function<void()> work);
    std::vector<MidiEndpoint> listSources();
    std::vector<MidiEndpoint> listDestinations();
    int addInput (InputConnection connection);
    void removeInput (int id);
    void deliverToDevice (const juce::String& destinationId, std::vector<uint8_t> bytes);
    void deliverFromDevice (const juce::String& sourceId, const std::vector<std::vector<uint8_t>>& packets);
    int addSetupObserver (std::function<void()> observer);
    void removeSetupObserver (int id);

    /** Held while work runs on the world's thread; ports take it to go away safely. */
    std::recursive_mutex deliveryLock;

private:
    void run();
    void notifySetupChanged();

    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<std::function<void()>> queue;
    bool busy = false;
    bool stopping = false;

    std::mutex stateLock;
    std::vector<std::shared_ptr<Device>> devices;
    std::map<int, InputConnection> inputs;
    std::map<int, std::function<void()>> setupObservers;
    int nextId = 1;
    int nextEndpoint = 1;

    std::thread thread;
};
} // namespace midi
