/*
 * Opens and closes the ports of one MIDI client, sends messages out and passes incoming packets
 * through the byte parser to the listeners. A client has to be created before a port can be
 * opened, and ports are closed before the client goes. Incoming data runs from packetReceived into
 * the parser, which calls back with short messages, SysEx progress and completed SysEx messages.
 * Two locks divide the shared state: portLock covers opening, closing and using the ports,
 * listenersLock covers the listener list and the setup change handler.
 */
#include "midi/CTRVMidi.h"
#include <cstring>

namespace
{
constexpr int sysExSendWaitMilliseconds = 500;
}

CTRVMidi::CTRVMidi (std::unique_ptr<midi::MidiService> serviceToUse) : service (std::move (serviceToUse)) {}

CTRVMidi::~CTRVMidi()
{
    // Closing a port that is not open does nothing, so the second round of closing inside
    // disposeClient is harmless.
    closeOutput();
    closeInput();
    disposeClient();
}

// Always returns false, so a caller can record the reason and leave in one statement.
bool CTRVMidi::fail (const char* reason)
{
    lastError = reason;
    DBG ("CTRVMidi: " << reason);
    return false;
}

bool CTRVMidi::createClient (const juce::String& clientName)
{
    if (client != nullptr)
        return fail ("Client is already created.");

    if (service == nullptr)
        return fail ("No MIDI service is available.");

    // The callback holds this object, so the client must not outlive it; the destructor disposes
    // of the client first.
    auto created = service->createClient (clientName, [this] { setupChanged(); });

    if (created == nullptr)
        return fail ("Failed to create the MIDI client.");

    client = std::move (created);
    return true;
}

// Succeeds even when there is no client, so it can be called repeatedly.
bool CTRVMidi::disposeClient()
{
    // Ports belong to the client, so they go first.
    closeOutput();
    closeInput();
    client.reset();
    return true;
}

bool CTRVMidi::openInput (int sourceIndex)
{
    const juce::ScopedLock sl (portLock);

    if (inputPort != nullptr)
        return fail ("MIDI IN already opened.");

    if (client == nullptr || sourceIndex < 0 || sourceIndex >= client->getNumSources())
        return fail ("Not found MIDI IN device.");

    const auto source = client->getSource (sourceIndex);

    if (! source.has_value())
        return fail ("Not found MIDI IN device.");

    // Bytes left from a message cut off on the previous input must not be joined to the first
    // bytes of the new one.
    parser.reset();

    auto port = client->createInputPort ("MIDI In", [this] (const uint8_t* data, int size) { packetReceived (data, size); });

    if (port == nullptr)
        return fail ("Failed to create the input port.");

    // The new port is still a local here, so a failure destroys it and leaves the input closed,
    // with its index at -1.
    if (! port->connectSource (*source))
        return fail ("Failed to connect the input port to its source.");

    inputPort = std::move (port);
    inputEndpointId = source->id;
    // The index is set last, because isConnected reads it without the lock and should not report
    // an input whose port is not yet in place.
    inputIndex = sourceIndex;
    return true;
}

void CTRVMidi::closeInput()
{
    const juce::ScopedLock sl (portLock);

    if (inputPort == nullptr)
        return;

    // The index goes to -1 before the port is torn down, so a thread polling isConnected without
    // the lock sees the closing at once.
    inputIndex = -1;
    inputEndpointId.clear();
    inputPort->disconnectSource();
    inputPort.reset();
}

bool CTRVMidi::openOutput (int destinationIndex)
{
    const juce::ScopedLock sl (portLock);

    if (outputPort != nullptr)
        return fail ("MIDI OUT already opened.");

    if (client == nullptr || destinationIndex < 0 || destinationIndex >= client->getNumDestinations())
        return fail ("Not found MIDI Out device.");

    const auto destination = client->getDestination (destinationIndex);

    if (! destination.has_value())
        return fail ("Not found MIDI Out device.");

    // Input and output follow the same pattern: members change only after the port exists and is
    // connected, so a failed call leaves the output closed.
    auto port = client->createOutputPort ("MIDI Out");

    if (port == nullptr || ! port->connectDestination (*destination))
        return fail ("Failed to create the output port.");

    outputPort = std::move (port);
    outputEndpointId = destination->id;
    outputIndex = destinationIndex;
    return true;
}

void CTRVMidi::closeOutput()
{
    const juce::ScopedLock sl (portLock);

    if (outputPort == nullptr)
        return;

    outputIndex = -1;
    outputEndpointId.clear();
    outputPort.reset();
}

bool CTRVMidi::send (const uint8_t* data, int32_t length)
{
    if (data == nullptr || length <= 0)
        return false;

    if (data[0] == 0xF0)
    {
        {
            // The lock covers only the hand-over to the port. It is released before the wait, so
            // other threads can use or close the ports while the message goes out.
            const juce::ScopedLock sl (portLock);

            if (outputPort == nullptr)
                return false;

            const auto size = (uint32_t) length;
            // The bytes are copied into a block of their own, so the caller's buffer need not last
            // until the service has finished.
            outputPort->sendSysEx (juce::MemoryBlock (data, (size_t) length), [this, size] { sysExSendFinished (size); });
        }

        sendComplete.wait (sysExSendWaitMilliseconds);
        return true;
    }

    // Missing data bytes are filled with 0 instead of being read past the caller's length: 0x90
    // 0x3C with length 2 becomes 0x90 0x3C 0x00.
    uint8_t bytes[3] = { data[0], length > 1 ? data[1] : (uint8_t) 0, length > 2 ? data[2] : (uint8_t) 0 };

    const juce::ScopedLock sl (portLock);

    if (outputPort == nullptr)
        return false;

    // The status byte decides how many bytes go out, not the length passed in.
    outputPort->sendNow (bytes, midi::standardMessageLength (bytes[0]));
    return true;
}

void CTRVMidi::sysExSendFinished (uint32_t length)
{
    // Listeners hear of the sent message before the waiting send is woken, so their sysExSent
    // handlers have run by the time it carries on.
    callListeners ([this, length] (CTRVMidiListener& l) { l.sysExSent (this, length); });
    sendComplete.signal();
}

void CTRVMidi::setupChanged()
{
    callListeners ([this] (CTRVMidiListener& l) { l.midiSetupChanged (this); });

    const juce::ScopedLock sl (listenersLock);

    // The handler runs under listenersLock, so it cannot be replaced in mid-call; it must not wait
    // for another thread that needs that lock.
    if (setupChangeHandler != nullptr)
        setupChangeHandler();
}

void CTRVMidi::setSetupChangeHandler (std::function<void()> handler)
{
    const juce::ScopedLock sl (listenersLock);
    setupChangeHandler = std::move (handler);
}

bool CTRVMidi::arePortConnectionsIntact() const
{
    const juce::ScopedLock sl (portLock);
    // Both ports must exist before either is asked, so one closed port is enough for false.
    return inputPort != nullptr && outputPort != nullptr && inputPort->isConnected() && outputPort->isConnected();
}

juce::String CTRVMidi::getInputEndpointId() const
{
    const juce::ScopedLock sl (portLock);
    return inputEndpointId;
}

juce::String CTRVMidi::getOutputEndpointId() const
{
    const juce::ScopedLock sl (portLock);
    return outputEndpointId;
}

void CTRVMidi::sysExDropped (const uint8_t*, uint32_t length)
{
    // Only the length is logged; listeners get no call for the dropped message itself.
    juce::Logger::writeToLog ("MIDI: an unfinished SysEx message of " + juce::String (length) + " bytes was dropped.");
}

void CTRVMidi::packetReceived (const uint8_t* data, int size)
{
    // The size can be a marker for lost input instead of a byte count, so it is tested before the
    // data is parsed.
    if (size == midi::inputLost)
        parser.finish();
    else
        parser.parse (data, size);
}

void CTRVMidi::shortMessage (const uint8_t* data, uint32_t length)
{
    // callListeners takes this lock again, which works because a juce::CriticalSection can be
    // re-entered by the thread that holds it.
    const juce::ScopedLock sl (listenersLock);
    const CTRVMidiMessage message (data, length);
    callListeners ([this, &message] (CTRVMidiListener& l) { l.shortMessageReceived (this, message); });
}

void CTRVMidi::sysExBytes (uint32_t count, const uint8_t* run)
{
    callListeners ([this, count, run] (CTRVMidiListener& l) { l.sysExBytesReceived (this, count, run); });
}

void CTRVMidi::sysExCompleted (uint32_t runCount, const uint8_t* run, const uint8_t* data, uint32_t length)
{
    const juce::ScopedLock sl (listenersLock);
    const CTRVMidiMessage message (data, length);

    // Each listener gets the last progress run before the complete message, so its byte count is
    // up to date when sysExReceived comes. The first listener receives both calls before the
    // second receives either.
    callListeners ([&] (CTRVMidiListener& l) {
        l.sysExBytesReceived (this, runCount, run);
        l.sysExReceived (this, message);
    });
}

void CTRVMidi::addListener (CTRVMidiListener* listener)
{
    // The list keeps plain pointers and does not check for duplicates: a listener added twice is
    // called twice and must be removed twice.
    const juce::ScopedLock sl (listenersLock);
    listeners.push_back (listener);
}

void CTRVMidi::removeListener (CTRVMidiListener* listener)
{
    // Callbacks run under the same lock, so once this returns no other thread is still inside a
    // call to a listener that was added once.
    const juce::ScopedLock sl (listenersLock);
    const auto it = std::find (listeners.begin(), listeners.end(), listener);

    if (it != listeners.end())
        listeners.erase (it);
}

void CTRVMidi::removeAllListeners()
{
    const juce::ScopedLock sl (listenersLock);
    listeners.clear();
}

// Without a client the count is 0, so a loop over the endpoints simply does not run.
int CTRVMidi::getNumSources() const { return client != nullptr ? client->getNumSources() : 0; }
int CTRVMidi::getNumDestinations() const { return client != nullptr ? client->getNumDestinations() : 0; }

juce::String CTRVMidi::makeDisplayName (const midi::MidiEndpoint& endpoint)
{
    const auto name = endpoint.deviceName + " - " + endpoint.endpointName;
    return endpoint.service.isEmpty() ? name : name + " (" + endpoint.service + ")";
}

juce::String CTRVMidi::withoutServiceMark (const juce::String& displayName)
{
    // At most one mark is removed, and only at the very end: "Synth - Port 1 (ALSA)" loses its
    // last 7 characters.
    for (auto* mark : { " (ALSA)", " (JACK)" })
        if (displayName.endsWith (mark))
            return displayName.dropLastCharacters ((int) std::strlen (mark));

    return displayName;
}

int CTRVMidi::findEndpointByName (int count, const std::function<juce::String (int)>& nameAt, const juce::String& wanted)
{
    if (wanted.isEmpty())
        return -1;

    // Exact names are tried over the whole list first. With "X (ALSA)" and "X (JACK)" listed,
    // wanting "X (JACK)" gives 1, whereas the looser comparison below would stop at 0.
    for (int i = 0; i < count; ++i)
        if (nameAt (i) == wanted)
            return i;

    // A name chosen before endpoints carried their service, or in another service: the
    // same port under the other mark, the ALSA one first as they are listed.
    const auto plain = withoutServiceMark (wanted);

    for (int i = 0; i < count; ++i)
        if (withoutServiceMark (nameAt (i)) == plain)
            return i;

    return -1;
}

juce::String CTRVMidi::getSourceName (int index) const
{
    if (client == nullptr)
        return {};

    // The endpoint may have gone since the caller counted, so a missing one gives an empty name.
    const auto endpoint = client->getSource (index);
    return endpoint.has_value() ? makeDisplayName (*endpoint) : juce::String();
}

juce::String CTRVMidi::getDestinationName (int index) const
{
    if (client == nullptr)
        return {};

    const auto endpoint = client->getDestination (index);
    return endpoint.has_value() ? makeDisplayName (*endpoint) : juce::String();
}
