#pragma once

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

/** Turns runs of received bytes into messages. Short messages need their status byte
    (running status is not supported), SysEx messages may be split anywhere, a timing
    clock inside a SysEx message is passed on at once, and any other status byte abandons
    the message being collected. */
class MidiByteParser
{
public:
    struct Sink
    {
        virtual ~Sink() = default;
        virtual void shortMessage (const uint8_t* data, uint32_t length) = 0;
        /** Progress: count bytes of the current run went into an unfinished message. */
        virtual void sysExBytes (uint32_t count, const uint8_t* run) = 0;
        /** A message ended within this run after runCount of its bytes. */
        virtual void sysExCompleted (uint32_t runCount, const uint8_t* run, const uint8_t* data, uint32_t length) = 0;
    };

    /** A SysEx message that grows beyond this without its end byte is abandoned, so a
        stream that never ends one cannot exhaust memory. */
    static constexpr size_t maximumSysExSize = 1024 * 1024;

    explicit MidiByteParser (Sink& sinkToUse) : sink (sinkToUse) {}

    void parse (const uint8_t* data, int count);
    void reset();

    bool isInSysEx() const noexcept { return state.inSysEx; }

private:
    void assembleSysEx (const uint8_t* data, int count);

    Sink& sink;
    CSysExBuffer state;
};
} // namespace midi
