#pragma once

#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"

namespace midi
{
/** What a user sends us when the instrument is not found or slow: the MIDI services there
    are, every endpoint, where the instrument answered, and how long one identity exchange
    and one program dump take. The window and `zdrtool doctor` show the same report. */
class ConnectionCheck
{
public:
    struct Exchange
    {
        bool ran = false;
        x47263_midi::MidiCommunicationError result = x47263_midi::MidiCommunicationNoError;
        double milliseconds = 0.0;
    };

    struct Findings
    {
        juce::String system;                // automatic, alsa or jack
        juce::StringArray services;         // one line each
        juce::StringArray sources, destinations;
        bool searched = false, found = false;
        juce::String input, output;         // where the instrument answered
        int channel = -1;
        Exchange identity, programDump;
    };

    /** Message thread: the services, the endpoints and what the last search found. */
    static Findings describeSetup (MidiDeviceManager& manager);

    /** Times one identity exchange and one program dump (slot A1) over the open ports.
        Blocks for up to a few seconds: not on the message thread. */
    static void measure (MidiDeviceManager& manager, Findings& findings, const std::atomic<bool>* abort = nullptr);

    /** The report as plain text in the interface's language. */
    static juce::String format (const Findings& findings);
};
} // namespace midi
