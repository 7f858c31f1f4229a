#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace midi
{
/** The standard length of a message by its status byte (1 to 3). */
int standardMessageLength (uint8_t status) noexcept;

/** SysEx reassembly state. */
struct CSysExBuffer
{
    bool inSysEx = false;
    std::vector<uint8_t> buffer;
};

/** Turns runs of received bytes into messages, as MIDI defines the stream:
    - 0xF0 always starts a new SysEx message; one still unfinished is dropped;
    - real-time bytes (0xF8 to 0xFF) are messages of their own wherever they appear, and
      never break the message around them;
    - any other status byte ends an unfinished SysEx message (dropped) and starts its own;
    - SysEx messages may be split anywhere across runs; a short message must lie within
      one run (a partial one at the end of a run is dropped), and running status is not
      supported. */
class MidiByteParser
{
public:
    struct Sink
    {
        virtual ~Sink() = default;
        virtual void shortMessage (const uint8_t* data, uint32_t length) = 0;
        /** Progress: count bytes of the current run, from run on, went into an unfinished message. */
        virtual void sysExBytes (uint32_t count, const uint8_t* run) = 0;
        /** A message ended within this run after runCount of its bytes (counted from run). */
        virtual void sysExCompleted (uint32_t runCount, const uint8_t* run, const uint8_t* data, uint32_t length) = 0;
        /** An unfinished SysEx message (its bytes so far, from its 0xF0 on) was dropped. */
        virtual void sysExDropped (const uint8_t* data, uint32_t length) { (void) data, (void) length; }
    };

    /** A SysEx message that grows beyond this without its end byte is abandoned, so a
        stream that never ends one cannot exhaust memory. */
    static constexpr size_t maximumSysExSize = 1024 * 1024;

    /** A stream of bounded length (a file) may lift the limit; it stays low enough that a
        message with its end byte still has a length the sink can count. */
    explicit MidiByteParser (Sink& sinkToUse, size_t sysExLimit = maximumSysExSize)
        : sink (sinkToUse), sysExSizeLimit (std::min<size_t> (sysExLimit, UINT32_MAX - 1))
    {
    }

    void parse (const uint8_t* data, int count);

    /** Forgets an unfinished message without telling the sink. */
    void reset();

    /** The stream has ended: an unfinished SysEx message is dropped, and the sink hears of it. */
    void finish();

    bool isInSysEx() const noexcept { return state.inSysEx; }

private:
    void dropSysEx();

    Sink& sink;
    const size_t sysExSizeLimit;
    CSysExBuffer state;
};
} // namespace midi
