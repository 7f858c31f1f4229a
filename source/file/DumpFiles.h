#pragma once

#include "file/StandardMidiFile.h"
#include "file/SysExFile.h"

/** The instrument's dumps in the other forms musicians share them: Standard MIDI Files and
    hex bytes in text. */
namespace x47263_file
{
constexpr const char* midiFileExtension = ".mid";

/** Reads the SysEx of a Standard MIDI File into the content, one stream per track: an F0 event
    joined with the F7 continuation packets after it, and whole messages inside F7 escapes.
    Anything but ok leaves the content to be thrown away. */
file::StandardMidiFileReader::Result readMidiFileDumps (const void* data, size_t numBytes, SysExContent& content);

/** A Standard MIDI File that sends the dumps (complete F0...F7 messages back to back, as a
    .syx file holds them) one by one, spaced for an instrument on a MIDI cable. */
juce::MemoryBlock makeMidiFileOfDumps (const juce::MemoryBlock& sysExMessages);

/** Reads hex bytes written as text: pairs or single digits in any case, with or without
    0x, between spaces, commas, line breaks or any other punctuation. A word that is not a
    byte (prose, an offset, a line number) breaks a message in progress, so a dump with
    something foreign inside it shows as damaged rather than as a wrong program. Returns the
    number of bytes read; 0 means the text holds no hex bytes at all. */
int readHexTextDumps (const void* utf8Text, size_t numBytes, SysExContent& content);
} // namespace x47263_file
