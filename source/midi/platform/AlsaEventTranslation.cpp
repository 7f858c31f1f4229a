/*
 * Converts between ALSA sequencer events and raw MIDI bytes, using the library's parser for
 * everything but SysEx, which is copied or cut up directly.
 */
#include "midi/platform/AlsaEventTranslation.h"

namespace midi
{
AlsaEventDecoder::AlsaEventDecoder()
{
    snd_midi_event_new (16, &parser);
    snd_midi_event_no_status (parser, 1);
}

AlsaEventDecoder::~AlsaEventDecoder()
{
    snd_midi_event_free (parser);
}

std::vector<uint8_t> AlsaEventDecoder::decode (const snd_seq_event_t& event)
{
    if (event.type == SND_SEQ_EVENT_SYSEX)
    {
        const auto* bytes = static_cast<const uint8_t*> (event.data.ext.ptr);
        // Copied, so the result does not depend on the event's external data staying in place.
        return { bytes, bytes + event.data.ext.len };
    }

    unsigned char buffer[16];
    snd_midi_event_reset_decode (parser);
    const auto count = snd_midi_event_decode (parser, buffer, sizeof (buffer), &event);

    // A negative count means the event has no MIDI form.
    if (count <= 0)
        return {};

    return { buffer, buffer + count };
}

AlsaEventEncoder::AlsaEventEncoder()
{
    snd_midi_event_new (16, &parser);
}

AlsaEventEncoder::~AlsaEventEncoder()
{
    snd_midi_event_free (parser);
}

std::vector<snd_seq_event_t> AlsaEventEncoder::encode (const uint8_t* data, size_t size)
{
    std::vector<snd_seq_event_t> events;

    if (size > 0 && data[0] == 0xF0)
    {
        // A message of 600 bytes becomes chunks of 256, 256 and 88.
        for (size_t offset = 0; offset < size; offset += sysExChunkSize)
        {
            snd_seq_event_t event;
            snd_seq_ev_clear (&event);
            snd_seq_ev_set_sysex (&event, (unsigned int) std::min (sysExChunkSize, size - offset), const_cast<uint8_t*> (data + offset));
            events.push_back (event);
        }

        return events;
    }

    snd_midi_event_reset_encode (parser);

    for (size_t i = 0; i < size; ++i)
    {
        snd_seq_event_t event;
        snd_seq_ev_clear (&event);

        // The parser returns 1 only when a byte completes a message: 90 3C 64 yields one event, at
        // the third byte.
        if (snd_midi_event_encode_byte (parser, data[i], &event) == 1 && event.type != SND_SEQ_EVENT_NONE)
            events.push_back (event);
    }

    return events;
}
} // namespace midi
