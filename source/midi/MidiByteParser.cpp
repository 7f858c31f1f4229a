/*
 * Splits a received byte stream into short messages and SysEx messages and hands each to the sink
 * during parse. An unfinished SysEx message lives in state and carries over to the next run, while
 * a partial short message lives in locals of parse and ends with it. Call finish when the stream
 * ends, or reset to discard the unfinished message silently.
 */
#include "midi/MidiByteParser.h"

namespace midi
{
int standardMessageLength (uint8_t status) noexcept
{
    const auto high = status & 0xF0;

    // The channel messages 0xC0 and 0xD0 carry one data byte, as do 0xF1 and 0xF3. What matches
    // neither test gets 3, for example 0x90 or 0xF2.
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

void MidiByteParser::dropSysEx()
{
    // The bytes are moved out and the state cleared before the sink is called, so the sink already
    // finds the parser outside a message and its data does not depend on the buffer.
    const auto message = std::move (state.buffer);
    reset();
    sink.sysExDropped (message.data(), (uint32_t) message.size());
}

void MidiByteParser::finish()
{
    if (state.inSysEx)
        dropSysEx();
}

void MidiByteParser::parse (const uint8_t* data, int count)
{
    if (data == nullptr || count <= 0)
        return;

    int sysExStart = 0;       // where this run's part of the SysEx message in progress begins
    bool tookSysExByte = false; // this run added to the message in progress
    uint8_t shortBytes[3] {};
    int shortLength = 0, shortNeeded = 0;

    const auto takeShortByte = [&] (uint8_t byte) {
        shortBytes[shortLength++] = byte;

        if (shortLength == shortNeeded)
        {
            sink.shortMessage (shortBytes, (uint32_t) shortLength);
            // Data bytes after a complete message are ignored until the next status byte: 0x90
            // 0x3C 0x7F 0x3E 0x7F gives one note message.
            shortNeeded = 0;
        }
    };

    for (int i = 0; i < count; ++i)
    {
        const auto byte = data[i];

        // Tested first and without touching any state, so 0x90 0x3C 0xF8 0x7F delivers 0xF8 and
        // then the whole note message.
        if (byte >= 0xF8)
        {
            sink.shortMessage (data + i, 1);
        }
        else if (byte == 0xF0)
        {
            if (state.inSysEx)
                dropSysEx();

            shortNeeded = 0;
            state.buffer.assign (1, byte);
            state.inSysEx = true;
            sysExStart = i;
            tookSysExByte = true;
        }
        else if (byte == 0xF7)
        {
            shortNeeded = 0;

            if (! state.inSysEx)
            {
                sink.shortMessage (data + i, 1); // an end byte without a beginning stands alone
                continue;
            }

            state.buffer.push_back (byte);
            state.inSysEx = false;
            const auto message = std::move (state.buffer);
            state.buffer = {};
            // The first count is a span of this run and includes real-time bytes in between; the
            // last is the length of the reassembled message alone.
            sink.sysExCompleted ((uint32_t) (i + 1 - sysExStart), data + sysExStart, message.data(), (uint32_t) message.size());
        }
        else if (byte >= 0x80)
        {
            if (state.inSysEx)
                dropSysEx();

            shortLength = 0;
            shortNeeded = standardMessageLength (byte);
            takeShortByte (byte);
        }
        else if (state.inSysEx)
        {
            // After the drop, the remaining data bytes are skipped, and a later 0xF7 is passed on
            // as a message of its own.
            if (state.buffer.size() >= sysExSizeLimit)
                dropSysEx(); // the rest of its data bytes belong to nothing
            else
            {
                state.buffer.push_back (byte);
                tookSysExByte = true;
            }
        }
        else if (shortNeeded > 0)
        {
            takeShortByte (byte);
        }
    }

    // A run that held only real-time bytes reports no progress.
    if (state.inSysEx && tookSysExByte)
        sink.sysExBytes ((uint32_t) (count - sysExStart), data + sysExStart);
}
} // namespace midi
