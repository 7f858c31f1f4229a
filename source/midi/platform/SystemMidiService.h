#pragma once

#include "midi/platform/MidiService.h"

namespace midi
{
/** The ALSA sequencer and JACK as one service. Its client lists the endpoints of each
    service that is there, the sequencer's first, each id prefixed with its service; a port
    is opened in the service of the endpoint it connects to. A JACK server that stops takes
    its endpoints with it; while none runs, the client tries again every few seconds and
    reports a setup change when one answers. */
class SystemMidiService : public MidiService
{
public:
    explicit SystemMidiService (MidiSystem system = MidiSystem::automatic, MidiOpening opening = MidiOpening::now)
        : initialSystem (system), initialOpening (opening)
    {
    }

    juce::String getName() const override { return "System"; }
    std::unique_ptr<MidiServiceClient> createClient (const juce::String& name, std::function<void()> onSetupChanged) override;

    /** What a client of this service has: which services, and for JACK the server's
        description. Empty strings where a service is missing. */
    struct Status
    {
        MidiSystem system = MidiSystem::automatic;
        bool alsa = false;
        bool jack = false;
        juce::String jackServer; // "name (version), N frames at R Hz"
        bool jackStopped = false; // a server was there and stopped; none answers since
    };

    /** Switches a client of this service to another system at once: endpoints of a service
        left out go (the owner sees them go through its setup-change handler). False for a
        client of another service. */
    static bool selectSystem (MidiServiceClient& client, MidiSystem system);
    static std::optional<Status> getStatus (MidiServiceClient& client);

    /** How long a client waits between attempts to reach a JACK server that is not there. */
    static constexpr int jackRetryMilliseconds = 3000;

private:
    MidiSystem initialSystem;
    MidiOpening initialOpening;
};

juce::String toString (MidiSystem system);
MidiSystem midiSystemFromString (const juce::String& text, MidiSystem fallback = MidiSystem::automatic);
} // namespace midi
