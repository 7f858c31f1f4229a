#pragma once

#include "midi/platform/MidiService.h"

namespace midi
{
/** JACK MIDI, for JACK and PipeWire users. Device name = client name, endpoint name =
    the port's short name. Never starts a server. */
class JackMidiService : public MidiService
{
public:
    juce::String getName() const override { return "JACK"; }
    /** nullptr when no JACK server (the one JACK_DEFAULT_SERVER names, or the default) answers. */
    std::unique_ptr<MidiServiceClient> createClient (const juce::String& name, std::function<void()> onSetupChanged) override;
};
} // namespace midi
