#pragma once

#include "midi/platform/MidiService.h"

namespace midi
{
/** The ALSA sequencer: the standard on Linux desktops, which sees USB instruments
    directly. Device name = sequencer client name, endpoint name = port name. */
class AlsaMidiService : public MidiService
{
public:
    juce::String getName() const override { return "ALSA"; }
    std::unique_ptr<MidiServiceClient> createClient (const juce::String& name, std::function<void()> onSetupChanged) override;

    /** True when a sequencer can be opened. */
    static bool isAvailable();
};
} // namespace midi
