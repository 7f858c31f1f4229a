#pragma once

#include <alsa/asoundlib.h>
#include <cstdint>
#include <vector>

namespace midi
{
/** Bytes of sequencer events, one event at a time. SysEx events give their chunk as it
    is; other events are decoded without running status. */
class AlsaEventDecoder
{
public:
    AlsaEventDecoder();
    ~AlsaEventDecoder();

    /** The event's MIDI bytes; empty for events that carry none (announcements and the like). */
    std::vector<uint8_t> decode (const snd_seq_event_t& event);

private:
    snd_midi_event_t* parser = nullptr;
};

/** Sequencer events for one message. SysEx messages are cut into chunks; each chunk's
    event points into the given bytes, which must outlive the events. */
class AlsaEventEncoder
{
public:
    static constexpr size_t sysExChunkSize = 256;

    AlsaEventEncoder();
    ~AlsaEventEncoder();

    std::vector<snd_seq_event_t> encode (const uint8_t* data, size_t size);

private:
    snd_midi_event_t* parser = nullptr;
};
} // namespace midi
