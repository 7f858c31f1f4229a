#pragma once

#include "data/LibraryData.h"
#include "file/SysExFile.h"
#include "midi/InstrumentMessages.h"
#include <cstdint>
#include <initializer_list>
#include <vector>

/** A small writer of Standard MIDI Files for tests, written from the format's description
    and sharing nothing with the program's reader or writer: events are byte strings, joined
    into tracks and a file by hand, so a test can store SysEx every way the format allows and
    damage any length it likes. */
namespace midi_file_fixtures
{
using Bytes = std::vector<uint8_t>;

inline Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

inline Bytes join (const std::vector<Bytes>& parts)
{
    Bytes all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

/** A variable-length quantity: 7 bits a byte, the high bit set on all but the last. */
inline Bytes quantity (uint32_t value)
{
    Bytes bytes { (uint8_t) (value & 0x7F) };

    while ((value >>= 7) != 0)
        bytes.insert (bytes.begin(), (uint8_t) ((value & 0x7F) | 0x80));

    return bytes;
}

/** An F0 event: the bytes after the message's F0 (with its F7 when the packet ends it). */
inline Bytes f0Event (uint32_t delta, const Bytes& afterF0)
{
    return join ({ quantity (delta), { 0xF0 }, quantity ((uint32_t) afterF0.size()), afterF0 });
}

/** An F7 event: a continuation packet, or an escape of any bytes. */
inline Bytes f7Event (uint32_t delta, const Bytes& bytes) { return join ({ quantity (delta), { 0xF7 }, quantity ((uint32_t) bytes.size()), bytes }); }

inline Bytes metaEvent (uint32_t delta, uint8_t type, const Bytes& data)
{
    return join ({ quantity (delta), { 0xFF, type }, quantity ((uint32_t) data.size()), data });
}

/** A channel event; leave the status out (0) to use running status. */
inline Bytes channelEvent (uint32_t delta, uint8_t status, std::initializer_list<uint8_t> data)
{
    Bytes event = quantity (delta);

    if (status != 0)
        event.push_back (status);

    event.insert (event.end(), data.begin(), data.end());
    return event;
}

inline Bytes bigEndian (uint32_t value, int bytes)
{
    Bytes out;

    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back ((uint8_t) (value >> shift));

    return out;
}

/** A track chunk of the events, with an end-of-track event unless told otherwise. */
inline Bytes track (const std::vector<Bytes>& events, bool endOfTrack = true)
{
    auto body = join (events);

    if (endOfTrack)
        body = join ({ body, metaEvent (0, 0x2F, {}) });

    return join ({ { 'M', 'T', 'r', 'k' }, bigEndian ((uint32_t) body.size(), 4), body });
}

/** The header and the track chunks; the header's track count is the number of tracks unless given. */
inline Bytes midiFile (int format, const std::vector<Bytes>& tracks, int declaredTracks = -1)
{
    const auto count = declaredTracks >= 0 ? (uint32_t) declaredTracks : (uint32_t) tracks.size();
    return join ({ { 'M', 'T', 'h', 'd' }, bigEndian (6, 4), bigEndian ((uint32_t) format, 2), bigEndian (count, 2), bigEndian (480, 2), join (tracks) });
}

/** A library whose slots all differ and use every bit of their bytes. */
inline x47263_data::LibraryData distinctLibrary (int seed = 0)
{
    x47263_data::LibraryData library;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        for (size_t i = 0; i < x47263_data::programBinarySize; ++i)
            library.getProgram (slot).getBinary()[i] = (uint8_t) ((seed * 59 + slot * 101 + (int) i * 37) & 0xFF);

    return library;
}

/** The numbered program dump of a slot, as the program writes it in a .syx file. */
inline Bytes programDump (const x47263_data::LibraryData& library, int slot)
{
    const auto block = x47263_file::makeSysExProgramDumps (library, { slot });
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

inline Bytes editBufferDump (const x47263_data::ProgramData& program)
{
    const auto block = x47263_file::makeSysExEditBufferDump (program);
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

inline Bytes slice (const Bytes& bytes, size_t from, size_t to) { return { bytes.begin() + (std::ptrdiff_t) from, bytes.begin() + (std::ptrdiff_t) to }; }
} // namespace midi_file_fixtures
