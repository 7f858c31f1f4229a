#include "midi/MidiByteParser.h"

namespace midi
{
int standardMessageLength (uint8_t status) noexcept
{
    const auto high = status & 0xF0;

    if (high == 0xC0 || high == 0xD0 || status == 0xF1 || status == 0xF3)
        return 2;

    if (status >= 0xF6)
        return 1;

    return 3;
}

void MidiByteParser::reset()
{
    state.buffer.clear();
    state.inSysEx = false;
}

void MidiByteParser::parse (const uint8_t* data, int count)
{
    while (count > 0)
    {
        if (state.inSysEx)
        {
            assembleSysEx (data, count);
            return;
        }

        const auto first = data[0];

        if (first < 0x80)
        {
            ++data;
            --count;
            continue;
        }

        if (first == 0xF0)
        {
            reset();
            assembleSysEx (data, count);
            return;
        }

        const auto length = standardMessageLength (first);

        if (length > count)
            return;

        sink.shortMessage (data, (uint32_t) length);
        data += length;
        count -= length;
    }
}

void MidiByteParser::assembleSysEx (const uint8_t* data, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto byte = data[i];

        if (byte < 0x80 || (byte == 0xF0 && i == 0))
        {
            if (state.buffer.size() >= maximumSysExSize)
            {
                reset();
                parse (data + i + 1, count - i - 1);
                return;
            }

            state.buffer.push_back (byte);
            state.inSysEx = true;
        }
        else if (byte == 0xF8)
        {
            sink.shortMessage (&byte, 1);
        }
        else if (byte == 0xF7)
        {
            state.buffer.push_back (byte);
            state.inSysEx = false;
            const auto message = std::move (state.buffer);
            state.buffer = {};
            sink.sysExCompleted ((uint32_t) (i + 1), data, message.data(), (uint32_t) message.size());
            parse (data + i + 1, count - i - 1);
            return;
        }
        else
        {
            reset();
            parse (data + i, count - i);
            return;
        }
    }

    if (state.inSysEx)
        sink.sysExBytes ((uint32_t) count, data);
}
} // namespace midi
