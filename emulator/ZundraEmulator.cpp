// zundra-emulator: behaves as a Zundra QX on a JACK server, with --alsa as a client of the
// ALSA sequencer with one duplex port, as a USB instrument shows itself, or with --rawmidi on
// a raw MIDI device (the gadget side of a USB MIDI function, which the host then sees through
// its own USB driver). It answers the identity request and the device search, sends program
// and global dumps from its 14 slots and 48 global bytes, acknowledges dumps it is sent and
// keeps them. Options make it misbehave.

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <poll.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Filled once by parseOptions and then only read: Emulator keeps a reference to it, so the object
// in main has to outlive every run function. The defaults describe a well-behaved instrument, and
// each fault stays off until its option is given.
struct Options
{
    std::string name = "Zundra QX";
    int channel = 0;
    int family = 0x0245;
    int member = 0x0003;
    std::string stateFile;
    bool noReply = false;
    // -1 matches no real program number, so nothing is refused by default. A number given here is
    // refused both when it is requested and when it is written.
    int nakProgram = -1;
    bool shortDump = false;
    bool foreignFamily = false;
    bool noise = false;
    // Zero or less sends each reply whole.
    int split = 0;
    int delayMs = 0;
    bool dinSpeed = false;
    bool verbose = false;
    bool alsa = false;
    std::string rawMidi;

    // Faults of a real desk.
    bool duplicate = false;       // every reply twice, as through a MIDI thru loop or a merger
    bool sensing = false;         // active sensing inside every reply
    bool cutDump = false;         // an unfinished dump before every reply
    bool wrongProgram = false;    // program n+1 sent when n is requested
    int powerOnAfterMs = 0;       // ports present, but deaf until then
    std::vector<int> lostReplies; // these replies (counted from 1) are never sent
    std::vector<int> staleReplies; // held back, then sent ahead of the answer to another request
    int corruptProgram = -1;      // acknowledged, but stored with one byte changed
    bool softThru = false;        // everything heard goes out again ahead of the answers
};

void usage()
{
    std::puts ("usage: zundra-emulator [options]\n"
               "  --name NAME          client name (default \"Zundra QX\")\n"
               "  --alsa               a client of the ALSA sequencer with one port \"NAME MIDI 1\"\n"
               "                       (default: a JACK client with ports midi_in and midi_out)\n"
               "  --rawmidi DEVICE     talk through a raw MIDI device file (/dev/snd/midiC<card>D<n>),\n"
               "                       waiting for it to return when it goes (a cable pulled)\n"
               "  --channel N          MIDI channel 0-15 (default 0)\n"
               "  --family CODE        family code (default 0x0245)\n"
               "  --member CODE        member code (default 0x0003)\n"
               "  --state FILE         load the slots from FILE and save them there after every write\n"
               "  --no-reply           hear everything, answer nothing\n"
               "  --nak-program N      negative acknowledge when program N is requested or written\n"
               "  --short-dump         send dumps one byte too short\n"
               "  --foreign-family     answer with another family code (family + 1)\n"
               "  --noise              mix unrelated SysEx, active sensing and clock bytes into replies\n"
               "  --split N            send replies in pieces of N bytes, one event each\n"
               "  --delay MS           wait MS milliseconds before replying\n"
               "  --din-speed          pace output at MIDI DIN speed (3125 bytes/s)\n"
               "  --verbose            print what is heard and said (channel messages as \"voice\"),\n"
               "                       and each program the edit buffer takes\n"
               "  --duplicate          send every reply twice (a MIDI thru loop or merger)\n"
               "  --sensing            put an active-sensing byte inside every reply\n"
               "  --cut-dump           send an unfinished dump (no end byte) before every reply\n"
               "  --wrong-program      answer a request for program n with program n+1\n"
               "  --power-on-after MS  ignore everything for MS milliseconds after start\n"
               "  --lose-reply N       never send the N-th reply (counted from 1; may repeat)\n"
               "  --stale-reply N      hold the N-th reply back and send it ahead of the answer to the next\n"
               "                       other request, where it is stale (may repeat)\n"
               "  --corrupt-program N  store program N with one byte changed when it is written (still acknowledged)\n"
               "  --soft-thru          pass everything heard on to the output, as MIDI soft thru does");
}

// Walks the arguments once from left to right. An unknown option, or one whose value is missing at
// the end of the line, returns false, and main then prints the usage and exits with 2. When an
// option is repeated the last value wins, except for the lost and stale replies, which collect in
// lists.
bool parseOptions (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Moves i onto the value, so the loop does not take it for an option afterwards. The value
        // is taken whatever it looks like, even when it begins with dashes.
        const auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const auto number = [&] (int& target) {
            const char* value = next();
            if (value == nullptr)
                return false;
            // Base 0 accepts decimal, hexadecimal and octal, so 0x0245 and 581 give the same
            // family code. Text that is not a number becomes 0 and is not refused.
            target = (int) std::strtol (value, nullptr, 0);
            return true;
        };

        if (arg == "--name") { const char* v = next(); if (v == nullptr) return false; o.name = v; }
        else if (arg == "--channel") { if (! number (o.channel)) return false; o.channel &= 0x0F; }
        else if (arg == "--family") { if (! number (o.family)) return false; }
        else if (arg == "--member") { if (! number (o.member)) return false; }
        else if (arg == "--state") { const char* v = next(); if (v == nullptr) return false; o.stateFile = v; }
        else if (arg == "--no-reply") o.noReply = true;
        else if (arg == "--nak-program") { if (! number (o.nakProgram)) return false; }
        else if (arg == "--short-dump") o.shortDump = true;
        else if (arg == "--foreign-family") o.foreignFamily = true;
        else if (arg == "--noise") o.noise = true;
        else if (arg == "--split") { if (! number (o.split)) return false; }
        else if (arg == "--delay") { if (! number (o.delayMs)) return false; }
        else if (arg == "--din-speed") o.dinSpeed = true;
        else if (arg == "--verbose") o.verbose = true;
        else if (arg == "--alsa") o.alsa = true;
        else if (arg == "--rawmidi") { const char* v = next(); if (v == nullptr) return false; o.rawMidi = v; }
        else if (arg == "--duplicate") o.duplicate = true;
        else if (arg == "--sensing") o.sensing = true;
        else if (arg == "--cut-dump") o.cutDump = true;
        else if (arg == "--wrong-program") o.wrongProgram = true;
        else if (arg == "--soft-thru") o.softThru = true;
        else if (arg == "--power-on-after") { if (! number (o.powerOnAfterMs)) return false; }
        else if (arg == "--corrupt-program") { if (! number (o.corruptProgram)) return false; }
        else if (arg == "--lose-reply") { int n = 0; if (! number (n)) return false; o.lostReplies.push_back (n); }
        else if (arg == "--stale-reply") { int n = 0; if (! number (n)) return false; o.staleReplies.push_back (n); }
        else return false;
    }

    return true;
}

// 7-bit packing: each group of 7 bytes is led by a byte holding their top bits.
Bytes pack (const uint8_t* data, size_t count)
{
    // The first byte of a group gives bit 0 of the lead byte, the second bit 1, and so on: 81 02
    // FF becomes 05 01 02 7F. A last group shorter than 7 still gets a lead byte, so 80 bytes pack
    // into 80 + 12 = 92 and 48 bytes into 48 + 7 = 55. The length checks in answer rest on these
    // sizes.
    Bytes out;

    for (size_t g = 0; g < count; g += 7)
    {
        const size_t n = std::min<size_t> (7, count - g);
        uint8_t lead = 0;

        for (size_t k = 0; k < n; ++k)
            lead |= (uint8_t) (((data[g + k] >> 7) & 1) << k);

        out.push_back (lead);

        for (size_t k = 0; k < n; ++k)
            out.push_back (data[g + k] & 0x7F);
    }

    return out;
}

// The inverse of pack. The caller says how many bytes it wants, and the result always has exactly
// that size; where the packed data end too early the rest is read as zero, so nothing is read past
// available.
Bytes unpack (const uint8_t* packed, size_t available, size_t count)
{
    Bytes out (count, 0);
    size_t at = 0;
    uint8_t lead = 0;

    for (size_t i = 0; i < count; ++i)
    {
        // A new lead byte stands ahead of data bytes 0, 7, 14 and so on; its bits serve the seven
        // bytes after it.
        if (i % 7 == 0)
            lead = at < available ? packed[at++] : 0;

        const uint8_t low = at < available ? packed[at++] : 0;
        out[i] = (uint8_t) ((((lead >> (i % 7)) & 1) << 7) | low);
    }

    return out;
}

// The memory of the instrument. The run functions hand it to Emulator by reference, so what was
// written survives a pulled cable within one run; the state file carries the programs and the
// global bytes over to the next run. The edit buffer is not part of that file.
struct Instrument
{
    std::array<std::array<uint8_t, 80>, 14> programs {};
    std::array<uint8_t, 80> editBuffer {};
    std::array<uint8_t, 48> global {};

    Instrument()
    {
        static const uint8_t initial[80] = { 0x50, 0x52, 0x4F, 0x47, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0x69, 0x6E, 0x69, 0x74, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0xFF, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0x20, 0, 0x20, 0x02, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0x48, 0x07, 0x02, 0x0A, 0x03, 0x03, 0x03, 0 };

        // Gives each slot contents of its own, so that a dump from the wrong slot can be told
        // apart. Slot 0 is named EMU A1, slot 7 EMU B1 and slot 13 EMU B7; the 16 name bytes are
        // cleared first, so no part of the initial text remains behind a shorter name.
        for (size_t slot = 0; slot < programs.size(); ++slot)
        {
            std::memcpy (programs[slot].data(), initial, 80);
            char name[17] {};
            std::snprintf (name, sizeof (name), "EMU %c%d", slot < 7 ? 'A' : 'B', (int) (slot % 7) + 1);
            std::memset (programs[slot].data() + 16, 0, 16);
            std::memcpy (programs[slot].data() + 16, name, std::strlen (name));
            programs[slot][56] = (uint8_t) (slot % 5);
            programs[slot][57] = (uint8_t) (slot % 6);
            programs[slot][63] = (uint8_t) (slot & 1);
            programs[slot][79] = (uint8_t) (0x80 | slot); // a top bit, so packing is exercised
        }

        // The cast wraps the value at 256: byte 0 is 0x81, byte 25 is 0xFE and byte 26 is 0x03.
        // Values with and without a top bit both occur, which exercises the packing here too.
        for (size_t i = 0; i < global.size(); ++i)
            global[i] = (uint8_t) (i * 5 + 0x81);
    }

    // Reads the 14 programs and then the global bytes, 14 * 80 + 48 = 1168 bytes, in the order
    // save writes them. The file goes into a local buffer first, so one that is missing or too
    // short returns false and leaves the instrument as it was. Bytes beyond 1168 are ignored.
    bool load (const std::string& file)
    {
        std::ifstream in (file, std::ios::binary);
        std::array<char, 14 * 80 + 48> bytes {};

        if (! in.read (bytes.data(), (std::streamsize) bytes.size()))
            return false;

        for (size_t slot = 0; slot < 14; ++slot)
            std::memcpy (programs[slot].data(), bytes.data() + slot * 80, 80);

        std::memcpy (global.data(), bytes.data() + 14 * 80, 48);
        return true;
    }

    // Called after every accepted program or global dump and once more at a normal end. Without a
    // state file it does nothing.
    void save (const std::string& file) const
    {
        if (file.empty())
            return;

        // The state goes to a neighbouring file that then takes the place of the real one, so
        // whoever reads the state file while the emulator runs finds either the old state or the
        // new one, not half of each.
        const std::string temporary = file + ".tmp";
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);

        for (const auto& program : programs)
            out.write (reinterpret_cast<const char*> (program.data()), 80);

        out.write (reinterpret_cast<const char*> (global.data()), 48);
        out.close();

        // Tested after close, so an error while the last bytes were flushed counts as well. On
        // failure the previous state file stays in place.
        if (out)
            std::rename (temporary.c_str(), file.c_str());
    }
};

// Where the instrument's replies go out: one event at a time, each not before its due time
// (microseconds on the wire's own clock).
class Wire
{
public:
    virtual ~Wire() = default;
    virtual uint64_t now() = 0;
    // The caller hands over events in the order they are to leave. Implementations look only at
    // the oldest one waiting, so an event with an earlier due time does not overtake one sent
    // before it.
    virtual void send (const Bytes& event, uint64_t due) = 0;
};

// JACK's real-time side: bytes in and out through lock-free ring buffers.
struct Engine
{
    jack_client_t* client = nullptr;
    jack_port_t* input = nullptr;
    jack_port_t* output = nullptr;
    jack_ringbuffer_t* heard = nullptr; // [u32 size][bytes]
    jack_ringbuffer_t* said = nullptr;  // [u32 size][u64 due time in microseconds][bytes]
    sem_t wake;
    std::atomic<bool> stop { false };
};

// Global because the JACK callbacks and the signal handler need to reach it. The stop flag is
// shared by all three ways of running, while the client, the ports and the ring buffers are used
// with JACK alone. Each ring has one writing and one reading thread, which is what lets it work
// without a lock.
Engine engine;

// Runs on JACK's real-time thread once per period, so it takes no lock, allocates nothing and
// leaves the parsing to the loop in runOnJack. It moves input events into the heard ring, then
// puts the replies that are due into the output buffer.
int process (jack_nframes_t frames, void*)
{
    void* in = jack_port_get_buffer (engine.input, frames);
    void* out = jack_port_get_buffer (engine.output, frames);
    const auto count = jack_midi_get_event_count (in);

    for (uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;

        if (jack_midi_event_get (&event, in, i) != 0)
            continue;

        const auto size = (uint32_t) event.size;

        // An event is stored with its size or not at all. If the ring is full the event is
        // dropped, since this thread may not wait for room; half an event would make the reader
        // take data bytes for the next size.
        if (jack_ringbuffer_write_space (engine.heard) >= sizeof (size) + size)
        {
            jack_ringbuffer_write (engine.heard, reinterpret_cast<const char*> (&size), sizeof (size));
            jack_ringbuffer_write (engine.heard, reinterpret_cast<const char*> (event.buffer), size);
        }
    }

    // One post per period is enough however many events came, because the woken loop empties the
    // ring.
    if (count > 0)
        sem_post (&engine.wake);

    // The output buffer has to be cleared in every period, even when nothing is sent, or events of
    // an earlier period could go out again.
    jack_midi_clear_buffer (out);
    const auto now = jack_get_time();

    for (;;)
    {
        // Must have the same members in the same order as the struct in JackWire::send: the two
        // are copied through the ring as raw memory, including any padding between size and due.
        struct
        {
            uint32_t size;
            uint64_t due;
        } header;

        if (jack_ringbuffer_read_space (engine.said) < sizeof (header))
            break;

        jack_ringbuffer_peek (engine.said, reinterpret_cast<char*> (&header), sizeof (header));

        // The header has only been peeked at, so leaving here keeps the event for a later period.
        // That happens when it is not yet due, or when the sending thread has written the header
        // but not all of the bytes.
        if (header.due > now || jack_ringbuffer_read_space (engine.said) < sizeof (header) + header.size)
            break;

        // Each event is placed at frame 0 of the period, so a due time is met to within about a
        // period. When the buffer has no room left, the event stays in the ring and is tried again
        // in the next period.
        auto* target = jack_midi_event_reserve (out, 0, header.size);

        if (target == nullptr)
            break;

        jack_ringbuffer_read_advance (engine.said, sizeof (header));
        jack_ringbuffer_read (engine.said, reinterpret_cast<char*> (target), header.size);
    }

    return 0;
}

class JackWire : public Wire
{
public:
    uint64_t now() override { return jack_get_time(); }

    void send (const Bytes& event, uint64_t due) override
    {
        struct
        {
            uint32_t size;
            uint64_t due;
        } h { (uint32_t) event.size(), due };

        // Called on the main thread, which may wait, unlike the callback that empties the ring.
        // The stop flag ends the wait when the callback will not run any more.
        while (jack_ringbuffer_write_space (engine.said) < sizeof (h) + event.size() && ! engine.stop)
            usleep (1000);

        jack_ringbuffer_write (engine.said, reinterpret_cast<const char*> (&h), sizeof (h));
        jack_ringbuffer_write (engine.said, reinterpret_cast<const char*> (event.data()), event.size());
    }
};

void onShutdown (void*)
{
    engine.stop = true;
    sem_post (&engine.wake);
}

// Only sets an atomic flag and posts the semaphore, both of which a signal handler may do. The
// post wakes the JACK loop out of sem_wait; the other two loops see the flag after their poll,
// within about 100 ms.
void onSignal (int)
{
    engine.stop = true;
    sem_post (&engine.wake);
}

std::string hex (const Bytes& bytes)
{
    std::string s;
    char b[4];

    for (auto byte : bytes)
    {
        std::snprintf (b, sizeof (b), "%02X ", byte);
        s += b;
    }

    return s;
}

// The instrument's behaviour, independent of the transport. heardEvent cuts the incoming bytes
// into messages, answer decides what a complete SysEx message calls for, and reply applies the
// chosen faults and hands the events to the wire with their due times. It is used from the
// receiving thread alone and has no lock; only the wire passes data to another thread.
class Emulator
{
public:
    Emulator (const Options& o, Wire& w, Instrument& i) : instrument (i), options (o), wire (w) {}

    Instrument& instrument;

    /** The line was cut (a cable pulled): a message begun before it is not finished after it. */
    void lineInterrupted()
    {
        // Without this the first data bytes after the cable returns would be added to the old
        // message or voice. Replies held back and the count of replies are kept.
        message.clear();
        collecting = false;
        runningStatus = 0;
        voice.clear();
    }

    void heardEvent (const uint8_t* data, size_t size)
    {
        // Goes out before the bytes are parsed, and so ahead of any answer they cause. It is
        // passed to the wire directly: it does not count as a reply, and none of the reply faults
        // touch it.
        if (options.softThru)
            wire.send (Bytes (data, data + size), wire.now());

        for (size_t i = 0; i < size; ++i)
        {
            const auto byte = data[i];

            if (byte >= 0xF8)
                continue; // real-time bytes do not interrupt

            if (byte == 0xF0)
            {
                // A start byte discards whatever was collected before it, so a message that never
                // got its end byte does not spoil the next one. The collected message stays in a
                // member because it may arrive spread over several calls.
                message.assign (1, byte);
                collecting = true;
                runningStatus = 0;
            }
            else if (byte == 0xF7 && collecting)
            {
                message.push_back (byte);
                collecting = false;
                answer (message);
            }
            else if (byte < 0x80 && collecting)
            {
                message.push_back (byte);
            }
            else if (byte < 0x80)
            {
                channelDataByte (byte);
            }
            else
            {
                // A status byte in the middle of a SysEx message abandons that message without an
                // answer. An end byte that has no start also comes here and merely cancels the
                // running status.
                collecting = false;
                // A channel status starts a message and stays in force for the data that
                // follow it (running status); any other status cancels it.
                runningStatus = byte < 0xF0 ? byte : 0;
                voice.clear();
            }
        }
    }

private:
    // Channel messages (note on and off, control changes) are only reported: the instrument
    // plays and sets parameters, and answers none of them.
    void channelDataByte (uint8_t byte)
    {
        if (runningStatus == 0)
            return;

        // With running status only the data bytes arrive, so the status is put back in front of
        // each message: 90 3C 40 3E 40 is reported as 90 3C 40 and then 90 3E 40.
        if (voice.empty())
            voice.push_back (runningStatus);

        voice.push_back (byte);
        const auto kind = runningStatus & 0xF0;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        const size_t length = kind == 0xC0 || kind == 0xD0 ? 2 : 3;

        if (voice.size() == length)
        {
            if (options.verbose)
                std::printf ("voice %s\n", hex (voice).c_str());

            voice.clear();
        }
    }

    // Used for what is sent only. Requests are still compared with the configured family, so with
    // a foreign family the emulator goes on answering, but as another instrument: 0x0246 in place
    // of 0x0245.
    int replyFamily() const { return options.foreignFamily ? options.family + 1 : options.family; }

    // The seven bytes that begin each dump and status message. The family goes high byte first, so
    // 0x0245 on channel 0 gives F0 7D 30 00 02 45 and then the function byte.
    Bytes header (uint8_t function) const
    {
        const int f = replyFamily();
        return { 0xF0, 0x7D, (uint8_t) (0x30 + options.channel), 0x00, (uint8_t) ((f >> 8) & 0x7F), (uint8_t) (f & 0x7F), function };
    }

    Bytes status (uint8_t function) const
    {
        auto m = header (function);
        m.push_back (0xF7);
        return m;
    }

    // Serves both kinds of inquiry, which differ only in the bytes before the family. Here the low
    // byte comes first, unlike in header: family 0x0245 is sent as 45 02 and member 0x0003 as 03
    // 00.
    Bytes identityReply (uint8_t channelByte, uint8_t second, uint8_t third, uint8_t fourth, uint8_t echo) const
    {
        const int f = replyFamily();
        return { 0xF0, second, channelByte, third, fourth, echo, (uint8_t) (f & 0x7F), (uint8_t) ((f >> 8) & 0x7F),
                 (uint8_t) (options.member & 0x7F), (uint8_t) ((options.member >> 7) & 0x7F), 0x01, 0x00, 0x00, 0x00, 0xF7 };
    }

    // A negative program number leaves the two number bytes out, as the global dump needs. A
    // program dump is 7 + 2 + 92 + 1 = 102 bytes long, a global dump 7 + 55 + 1 = 63.
    Bytes dump (uint8_t function, const uint8_t* data, size_t count, int programNumber) const
    {
        auto m = header (function);

        if (programNumber >= 0)
        {
            m.push_back ((uint8_t) (programNumber & 0x7F));
            m.push_back ((uint8_t) ((programNumber >> 7) & 0x7F));
        }

        const auto packed = pack (data, count);
        m.insert (m.end(), packed.begin(), packed.end());

        // Takes away the last packed byte before the end byte is added, so the message is still
        // properly closed and only its length gives it away: 101 bytes in place of 102.
        if (options.shortDump)
            m.pop_back();

        m.push_back (0xF7);
        return m;
    }

    // Takes one complete message, from F0 to F7. Messages that are not meant for this instrument,
    // or not understood, get no answer at all; a known function with a bad length or program
    // number gets the negative status 0x24.
    void answer (const Bytes& m)
    {
        // Remembered so that reply can tell a repeat of the same request from a different one when
        // it holds a reply back.
        request = m;

        if (options.verbose)
            std::printf ("heard %s\n", hex (m).c_str());

        if (options.noReply)
            return;

        if (options.powerOnAfterMs > 0 && std::chrono::steady_clock::now() < startTime + std::chrono::milliseconds (options.powerOnAfterMs))
            return;

        // Universal identity request, to all or to our channel.
        if (m.size() == 6 && m[1] == 0x7E && (m[2] == 0x7F || m[2] == options.channel) && m[3] == 0x06 && m[4] == 0x01)
            return reply (identityReply ((uint8_t) options.channel, 0x7E, 0x06, 0x02, 0x7D));

        // Device search: the echo byte goes back unchanged.
        if (m.size() == 6 && m[1] == 0x7D && m[2] == 0x50 && m[3] == 0x00)
            return reply (identityReply (0x50, 0x7D, 0x01, (uint8_t) options.channel, m[4]));

        // Eight bytes is the shortest message with a function byte: seven of header and the end
        // byte. The length is tested first, so the bytes compared after it, and m[6] below, exist.
        if (m.size() < 8 || m[1] != 0x7D || m[2] != 0x30 + options.channel || (((m[4] << 8) | m[5]) != options.family))
            return;

        const auto function = m[6];
        // Two 7-bit halves, low one first: 05 00 is program 5. An eight-byte message has no number
        // and gives -1. With nine bytes the end byte F7 lands in the high half, which makes a
        // number far above 13, so it is refused as out of range.
        const auto programNumber = m.size() > 8 ? (m[8] << 7) | m[7] : -1;

        switch (function)
        {
            case 0x1C: // program dump request
            {
                if (programNumber == options.nakProgram || programNumber < 0 || programNumber >= 14)
                    return reply (status (0x24));
                // Wraps at the end, so a request for program 13 is answered with program 0. The
                // dump carries the number of the program really sent, which is how the receiver
                // can notice.
                const auto sent = options.wrongProgram ? (programNumber + 1) % 14 : programNumber;
                return reply (dump (0x4C, instrument.programs[(size_t) sent].data(), 80, sent));
            }

            case 0x0E: // global dump request
                return reply (dump (0x51, instrument.global.data(), 48, -1));

            case 0x4C: // program dump
                if (m.size() < 102 || programNumber == options.nakProgram || programNumber >= 14)
                    return reply (status (0x24));
                // The packed data begin after the header and the two number bytes. The end byte is
                // counted in the available length but not reached, since 92 bytes are enough for
                // the 80 wanted.
                instrument.programs[(size_t) programNumber] = toArray<80> (unpack (m.data() + 9, m.size() - 9, 80));
                if (programNumber == options.corruptProgram)
                    instrument.programs[(size_t) programNumber][40] ^= 0x01;
                // The state is saved before the acknowledgement goes out, so a sender that has
                // seen the acknowledgement can expect the file to hold the program, unless writing
                // the file failed.
                instrument.save (options.stateFile);
                return reply (status (0x23));

            case 0x40: // current program dump
                // 7 bytes of header, 92 packed and the end byte: a program dump without the two
                // number bytes.
                if (m.size() < 100)
                    return reply (status (0x24));
                // Only the edit buffer changes; the 14 slots stay as they are and nothing is
                // saved.
                instrument.editBuffer = toArray<80> (unpack (m.data() + 7, m.size() - 7, 80));
                if (options.verbose)
                    std::printf ("edit buffer %s\n", hex (Bytes (instrument.editBuffer.begin(), instrument.editBuffer.end())).c_str());
                return reply (status (0x23));

            case 0x51: // global dump
                // 7 bytes of header, 55 packed and the end byte make 63.
                if (m.size() < 63)
                    return reply (status (0x24));
                instrument.global = toArray<48> (unpack (m.data() + 7, m.size() - 7, 48));
                instrument.save (options.stateFile);
                return reply (status (0x23));

            default:
                return;
        }
    }

    template <size_t N>
    static std::array<uint8_t, N> toArray (const Bytes& bytes)
    {
        std::array<uint8_t, N> result {};
        // Reads N bytes whatever the size of the vector, so the vector must hold at least that
        // many. The calls above pass the result of unpack asked for the same number.
        std::memcpy (result.data(), bytes.data(), N);
        return result;
    }

    // Takes the message by value because sensing and noise insert bytes into it. The order of the
    // steps matters: a lost reply ends here, single bytes go in before the cutting, and doubling
    // comes last, so it repeats the noise and the unfinished dump as well.
    void reply (Bytes m)
    {
        // Lost and held replies are counted too, so the numbers follow the answers made and not
        // those sent. If reply 3 is lost, the answer to the repeated request is reply 4.
        ++repliesMade;

        if (std::find (options.lostReplies.begin(), options.lostReplies.end(), repliesMade) != options.lostReplies.end())
        {
            if (options.verbose)
                std::printf ("lost  reply %d\n", repliesMade);

            return;
        }

        std::vector<Bytes> events;

        if (options.cutDump)
        {
            auto cut = dump (0x4C, instrument.programs[0].data(), 80, 0);
            // Half of a 102-byte program dump is 51 bytes, which removes the end byte. The
            // receiver is left inside an open message when the real reply begins.
            cut.resize (cut.size() / 2);
            events.push_back (cut);
        }

        if (options.sensing)
            m.insert (m.begin() + (std::ptrdiff_t) (m.size() / 3), 0xFE);

        if (options.noise)
        {
            events.push_back ({ 0xFE });
            events.push_back ({ 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 });
            // Uses the same header as a real answer but a function this emulator gives to no real
            // reply, so a receiver has to check the function byte and not only the header.
            events.push_back (status (0x26));
            m.insert (m.begin() + (std::ptrdiff_t) (m.size() / 2), 0xF8);
        }

        // Only the reply itself is cut; noise and an unfinished dump stay events of their own. A
        // 102-byte dump split by 40 goes out as 40, 40 and 22 bytes.
        if (options.split > 0)
            for (size_t at = 0; at < m.size(); at += (size_t) options.split)
                events.emplace_back (m.begin() + (std::ptrdiff_t) at, m.begin() + (std::ptrdiff_t) std::min (m.size(), at + (size_t) options.split));
        else
            events.push_back (m);

        if (options.duplicate)
        {
            // Fixed before the loop, which adds to the same vector and would otherwise never reach
            // its end.
            const auto count = events.size();

            for (size_t i = 0; i < count; ++i)
                events.push_back (events[i]);
        }

        if (std::find (options.staleReplies.begin(), options.staleReplies.end(), repliesMade) != options.staleReplies.end())
        {
            if (options.verbose)
                std::printf ("held  reply %d\n", repliesMade);

            // Several replies can be held at the same time. They gather in one list, and heldFor
            // remembers the request of the latest one only.
            held.insert (held.end(), events.begin(), events.end());
            heldFor = request;
            return;
        }

        // A reply held back goes out ahead of the answer to another request (the repeat of
        // its own request is answered as usual), so it arrives where it no longer belongs.
        if (! held.empty() && request != heldFor)
        {
            // Put at the front so that the stale events get the earlier due times and reach the
            // receiver before the proper answer.
            events.insert (events.begin(), held.begin(), held.end());
            held.clear();
        }

        if (options.verbose)
            std::printf ("said  %s\n", hex (m).c_str());

        // The delay is counted from the moment the answer is made. All events of one reply share
        // this due time unless they are paced below.
        auto due = wire.now() + (uint64_t) options.delayMs * 1000;

        for (const auto& event : events)
        {
            if (options.dinSpeed)
            {
                // One byte takes 1000000 / 3125 = 320 microseconds, and the event leaves when its
                // last byte would have arrived: a 102-byte dump 32640 microseconds after the line
                // is free. Taking the later of due and lastDue queues replies behind each other,
                // while an idle line saves up no time for later bytes.
                due = std::max (due, lastDue) + event.size() * 320; // 3125 bytes per second
                lastDue = due;
            }

            wire.send (event, due);
        }
    }

    const Options& options;
    Wire& wire;
    const std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
    int repliesMade = 0;
    std::vector<Bytes> held;
    Bytes request, heldFor;
    Bytes message;
    bool collecting = false;
    Bytes voice;
    uint8_t runningStatus = 0;
    uint64_t lastDue = 0;
};
// The ALSA sequencer: replies leave from a thread of their own when due, as sequencer
// events a USB MIDI driver would make of the same bytes: SysEx runs as SysEx events (cut
// where the bytes were cut), real-time bytes as events of their own, channel messages whole.
class AlsaWire : public Wire
{
public:
    // The encoder is made before the thread starts, because the thread uses it.
    AlsaWire (snd_seq_t* s, int p) : seq (s), port (p)
    {
        snd_midi_event_new (16, &encoder);
        sender = std::thread ([this] { run(); });
    }

    ~AlsaWire() override
    {
        {
            // Set under the mutex, so the thread cannot test the flag, miss the change and then go
            // to sleep. Replies still queued are not sent.
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wake.notify_all();
        // Before the encoder is freed, since the thread may still be in transmit.
        sender.join();
        snd_midi_event_free (encoder);
    }

    uint64_t now() override
    {
        return (uint64_t) std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void send (const Bytes& event, uint64_t due) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            queue.push_back ({ due, event });
        }

        wake.notify_all();
    }

private:
    struct Pending
    {
        uint64_t due;
        Bytes bytes;
    };

    // The body of the sending thread. It sleeps until the first event is due and looks at the
    // queue afresh after each waking, so an early or needless wake-up does no harm.
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        while (! stopping)
        {
            if (queue.empty())
            {
                wake.wait (lock);
                continue;
            }

            const auto due = queue.front().due;
            const auto at = now();

            if (due > at)
            {
                wake.wait_for (lock, std::chrono::microseconds (due - at));
                continue;
            }

            const auto bytes = std::move (queue.front().bytes);
            queue.pop_front();
            // The bytes have been moved out of the queue, so sending needs no lock. With it held,
            // a full output pool would also block send and with it the receiving thread.
            lock.unlock();
            transmit (bytes);
            lock.lock();
        }
    }

    // Called once for each piece of a reply. inSysEx is kept from call to call, so the data bytes
    // that begin the second piece of a split reply are still taken as SysEx. Each piece is flushed
    // at its end and so becomes an event of its own.
    void transmit (const Bytes& bytes)
    {
        for (const auto byte : bytes)
        {
            if (byte >= 0xF8)
            {
                // What was collected goes out first, which keeps the byte in its place: F0 7D FE
                // 30 F7 leaves as SysEx F0 7D, active sensing, and SysEx 30 F7. inSysEx stays set,
                // so the rest of the message continues after it.
                flushSysEx();
                snd_midi_event_reset_encode (encoder);
                encodeByte (byte);
            }
            else if (byte == 0xF0)
            {
                flushSysEx();
                inSysEx = true;
                sysEx.push_back (byte);
            }
            else if (inSysEx && (byte < 0x80 || byte == 0xF7))
            {
                sysEx.push_back (byte);

                if (byte == 0xF7)
                {
                    flushSysEx();
                    inSysEx = false;
                }
            }
            else
            {
                flushSysEx();
                inSysEx = false;
                encodeByte (byte);
            }
        }

        flushSysEx();
    }

    void encodeByte (uint8_t byte)
    {
        snd_seq_event_t event;
        snd_seq_ev_clear (&event);

        // The encoder gathers bytes and returns 1 only when they complete a message, so for the
        // earlier bytes of a channel message nothing is sent.
        if (snd_midi_event_encode_byte (encoder, byte, &event) == 1 && event.type != SND_SEQ_EVENT_NONE)
            output (event);
    }

    void flushSysEx()
    {
        if (sysEx.empty())
            return;

        snd_seq_event_t event;
        snd_seq_ev_clear (&event);
        // The event only points to the bytes, so sysEx may not be cleared until output has
        // returned.
        snd_seq_ev_set_sysex (&event, (unsigned int) sysEx.size(), sysEx.data());
        output (event);
        sysEx.clear();
    }

    void output (snd_seq_event_t& event)
    {
        // Addressed to whoever is subscribed to the port, and delivered at once without a
        // sequencer queue, because run has already waited for the due time.
        snd_seq_ev_set_source (&event, (unsigned char) port);
        snd_seq_ev_set_subs (&event);
        snd_seq_ev_set_direct (&event);

        // The client is non-blocking for its input; a full output pool only delays a reply.
        int result;

        while ((result = snd_seq_event_output_direct (seq, &event)) == -EAGAIN && ! engine.stop)
            usleep (1000);

        if (result < 0 && result != -EAGAIN)
            std::fprintf (stderr, "zundra-emulator: sequencer output failed: %s\n", snd_strerror (result));
    }

    snd_seq_t* seq;
    int port;
    snd_midi_event_t* encoder = nullptr;
    Bytes sysEx;
    bool inSysEx = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Pending> queue;
    bool stopping = false;
    std::thread sender;
};

// Opens the client, then spends its time on the main thread taking events out of the heard ring
// and feeding them to the emulator, whose replies go back through the said ring. Returns 1 if JACK
// cannot be set up, and 0 after a signal or a shutdown of the server.
int runOnJack (const Options& options, Instrument& instrument)
{
    JackWire wire;
    Emulator emulator (options, wire, instrument);

    jack_status_t status {};
    engine.client = jack_client_open (options.name.c_str(), JackNoStartServer, &status);

    if (engine.client == nullptr)
    {
        std::fprintf (stderr, "zundra-emulator: no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }

    // Both rings exist before the client is activated, since process uses them from its first
    // period on.
    engine.heard = jack_ringbuffer_create (1 << 16);
    engine.said = jack_ringbuffer_create (1 << 16);
    engine.input = jack_port_register (engine.client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    engine.output = jack_port_register (engine.client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);

    if (engine.input == nullptr || engine.output == nullptr)
    {
        std::fprintf (stderr, "zundra-emulator: cannot register ports\n");
        return 1;
    }

    jack_set_process_callback (engine.client, process, nullptr);
    jack_on_shutdown (engine.client, onShutdown, nullptr);

    if (jack_activate (engine.client) != 0)
    {
        std::fprintf (stderr, "zundra-emulator: cannot activate\n");
        return 1;
    }

    // Prints the name JACK really gave, which can differ from the one asked for when that is
    // taken. The line is flushed because a program that starts the emulator may wait for it, and
    // output to a file or pipe is otherwise kept in a buffer.
    std::printf ("ready %s\n", jack_get_client_name (engine.client));
    std::fflush (stdout);

    Bytes event;

    while (! engine.stop)
    {
        // Wakes for input, for a signal and for the end of the server. The semaphore may have been
        // posted more often than there is work left, in which case the loop below finds the ring
        // empty.
        sem_wait (&engine.wake);

        uint32_t size = 0;

        // Size and bytes are written one after the other; take an event once it is whole.
        while (jack_ringbuffer_peek (engine.heard, reinterpret_cast<char*> (&size), sizeof (size)) == sizeof (size)
               && jack_ringbuffer_read_space (engine.heard) >= sizeof (size) + size)
        {
            jack_ringbuffer_read_advance (engine.heard, sizeof (size));
            event.resize (size);
            jack_ringbuffer_read (engine.heard, reinterpret_cast<char*> (event.data()), size);
            emulator.heardEvent (event.data(), event.size());
        }

        std::fflush (stdout);
    }

    // Stops the callback before the rings it works on are freed.
    jack_deactivate (engine.client);
    jack_client_close (engine.client);
    jack_ringbuffer_free (engine.heard);
    jack_ringbuffer_free (engine.said);
    return 0;
}

// Opens a sequencer client with one port for both directions. The main thread reads the input and
// the thread of AlsaWire writes the output, both through the same handle. Returns 0 once it is
// told to stop, and 1 if the sequencer or the port is not to be had.
int runOnAlsa (const Options& options, Instrument& instrument)
{
    snd_seq_t* seq = nullptr;

    if (snd_seq_open (&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
    {
        std::fprintf (stderr, "zundra-emulator: no ALSA sequencer\n");
        return 1;
    }

    snd_seq_set_client_name (seq, options.name.c_str());
    // The largest input pool the kernel grants: a burst sent to the instrument waits there.
    snd_seq_set_client_pool_input (seq, 2000);
    const auto port = snd_seq_create_simple_port (seq, (options.name + " MIDI 1").c_str(),
                                                  SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE
                                                      | SND_SEQ_PORT_CAP_SUBS_WRITE | SND_SEQ_PORT_CAP_DUPLEX,
                                                  SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE);

    if (port < 0)
    {
        std::fprintf (stderr, "zundra-emulator: cannot create the sequencer port\n");
        snd_seq_close (seq);
        return 1;
    }

    {
        // Lives in an inner block, so its thread has ended before the handle it writes to is
        // closed.
        AlsaWire wire (seq, port);
        Emulator emulator (options, wire, instrument);

        snd_midi_event_t* decoder = nullptr;
        snd_midi_event_new (16, &decoder);
        // Switches running status off in the decoder, so each channel message comes out with its
        // own status byte.
        snd_midi_event_no_status (decoder, 1);

        std::vector<pollfd> fds ((size_t) snd_seq_poll_descriptors_count (seq, POLLIN));
        snd_seq_poll_descriptors (seq, fds.data(), (unsigned int) fds.size(), POLLIN);

        std::printf ("ready %d:%d\n", snd_seq_client_id (seq), port);
        std::fflush (stdout);

        while (! engine.stop)
        {
            // Short waits: a signal does not always land on this thread.
            poll (fds.data(), fds.size(), 100);

            for (;;)
            {
                snd_seq_event_t* event = nullptr;
                const auto got = snd_seq_event_input (seq, &event);

                if (got == -ENOSPC)
                {
                    std::fprintf (stderr, "zundra-emulator: sequencer input overflow, events lost\n");
                    continue;
                }

                // The handle does not block, so an empty input shows as an error code. Leaving the
                // loop only then empties the input after each poll.
                if (got < 0 || event == nullptr)
                    break;

                if (event->type == SND_SEQ_EVENT_SYSEX)
                {
                    emulator.heardEvent (static_cast<const uint8_t*> (event->data.ext.ptr), event->data.ext.len);
                }
                else
                {
                    unsigned char bytes[16];
                    // Each event is decoded by itself, with nothing carried over from the one
                    // before. SysEx does not come this way, so 16 bytes are enough.
                    snd_midi_event_reset_decode (decoder);
                    const auto count = snd_midi_event_decode (decoder, bytes, sizeof (bytes), event);

                    if (count > 0)
                        emulator.heardEvent (bytes, (size_t) count);
                }
            }

            std::fflush (stdout);
        }

        snd_midi_event_free (decoder);
    }

    snd_seq_close (seq);
    return 0;
}

// A raw MIDI device: replies leave as plain bytes from a thread of their own when due. The
// device can go away under both threads (the gadget unbound); bytes due then are dropped, as
// a cable that is not there drops them.
class RawMidiWire : public Wire
{
public:
    RawMidiWire() { sender = std::thread ([this] { run(); }); }

    ~RawMidiWire() override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wake.notify_all();
        sender.join();
    }

    uint64_t now() override
    {
        return (uint64_t) std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void send (const Bytes& event, uint64_t due) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            // While there is no device a reply is dropped and not queued, so that old answers do
            // not come out when the cable is back.
            if (device < 0)
                return;

            queue.push_back ({ due, event });
        }

        wake.notify_all();
    }

    /** The device the replies go to from now on; -1 while there is none (queued replies go). */
    void setDevice (int fd)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        device = fd;

        if (fd < 0)
            queue.clear();
    }

private:
    struct Pending
    {
        uint64_t due;
        Bytes bytes;
    };

    // Like the sending thread for the sequencer, it waits for the first event to fall due, but it
    // has to expect that the device changes or vanishes while it writes.
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        while (! stopping)
        {
            if (queue.empty())
            {
                wake.wait (lock);
                continue;
            }

            const auto due = queue.front().due;
            const auto at = now();

            if (due > at)
            {
                wake.wait_for (lock, std::chrono::microseconds (due - at));
                continue;
            }

            const auto bytes = std::move (queue.front().bytes);
            queue.pop_front();
            const auto fd = device;

            // Written under the lock, so setDevice cannot close the device in the middle.
            size_t done = 0;

            while (done < bytes.size() && ! stopping && fd >= 0)
            {
                const auto written = ::write (fd, bytes.data() + done, bytes.size() - done);

                // The driver may take only some of the bytes; the loop goes on with the rest.
                if (written > 0)
                {
                    done += (size_t) written;
                    continue;
                }

                if (written < 0 && errno != EAGAIN && errno != EINTR)
                    break; // gone: the reader notices and closes it

                // The host reads nothing for now: wait for room without holding up setDevice.
                lock.unlock();
                pollfd out { fd, POLLOUT, 0 };
                poll (&out, 1, 50);
                lock.lock();

                // The lock was open during the poll, so the reader may have called setDevice in
                // the meantime. If the descriptor is no longer the same, the rest of this event is
                // dropped.
                if (device != fd)
                    break;
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Pending> queue;
    int device = -1;
    bool stopping = false;
    std::thread sender;
};

// The outer loop runs once for each time the device is present, the inner one reads from it until
// it goes. A device that cannot be opened at the start is an error and returns 1; one that goes
// later is waited for.
int runOnRawMidi (const Options& options, Instrument& instrument)
{
    const auto& path = options.rawMidi;
    // Opened without blocking, so that a read or write cannot hold up either thread; both wait in
    // poll with a time limit.
    auto fd = ::open (path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
    {
        std::fprintf (stderr, "zundra-emulator: cannot open %s: %s\n", path.c_str(), std::strerror (errno));
        return 1;
    }

    RawMidiWire wire;
    Emulator emulator (options, wire, instrument);
    uint8_t bytes[512];

    while (! engine.stop)
    {
        // The kernel starts the device's input at the first poll or read, and the gadget
        // drops what the host sends until then: started before anyone is told it is ready.
        pollfd start { fd, POLLIN, 0 };
        poll (&start, 1, 0);
        wire.setDevice (fd);
        std::printf ("ready %s\n", path.c_str());
        std::fflush (stdout);

        while (! engine.stop)
        {
            // Short waits: a signal does not always land on this thread.
            pollfd in { fd, POLLIN, 0 };

            // A timeout and an interruption by a signal both lead back to the test of the stop
            // flag.
            if (poll (&in, 1, 100) <= 0)
                continue;

            const auto got = ::read (fd, bytes, sizeof (bytes));

            if (got > 0)
                emulator.heardEvent (bytes, (size_t) got);
            else if (got == 0 || (errno != EAGAIN && errno != EINTR))
                break;

            std::fflush (stdout);
        }

        // The device went (the cable pulled) or the emulator stops. Closing at once lets the
        // driver free the card, so the device can come back under the same name.
        wire.setDevice (-1);
        ::close (fd);
        // Marks the descriptor as closed, so the check after the loop does not close it a second
        // time when the emulator stops here.
        fd = -1;
        emulator.lineInterrupted();

        if (engine.stop)
            break;

        std::printf ("gone %s\n", path.c_str());
        std::fflush (stdout);

        // Tries again every 20 ms until the device is back or the emulator is told to stop. The
        // outer loop then announces it with another ready line.
        while (! engine.stop && (fd = ::open (path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0)
            usleep (20000);
    }

    // Reached with an open device when the stop came just after the device had been opened again.
    if (fd >= 0)
        ::close (fd);

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;

    if (! parseOptions (argc, argv, options))
    {
        usage();
        return 2;
    }

    Instrument instrument;

    // When the file cannot be loaded, it is written with the initial contents, so it exists from
    // the start and not only after the first write.
    if (! options.stateFile.empty() && ! instrument.load (options.stateFile))
        instrument.save (options.stateFile);

    // Comes before the handlers are installed, because onSignal posts this semaphore.
    sem_init (&engine.wake, 0, 0);
    std::signal (SIGTERM, onSignal);
    std::signal (SIGINT, onSignal);

    // A raw MIDI device takes precedence over the sequencer when both are asked for; JACK is used
    // when neither is.
    const auto result = ! options.rawMidi.empty() ? runOnRawMidi (options, instrument)
                        : options.alsa            ? runOnAlsa (options, instrument)
                                                  : runOnJack (options, instrument);

    // After a failed start the state file is left alone. The result becomes the exit code: 0 after
    // a normal stop, 1 when the transport could not be opened.
    if (result == 0)
        instrument.save (options.stateFile);

    return result;
}
