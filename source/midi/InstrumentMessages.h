#pragma once

#include "midi/CTRVMidiMessage.h"
#include <juce_core/juce_core.h>
#include <array>
#include <vector>

namespace x47263_midi
{
constexpr uint8_t manufacturerId = 0x7D;
constexpr int zundraFamilyCode = 0x0245;
constexpr int zundraMemberCode = 0x0003;
constexpr int globalDataSize = 48;

using Bytes = std::vector<uint8_t>;

/** What a received SysEx message is. The numbers are part of the protocol's history and stay. */
struct AnalyzedInformation
{
    enum Type : int32_t
    {
        broken = 0,
        unrecognised = 1,
        identityReply = 3,
        currentProgramDumpRequest = 4,
        currentProgramDump = 5,
        programDumpRequest = 6,
        programDump = 7,
        globalDumpRequest = 8,
        globalDump = 9,
        statusReply26 = 11,
        dataLoadCompleted = 12,
        dataLoadError = 13
    };

    int32_t type = unrecognised;
    int32_t value = 0;
    juce::MemoryBlock data;

    /** The channel nibble of a maker message; -1 for other messages. */
    int32_t channel = -1;
};

/** Groups of 7 bytes, each led by a byte holding their top bits (bit k for the k-th byte). */
Bytes packSevenBit (const uint8_t* source, size_t count);

/** Produces exactly count bytes from packed data; missing packed bytes read as 0. */
Bytes unpackSevenBit (const uint8_t* packed, size_t packedSize, size_t count);

/** The packed size of count bytes: 80 pack into 92, 48 into 55. */
size_t packedSize (size_t count) noexcept;

/** Classifies a complete SysEx message of the instrument (maker messages of the given
    family) or a universal identity reply. */
AnalyzedInformation analyzeMessage (const uint8_t* message, size_t length, int familyCode);
AnalyzedInformation analyzeMessage (const CTRVMidiMessage& message, int familyCode);

/** The same, with the family code held by the MIDI device manager. */
AnalyzedInformation analyzeMessage (const CTRVMidiMessage& message);

// Messages the program sends.
Bytes makeIdentityRequest();
Bytes makeDeviceSearchRequest (int echoByte);
Bytes makeProgramDumpRequest (int channel, int programNumber, int familyCode = zundraFamilyCode);
Bytes makeProgramDump (int channel, int programNumber, const uint8_t* programData80, int familyCode = zundraFamilyCode);
Bytes makeCurrentProgramDump (int channel, const uint8_t* programData80, int familyCode = zundraFamilyCode);
Bytes makeGlobalDumpRequest (int channel, int familyCode = zundraFamilyCode);
Bytes makeGlobalDump (int channel, const uint8_t* globalData48, int familyCode = zundraFamilyCode);

/** Note on or off with velocity 0x7F (also for note off). */
std::array<uint8_t, 3> makeNoteMessage (bool on, int noteNumber, int channel = 0);

/** Control change on channel 0. */
std::array<uint8_t, 3> makeControlChange (int controller, int value);

/** The inspection parameters' controllers, in sending order. */
const std::array<int, 27>& jigControllerNumbers();
} // namespace x47263_midi
