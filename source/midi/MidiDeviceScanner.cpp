/*
 * Finds an instrument by sending a device search on each opened output and checking what comes
 * back on the opened inputs. startScan() opens the endpoints, then a one-shot timer starts the
 * thread, whose run() sends the search and sleeps. Answers arrive on the services' reader threads
 * in handleIncomingMidiMessage(), which stores the result under replyLock and wakes run(). The
 * outcome then passes through handleAsyncUpdate(), which notes the endpoint ids, and a second
 * timer pause, after which the ports close and the listeners are told.
 */
#include "midi/MidiDeviceScanner.h"
#include "midi/InstrumentMessages.h"
#include <utility>

namespace midi
{
// One open input with its own parser, so SysEx pieces from different inputs never mix. The port's
// callback holds a raw pointer to this object, which therefore lives behind a unique_ptr and keeps
// its address when moved into the vector.
struct MidiDeviceScanner::OpenedInput : private MidiByteParser::Sink
{
    OpenedInput (MidiDeviceScanner& s, int index, juce::String id) : scanner (s), deviceIndex (index), endpointId (std::move (id)) {}

    // Only completed SysEx messages matter to the search, so short messages and partial SysEx
    // bytes are dropped.
    void shortMessage (const uint8_t*, uint32_t) override {}
    void sysExBytes (uint32_t, const uint8_t*) override {}

    void sysExCompleted (uint32_t, const uint8_t*, const uint8_t* data, uint32_t length) override
    {
        scanner.handleIncomingMidiMessage (deviceIndex, data, length);
    }

    MidiDeviceScanner& scanner;
    int deviceIndex;
    juce::String endpointId;
    MidiByteParser parser { *this };
    // Declared after the parser so that it is destroyed first: the callback is gone before the
    // parser it feeds.
    std::unique_ptr<MidiServiceInputPort> port;
};

namespace
{
/** What tells one device from another: its name, or the endpoint's own when it has none. */
juce::String deviceOf (const MidiEndpoint& endpoint)
{
    return endpoint.deviceName.isNotEmpty() ? endpoint.deviceName : endpoint.id;
}
} // namespace

MidiDeviceScanner::MidiDeviceScanner (CTRVMidi& layer) : juce::Thread ("MidiDeviceScannerThread"), portLayer (layer) {}

MidiDeviceScanner::~MidiDeviceScanner()
{
    // The thread and the ports refer back to this object, so both must end before its members go.
    cancelScan();
}

void MidiDeviceScanner::cancelScan()
{
    stopTimer();
    pause = Pause::none;
    // The exit flag is set before the wake-up, so that run() sees it as soon as its wait returns.
    signalThreadShouldExit();
    notify();
    stopThread (replyTimeout + 1000);
    // Comes after the thread has stopped, because the last thing run() does is trigger this
    // update; cancelled earlier, it could still be posted. The devices close last, since
    // sendSearch() walks the outputs on that thread.
    cancelPendingUpdate();
    closeDevices();
}

void MidiDeviceScanner::startScan (int familyCode, int memberCode)
{
    replyTimeout = 1500;
    expectedFamily = familyCode;
    expectedMember = memberCode;

    // A scan that was only closing its devices gives way to this one, which opens the
    // endpoints there are now; its listeners hear once, at this scan's end.
    if (pause == Pause::beforeClosing)
    {
        stopTimer();
        pause = Pause::none;
        closeDevices();
    }

    // With devices still open, a repeated request keeps them and only restarts the settling pause.
    if (! devicesOpen())
    {
        auto* client = portLayer.getClient();
        inputNames.clear();
        outputNames.clear();

        for (int i = 0; i < portLayer.getNumSources(); ++i)
            inputNames.add (portLayer.getSourceName (i));

        for (int i = 0; i < portLayer.getNumDestinations(); ++i)
            outputNames.add (portLayer.getDestinationName (i));

        if (client == nullptr || inputNames.isEmpty() || outputNames.isEmpty())
        {
            // Ends with nothing found, whatever an earlier search found.
            found = false;
            foundInputIndex = -1;
            foundOutputIndex = -1;
            // The result goes through the async update here too, so listeners are not called from
            // inside startScan().
            triggerAsyncUpdate();
            return;
        }

        // Set before the ports open and cleared after they are gone; the reader threads read them.
        {
            const juce::ScopedLock sl (replyLock);
            // Sized by the listed names and blank at first. An output that has vanished by the
            // time it is queried keeps its blank entry, which outputNamedBy() skips.
            inputDevices.assign ((size_t) inputNames.size(), {});
            outputDevices.assign ((size_t) outputNames.size(), {});
            inputPreferred.assign ((size_t) inputNames.size(), false);
            outputPreferred.assign ((size_t) outputNames.size(), false);
        }

        for (int i = 0; i < inputNames.size(); ++i)
        {
            const auto source = client->getSource (i);

            if (! source.has_value())
                continue;

            {
                const juce::ScopedLock sl (replyLock);
                // Stored before the port connects, because a message may arrive as soon as it
                // does. The lock covers only this step: creating a port may take the service's own
                // lock, which a reader thread can hold while it waits for replyLock.
                inputDevices[(size_t) i] = deviceOf (*source);
                inputPreferred[(size_t) i] = source->preferred;
            }

            auto input = std::make_unique<OpenedInput> (*this, i, source->id);
            auto* raw = input.get();
            input->port = client->createInputPort ("ScanIn" + juce::String (i),
                                                   [raw] (const uint8_t* data, int size) {
                                                       // Lost input comes with no data. The reset drops a
                                                       // half-received SysEx, so that later bytes are not
                                                       // joined to it.
                                                       if (size == inputLost)
                                                           raw->parser.reset();
                                                       else
                                                           raw->parser.parse (data, size);
                                                   });

            // An input that cannot connect is destroyed here. Positions in the vector can thus
            // differ from device indexes, which is why each entry carries its own.
            if (input->port != nullptr && input->port->connectSource (*source))
                inputs.push_back (std::move (input));
        }

        for (int i = 0; i < outputNames.size(); ++i)
        {
            const auto destination = client->getDestination (i);

            if (! destination.has_value())
                continue;

            {
                const juce::ScopedLock sl (replyLock);
                outputDevices[(size_t) i] = deviceOf (*destination);
                outputPreferred[(size_t) i] = destination->preferred;
            }

            auto port = client->createOutputPort ("ScanOut" + juce::String (i));

            if (port != nullptr && port->connectDestination (*destination))
                outputs.push_back ({ std::move (port), i, destination->id });
        }
    }

    pause = Pause::beforeSearch;
    startTimer (100);
}

void MidiDeviceScanner::timerCallback()
{
    stopTimer();
    // The pause is cleared before anything else happens, so a listener that starts a new scan from
    // scannerFinished() can set its own without it being overwritten.
    const auto ended = std::exchange (pause, Pause::none);

    if (ended == Pause::beforeSearch)
    {
        // Does nothing when the thread is already running, which is how a second request joins the
        // current scan.
        startThread();
    }
    else if (ended == Pause::beforeClosing)
    {
        // The ports close before the listeners hear, so the scanner no longer holds the endpoints
        // when they react.
        closeDevices();
        callListeners ([] (MidiDeviceScannerListener& l) { l.scannerFinished(); });
    }
}

void MidiDeviceScanner::sendSearch()
{
    for (auto& output : outputs)
    {
        // A MIDI data byte carries seven bits, so output 130 goes out as 2, the same as output 2.
        const auto request = x47263_midi::makeDeviceSearchRequest (output.deviceIndex & 0x7F);
        output.port->sendSysEx (juce::MemoryBlock (request.data(), request.size()), [] {});
    }
}

void MidiDeviceScanner::run()
{
    {
        const juce::ScopedLock sl (replyLock);
        found = false;
        foundPreferred = false;
        foundInputIndex = -1;
        foundOutputIndex = -1;
        echoingDevices.clear();
    }

    // The whole search still ends after the reply time-out; a reply wakes it early.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) replyTimeout;

    for (int round = 0; round < searchesPerScan && ! found && ! threadShouldExit(); ++round)
    {
        sendSearch();
        // With 1500 ms and three searches, the rounds end at about 500 and 1000 ms, and the last
        // one at the common end.
        const auto roundEnd = round + 1 < searchesPerScan ? juce::Time::getMillisecondCounter() + (juce::uint32) (replyTimeout / searchesPerScan) : end;
        const auto left = (int) (juce::jmin (roundEnd, end) - juce::Time::getMillisecondCounter());

        // A negative time-out would make wait() sleep without limit, so a round that is already
        // over skips it.
        if (left > 0)
            wait (left);
    }

    // An answer through a bridge (JACK while the sequencer is there) or through a thru port
    // gives the instrument a moment to answer directly as well.
    if (found && ! foundPreferred && ! threadShouldExit())
        wait (bridgedAnswerGraceMilliseconds);

    triggerAsyncUpdate();
}

// Must run while the ports are still open, since the ids are read from the opened entries.
void MidiDeviceScanner::noteFoundEndpoints()
{
    foundInputId.clear();
    foundOutputId.clear();

    if (! found)
        return;

    for (const auto& input : inputs)
        if (input->deviceIndex == foundInputIndex)
            foundInputId = input->endpointId;

    for (const auto& output : outputs)
        if ((output.deviceIndex & 0x7F) == foundOutputIndex)
        {
            foundOutputId = output.endpointId;
            break;
        }
}

// Reads the device table without locking; the caller must hold replyLock.
int MidiDeviceScanner::outputNamedBy (int echoIndex) const
{
    // The echo byte keeps seven bits of the output's index: the first output it names.
    for (size_t i = 0; i < outputDevices.size(); ++i)
        if (((int) i & 0x7F) == echoIndex && outputDevices[i].isNotEmpty())
            return (int) i;

    return -1;
}

bool MidiDeviceScanner::isPreferredPair (int inputIndex, int outputIndex) const
{
    // The cast turns a negative index into a huge one, so this single test covers both ends of the
    // range.
    if ((size_t) inputIndex >= inputPreferred.size() || ! inputPreferred[(size_t) inputIndex])
        return false;

    const auto output = outputNamedBy (outputIndex);
    return output >= 0 && outputPreferred[(size_t) output];
}

// An echo heard on an input marks the whole device, so an answer is also distrusted when its
// output belongs to that device.
bool MidiDeviceScanner::passesOnWhatItIsSent (int inputIndex, int outputIndex) const
{
    if ((size_t) inputIndex < inputDevices.size() && echoingDevices.contains (inputDevices[(size_t) inputIndex]))
        return true;

    const auto output = outputNamedBy (outputIndex);
    return output >= 0 && echoingDevices.contains (outputDevices[(size_t) output]);
}

void MidiDeviceScanner::handleIncomingMidiMessage (int deviceIndex, const uint8_t* m, size_t length)
{
    // Our own search came back: whatever sent it passes on what it is sent (a MIDI thru port,
    // a loop), and an answer through it is not the instrument's own.
    if (length == 6 && m[0] == 0xF0 && m[1] == x47263_midi::manufacturerId && m[2] == 0x50 && m[3] == 0x00)
    {
        const juce::ScopedLock sl (replyLock);

        if ((size_t) deviceIndex < inputDevices.size())
            echoingDevices.addIfNotAlreadyThere (inputDevices[(size_t) deviceIndex]);

        return;
    }

    if (length != 15)
        return;

    if (m[0] != 0xF0 || m[1] != x47263_midi::manufacturerId || m[2] != 0x50 || m[3] != 0x01)
        return;

    // The low byte comes first and the high one is shifted by eight, not seven: 0x0E then 0x01
    // gives 0x010E, or 270. The expected codes must be in the same form.
    const auto family = ((m[7] & 0x7F) << 8) | (m[6] & 0x7F);
    const auto member = ((m[9] & 0x7F) << 8) | (m[8] & 0x7F);

    // An expected member of -1 accepts any member of the family.
    if (family != expectedFamily || (expectedMember != -1 && member != expectedMember))
        return;

    // Inputs of two services deliver on two threads.
    const juce::ScopedLock sl (replyLock);
    const auto outputIndex = m[5] & 0x7F;
    const auto preferred = isPreferredPair (deviceIndex, outputIndex) && ! passesOnWhatItIsSent (deviceIndex, outputIndex);

    // The first answer stays unless a preferred one follows an answer that was not preferred;
    // after that nothing replaces it.
    if (found && (foundPreferred || ! preferred))
        return;

    foundInputIndex = deviceIndex;
    foundOutputIndex = outputIndex;
    foundPreferred = preferred;
    // Set after the indexes, because run() checks it without taking the lock.
    found = true;
    notify();
}

void MidiDeviceScanner::closeDevices()
{
    // Done without replyLock: destroying a port may wait for a delivery in progress, and that
    // delivery may itself be waiting for replyLock.
    while (! inputs.empty())
        inputs.pop_back();

    while (! outputs.empty())
        outputs.pop_back();

    {
        const juce::ScopedLock sl (replyLock);
        inputDevices.clear();
        outputDevices.clear();
        inputPreferred.clear();
        outputPreferred.clear();
    }

    inputNames.clear();
    outputNames.clear();
}

void MidiDeviceScanner::handleAsyncUpdate()
{
    noteFoundEndpoints();

    // With nothing open there are no late replies to wait for, so the listeners are told at once.
    if (! inputs.empty() || ! outputs.empty())
    {
        pause = Pause::beforeClosing;
        startTimer (300);
        return;
    }

    callListeners ([] (MidiDeviceScannerListener& l) { l.scannerFinished(); });
}
} // namespace midi
