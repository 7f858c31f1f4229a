/*
 * Gives tests a listener that writes port callbacks down as text and an instrument that replies to
 * MIDI messages by script. The instrument hangs its answer method on a device of the virtual
 * world; from there a message is recorded, matched against the known requests, turned into a list
 * of outgoing messages, bent by the chosen faults and emitted, at once or from a delayed thread.
 * Both helpers keep a mutex around their logs, and tests drain those with the take methods. The
 * fault settings are read without that mutex, so they belong before the traffic they affect.
 */
#pragma once

#include "midi/CTRVMidi.h"
#include "midi/platform/VirtualMidiService.h"
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace testing_support
{
inline juce::String hex (const uint8_t* data, size_t size)
{
    // Group size 0 leaves out the spaces, so the bytes F0 7E become "F07E".
    return juce::String::toHexString (data, (int) size, 0).toUpperCase();
}

inline juce::String hex (const std::vector<uint8_t>& bytes) { return hex (bytes.data(), bytes.size()); }

/** Writes down everything the port layer tells its listeners, one line per call. */
struct RecordingListener : CTRVMidiListener
{
    void shortMessageReceived (CTRVMidi*, const CTRVMidiMessage& m) override { add ("short " + hex (m.getData(), m.getLength())); }
    void sysExReceived (CTRVMidi*, const CTRVMidiMessage& m) override { add ("sysex " + hex (m.getData(), m.getLength())); }
    void sysExBytesReceived (CTRVMidi*, uint32_t count, const uint8_t*) override { add ("bytes " + juce::String (count)); }
    void sysExSent (CTRVMidi*, uint32_t count) override { add ("sent " + juce::String (count)); }
    void midiSetupChanged (CTRVMidi*) override { add ("setup"); }

    void add (const juce::String& line)
    {
        const std::lock_guard<std::mutex> sl (lock);
        lines.add (line);
    }

    // Hands over the lines and leaves an empty list, so a call returns only what arrived since the
    // one before.
    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> sl (lock);
        return std::exchange (lines, {});
    }

    std::mutex lock;
    juce::StringArray lines;
};
} // namespace testing_support

#include "midi/InstrumentMessages.h"

namespace testing_support
{
/** A scripted instrument on a virtual device: answers the identity request, the device
    search and the dump requests, acknowledges dumps, and misbehaves on request. */
struct ScriptedInstrument
{
    ScriptedInstrument (midi::VirtualMidiWorld& world, const juce::String& name = "Zundra QX")
        : device (world.addDevice (name, "MIDI Out", "MIDI In"))
    {
        // Gives the slots differing contents: slot 2, byte 5 is 32 + 15 = 47. The cast wraps at
        // 256, and values above 0x7F occur, which SysEx cannot carry as plain data bytes.
        for (size_t slot = 0; slot < programs.size(); ++slot)
            for (size_t i = 0; i < 80; ++i)
                programs[slot][i] = (uint8_t) (slot * 16 + i * 3);

        for (size_t i = 0; i < global.size(); ++i)
            global[i] = (uint8_t) (0xC0 + i);

        // The handler captures this, so the object must stay where it is; its mutex member already
        // rules out copying and moving.
        device->onReceive = [this] (midi::VirtualMidiWorld::Device& d, const std::vector<uint8_t>& message) { answer (d, message); };
    }

    ~ScriptedInstrument()
    {
        // Destroying a thread that is still joinable ends the process, so the destructor waits
        // until the pending delays have run out.
        for (auto& t : lateReplies)
            t.join();
    }

    void answer (midi::VirtualMidiWorld::Device& d, const std::vector<uint8_t>& m)
    {
        using namespace x47263_midi;
        // The count is per exact byte sequence and starts at 1. It is copied out because the lock
        // ends with this block: the late path below takes the same non-recursive mutex again.
        int timesHeard = 0;
        {
            const std::lock_guard<std::mutex> sl (lock);
            heard.push_back (m);
            timesHeardByRequest[m]++;
            timesHeard = timesHeardByRequest[m];
        }

        // Tested after the recording, so takeHeard still shows what a silent instrument was sent.
        if (silent)
            return;

        std::vector<std::vector<uint8_t>> out;

        // Noise ahead of the answer: active sensing, a status-like message with function 0x26,
        // General MIDI System On, and a dump of program 0 under family 0x0246. It is not split,
        // and it goes out even when the request is not recognised.
        if (unrelatedFirst)
        {
            out.push_back ({ 0xFE });
            out.push_back ({ 0xF0, 0x7D, (uint8_t) (0x30 + channel), 0x00, 0x02, 0x45, 0x26, 0xF7 });
            out.push_back ({ 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 });
            out.push_back (makeProgramDump (channel, 0, programs[0].data(), 0x0246));
        }

        // Cuts a reply into pieces when splitEvery is set: a 15-byte identity reply with
        // splitEvery 4 leaves as 4, 4, 4 and 3 bytes.
        const auto reply = [&] (Bytes bytes) {
            if (splitEvery > 0)
                for (size_t at = 0; at < bytes.size(); at += (size_t) splitEvery)
                    out.push_back ({ bytes.begin() + (std::ptrdiff_t) at, bytes.begin() + (std::ptrdiff_t) std::min (bytes.size(), at + (size_t) splitEvery) });
            else
                out.push_back (std::move (bytes));
        };

        // The high family byte comes first here, while the identity and search replies below send
        // the low one first.
        const auto status = [&] (uint8_t function) { return Bytes { 0xF0, 0x7D, (uint8_t) (0x30 + channel), 0x00, (uint8_t) (family >> 8), (uint8_t) (family & 0x7F), function, 0xF7 }; };

        // The size test comes first and guards the indexing. Byte 2, the device ID, is not
        // compared, so an identity request for another channel is answered too. In the reply the
        // family splits at bit 8 but the member at bit 7: member 200 goes out as 0x48, 0x01.
        if (m.size() == 6 && m[1] == 0x7E && m[3] == 0x06 && m[4] == 0x01)
        {
            reply ({ 0xF0, 0x7E, (uint8_t) channel, 0x06, 0x02, 0x7D, (uint8_t) (family & 0x7F), (uint8_t) (family >> 8),
                     (uint8_t) (member & 0x7F), (uint8_t) (member >> 7), 0x01, 0x00, 0x00, 0x00, 0xF7 });
        }
        else if (m.size() == 6 && m[1] == 0x7D && m[2] == 0x50 && m[3] == 0x00)
        {
            // Byte 4 of the search request is echoed after the channel.
            reply ({ 0xF0, 0x7D, 0x50, 0x01, (uint8_t) channel, m[4], (uint8_t) (family & 0x7F), (uint8_t) (family >> 8),
                     (uint8_t) (member & 0x7F), (uint8_t) (member >> 7), 0x01, 0x00, 0x00, 0x00, 0xF7 });
        }
        else
        {
            // Requests are parsed with the fixed family code, not with the family field, so
            // changing that field alters the replies but not which requests are understood.
            const auto info = analyzeMessage (m.data(), m.size(), zundraFamilyCode);
            using T = AnalyzedInformation;

            if (info.type == T::programDumpRequest)
            {
                // A request for program 5 first brings program 4, whole and unsplit even when
                // other faults are on. Program 0 has no predecessor and gets no stale dump.
                if (staleDumpFirst && info.value > 0)
                    out.push_back (makeProgramDump (channel, info.value - 1, programs[(size_t) (info.value - 1) % 14].data(), family));

                if (info.value == nakProgram)
                    reply (status (0x24));
                else
                {
                    // Numbers beyond the 14 slots reuse their contents: program 20 is sent as
                    // number 20 with the bytes of slot 6.
                    auto dump = makeProgramDump (channel, info.value, programs[(size_t) info.value % 14].data(), family);

                    // Removes the byte before the closing 0xF7, so the message is still terminated
                    // but one byte short.
                    if (shortDumps)
                        dump.erase (dump.end() - 2);

                    reply (dump);
                }
            }
            else if (info.type == T::globalDumpRequest && nakGlobal)
            {
                reply (status (0x24));
            }
            else if (info.type == T::globalDumpRequest)
            {
                auto dump = makeGlobalDump (channel, global.data(), family);

                if (shortDumps)
                    dump.erase (dump.end() - 2);

                reply (dump);
            }
            else if (info.type == T::programDump || info.type == T::currentProgramDump || info.type == T::globalDump)
            {
                // Keeps the contents so that a later request returns them, even if the dump is
                // then refused through nakProgram. Current-program and global dumps are
                // acknowledged without being stored.
                if (info.type == T::programDump && info.value < 14)
                    std::memcpy (programs[(size_t) info.value].data(), info.data.getData(), 80);

                if (brokenAcknowledge)
                    reply ({ 0xF0, 0x7D, (uint8_t) (0x30 + channel), 0x00, 0x02, 0x45, 0x4C, 0x00, 0x00, 0xF7 }); // a dump far too short
                else
                    reply (status (info.type == T::programDump && info.value == nakProgram ? 0x24 : 0x23));
            }
        }

        if (out.empty())
            return;

        if (duplicateReplies)
        {
            // The count is fixed first because the list grows in the loop. Replies A, B become A,
            // B, A, B.
            const auto count = out.size();

            for (size_t i = 0; i < count; ++i)
                out.push_back (out[i]);
        }

        // A function giving -1 when the count is 1 and 0 otherwise loses the first request and
        // answers the repeat.
        const auto delay = replyDelay != nullptr ? replyDelay (m, timesHeard) : 0;

        if (delay < 0)
            return; // lost on the way

        if (delay == 0)
        {
            d.emit (std::move (out));
            return;
        }

        // The thread owns the messages and shares the device; the lambda is mutable so that it can
        // move the messages on.
        const std::lock_guard<std::mutex> sl (lock);
        lateReplies.emplace_back ([device = device, delay, out = std::move (out)]() mutable {
            std::this_thread::sleep_for (std::chrono::milliseconds (delay));
            device->emit (std::move (out));
        });
    }

    std::vector<std::vector<uint8_t>> takeHeard()
    {
        const std::lock_guard<std::mutex> sl (lock);
        return std::exchange (heard, {});
    }

    std::shared_ptr<midi::VirtualMidiWorld::Device> device;
    std::array<std::array<uint8_t, 80>, 14> programs {};
    std::array<uint8_t, 48> global {};
    int channel = 5;
    int family = x47263_midi::zundraFamilyCode;
    int member = x47263_midi::zundraMemberCode;
    int nakProgram = -1;
    bool nakGlobal = false;
    bool silent = false;
    bool shortDumps = false;
    bool brokenAcknowledge = false;
    bool unrelatedFirst = false;
    int splitEvery = 0;

    // Faults of a real desk: every reply twice (a thru loop), the previous program's dump
    // before each requested one, and replies late or lost: replyDelay gets the request
    // and how often it was heard, and gives milliseconds (0 at once, -1 never).
    bool duplicateReplies = false;
    bool staleDumpFirst = false;
    std::function<int (const std::vector<uint8_t>&, int)> replyDelay;
    std::map<std::vector<uint8_t>, int> timesHeardByRequest;
    std::vector<std::thread> lateReplies;

    // Guards heard, timesHeardByRequest and lateReplies while messages are being answered.
    std::mutex lock;
    std::vector<std::vector<uint8_t>> heard;
};
} // namespace testing_support
