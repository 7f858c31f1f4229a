#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

namespace file
{
/** Reads the SysEx of a Standard MIDI File (formats 0, 1 and 2). Every length and quantity is
    checked against the bytes that are there, so a damaged file ends in an error after one
    pass over it, never in a long loop or a large allocation.

    SysEx events are handed over as they are stored: an F0 event's bytes go out after an F0,
    an F7 event's bytes (a continuation packet of an unfinished F0 event, or an escape that
    may hold whole F0...F7 messages) as they are. Reassembling them is the handler's job,
    with one byte stream per track. Channel, meta and system events are skipped; running
    status is followed. The framework's MidiFile is not used: it loses bytes of SysEx stored
    in more than one event. */
class StandardMidiFileReader
{
public:
    enum class Result
    {
        ok,
        notAMidiFile,     ///< no "MThd" header at the start
        unsupportedFormat,///< a format other than 0, 1 or 2
        cutShort,         ///< the file ends inside a header, a track or an event
        lengthPastEnd,    ///< a chunk or an event claims more bytes than there are
        endlessQuantity,  ///< a variable-length quantity longer than four bytes
        missingTracks,    ///< fewer tracks than the header says
        undefinedEvent,   ///< a data byte with no status to run on, or an undefined status byte
    };

    struct Handler
    {
        virtual ~Handler() = default;
        virtual void trackStarted (int track) { (void) track; }
        /** One SysEx event, in file order within its track: its status (0xF0 or 0xF7) and the
            bytes after its length. */
        virtual void sysExEvent (int track, uint8_t status, const uint8_t* bytes, size_t size) = 0;
        /** The end of a track's bytes: a message still open there is unfinished. */
        virtual void trackEnded (int track) { (void) track; }
    };

    /** One pass over the file's bytes. On an error the handler has seen the events before it. */
    static Result parse (const uint8_t* data, size_t size, Handler& handler);

    /** The localisation key of a result's message. */
    static juce::String getMessageKey (Result result);

    /** Checks the header only: the bytes start as a Standard MIDI File does. */
    static bool looksLikeMidiFile (const void* data, size_t size);
};

/** A format 0 file that plays the messages one after another, each starting no sooner than
    the previous one has passed a MIDI cable (31250 baud, 10 bits a byte) plus a pause the
    receiving instrument gets to store it. */
class StandardMidiFileWriter
{
public:
    static constexpr int pauseAfterMessageMs = 50;
    /** The file counts time in milliseconds: 1000 ticks a quarter note at 60 beats a minute. */
    static constexpr int ticksPerQuarterNote = 1000;
    static constexpr int microsecondsPerQuarterNote = 1000000;

    /** Milliseconds a message of this many bytes takes on a MIDI cable, rounded up. */
    static int wireTimeMs (size_t numBytes);

    /** Each message a complete F0...F7 SysEx message. */
    static juce::MemoryBlock write (const std::vector<std::vector<uint8_t>>& sysExMessages);

    /** The SysEx messages of a byte stream (a .syx file's content), in order. */
    static std::vector<std::vector<uint8_t>> splitSysEx (const void* data, size_t size);
};
} // namespace file
