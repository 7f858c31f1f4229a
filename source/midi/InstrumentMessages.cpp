/*
 * Builds the SysEx and short messages sent to the instrument and classifies the SysEx messages
 * received from it. The maker messages share a 7-byte header and a closing 0xF7; dumps carry their
 * 8-bit data between the two, packed into 7-bit bytes. The builders and analyzeMessage must agree
 * on this layout, so a change to an offset, a function byte or a length on one side needs the same
 * change on the other. The functions keep no state between calls.
 */
#include "midi/InstrumentMessages.h"
#include "data/ProgramData.h"
#include "midi/MidiDeviceManager.h"

namespace x47263_midi
{
namespace
{
constexpr int headerSize = 7;

// Fills in the header and the end byte and leaves the bytes between at 0 for the caller.
// totalLength counts both, so it must be at least 8. The family code is split into two 7-bit
// bytes, 0x0245 giving 0x02 and 0x45; analyzeMessage joins them with a shift of 8, so a code with
// bit 7 set in either byte would not match again.
Bytes makeMakerMessage (int channel, int familyCode, uint8_t function, size_t totalLength)
{
    Bytes message (totalLength, 0);
    message[0] = 0xF0;
    message[1] = manufacturerId;
    message[2] = (uint8_t) (0x30 + (channel & 0x0F));
    message[3] = 0x00;
    message[4] = (uint8_t) ((familyCode >> 8) & 0x7F);
    message[5] = (uint8_t) (familyCode & 0x7F);
    message[6] = function;
    message[totalLength - 1] = 0xF7;
    return message;
}

// The low 7 bits go first: 200 becomes 0x48, 0x01, which programNumber in analyzeMakerMessage
// reads back as (1 << 7) | 0x48. Numbers above 16383 lose their upper bits.
void putProgramNumber (Bytes& message, size_t at, int programNumber)
{
    message[at] = (uint8_t) (programNumber & 0x7F);
    message[at + 1] = (uint8_t) ((programNumber >> 7) & 0x7F);
}

// Overwrites bytes in place and never grows the message, so the caller's total length must leave
// room. For a program dump, 80 bytes pack into 92, which fill offsets 9 to 100 and stop just
// before the 0xF7 at 101.
void putPacked (Bytes& message, size_t at, const uint8_t* data, size_t count)
{
    const auto packed = packSevenBit (data, count);
    std::copy (packed.begin(), packed.end(), message.begin() + (std::ptrdiff_t) at);
}

AnalyzedInformation withData (AnalyzedInformation::Type type, const uint8_t* packed, size_t available, size_t count)
{
    AnalyzedInformation info;
    info.type = type;
    const auto bytes = unpackSevenBit (packed, available, count);
    info.data = juce::MemoryBlock (bytes.data(), bytes.size());
    return info;
}
} // namespace

// A full group of 7 takes 8 bytes, and a remainder takes one more than its own size for its lead
// byte. For 80 that is 11 * 8 + 3 + 1 = 92.
size_t packedSize (size_t count) noexcept
{
    return (count / 7) * 8 + (count % 7 != 0 ? count % 7 + 1 : 0);
}

Bytes packSevenBit (const uint8_t* source, size_t count)
{
    Bytes packed;
    packed.reserve (packedSize (count));

    for (size_t group = 0; group < count; group += 7)
    {
        const auto groupSize = std::min<size_t> (7, count - group);
        uint8_t lead = 0;

        // For the group 0x80, 0x01, 0xFF the lead becomes 0x05, and the bytes that follow it are
        // 0x00, 0x01, 0x7F.
        for (size_t k = 0; k < groupSize; ++k)
            lead |= (uint8_t) (((source[group + k] >> 7) & 1) << k);

        packed.push_back (lead);

        for (size_t k = 0; k < groupSize; ++k)
            packed.push_back (source[group + k] & 0x7F);
    }

    return packed;
}

Bytes unpackSevenBit (const uint8_t* packed, size_t packedCount, size_t count)
{
    Bytes result (count, 0);
    size_t position = 0;
    uint8_t lead = 0;

    // Yields 0 once the packed bytes run out, so short input never causes a read past its end.
    const auto next = [&]() -> uint8_t { return position < packedCount ? packed[position++] : 0; };

    for (size_t i = 0; i < count; ++i)
    {
        // A new group begins at every seventh output byte, so its lead byte has to be taken before
        // the data byte read below.
        if (i % 7 == 0)
            lead = next();

        result[i] = (uint8_t) ((((lead >> (i % 7)) & 1) << 7) | next());
    }

    return result;
}

namespace
{
// Reads up to m[6] without a check, relying on analyzeMessage to have refused anything under 8
// bytes. Dumps that are too short come back as broken, without data; longer ones are accepted and
// their surplus is ignored.
AnalyzedInformation analyzeMakerMessage (const uint8_t* m, size_t length)
{
    using T = AnalyzedInformation;
    AnalyzedInformation info;

    const auto programNumber = [&] { return length > 8 ? (int32_t) ((m[8] << 7) | m[7]) : 0; };

    switch (m[6] & 0x7F)
    {
        case 0x0E: info.type = T::globalDumpRequest; break;
        case 0x10: info.type = T::currentProgramDumpRequest; break;
        case 0x23: info.type = T::dataLoadCompleted; break;
        case 0x24: info.type = T::dataLoadError; break;
        case 0x26: info.type = T::statusReply26; break;
        case 0x1C:
            info.type = T::programDumpRequest;
            info.value = programNumber();
            break;
        case 0x40:
            if (length >= 100)
                return withData (T::currentProgramDump, m + headerSize, length - headerSize, x47263_data::programBinarySize);
            info.type = T::broken;
            break;
        case 0x4C:
            // 102 is 7 header bytes, 2 for the program number, 92 packed bytes and the 0xF7. The
            // length passed on includes the 0xF7, but unpacking 80 bytes stops before it.
            if (length >= 102)
            {
                info = withData (T::programDump, m + 9, length - 9, x47263_data::programBinarySize);
                info.value = programNumber();
                return info;
            }
            info.type = T::broken;
            break;
        case 0x51:
            if (length >= 63)
                return withData (T::globalDump, m + headerSize, length - headerSize, globalDataSize);
            info.type = T::broken;
            break;
        default:
            break;
    }

    return info;
}
} // namespace

AnalyzedInformation analyzeMessage (const uint8_t* m, size_t length, int familyCode)
{
    using T = AnalyzedInformation;
    AnalyzedInformation info;

    if (length < 2)
        return info;

    if (m[1] == manufacturerId)
    {
        // A maker message that is too short, has another format byte than 0x30 to 0x3F or belongs
        // to another family stays unrecognised, with channel -1.
        if (length < 8 || (m[2] & 0xF0) != 0x30 || ((m[4] << 8) | m[5]) != familyCode)
            return info;

        info = analyzeMakerMessage (m, length);
        // Set only after the analysis, which returns a fresh value whose channel is still -1.
        info.channel = m[2] & 0x0F;
        return info;
    }

    // The reply is kept whole, header included, and its device byte m[2] is not checked.
    if (m[1] == 0x7E && length == 15 && m[3] == 0x06 && m[4] == 0x02)
    {
        info.type = T::identityReply;
        info.data = juce::MemoryBlock (m, length);
    }

    return info;
}

AnalyzedInformation analyzeMessage (const CTRVMidiMessage& message, int familyCode)
{
    return analyzeMessage (message.getData(), message.getLength(), familyCode);
}

AnalyzedInformation analyzeMessage (const CTRVMidiMessage& message)
{
    return analyzeMessage (message, midi::MidiDeviceManager::getInstance()->getFamilyCode());
}

Bytes makeIdentityRequest()
{
    return { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
}

// Has neither a family code nor a channel, so it does not go through makeMakerMessage.
Bytes makeDeviceSearchRequest (int echoByte)
{
    return { 0xF0, manufacturerId, 0x50, 0x00, (uint8_t) (echoByte & 0x7F), 0xF7 };
}

Bytes makeProgramDumpRequest (int channel, int programNumber, int familyCode)
{
    auto message = makeMakerMessage (channel, familyCode, 0x1C, 10);
    putProgramNumber (message, 7, programNumber);
    return message;
}

Bytes makeProgramDump (int channel, int programNumber, const uint8_t* programData80, int familyCode)
{
    auto message = makeMakerMessage (channel, familyCode, 0x4C, 102);
    putProgramNumber (message, 7, programNumber);
    putPacked (message, 9, programData80, x47263_data::programBinarySize);
    return message;
}

Bytes makeCurrentProgramDump (int channel, const uint8_t* programData80, int familyCode)
{
    auto message = makeMakerMessage (channel, familyCode, 0x40, 100);
    putPacked (message, headerSize, programData80, x47263_data::programBinarySize);
    return message;
}

Bytes makeGlobalDumpRequest (int channel, int familyCode)
{
    return makeMakerMessage (channel, familyCode, 0x0E, 8);
}

Bytes makeGlobalDump (int channel, const uint8_t* globalData48, int familyCode)
{
    auto message = makeMakerMessage (channel, familyCode, 0x51, 63);
    putPacked (message, headerSize, globalData48, globalDataSize);
    return message;
}

// The on flag adds 0x10 to the status: on channel 2, note on is 0x92 and note off is 0x82.
std::array<uint8_t, 3> makeNoteMessage (bool on, int noteNumber, int channel)
{
    return { (uint8_t) (0x80 + (on ? 0x10 : 0) + (channel & 0x0F)), (uint8_t) (noteNumber & 0x7F), 0x7F };
}

// Values are masked, not clamped: 128 is sent as 0.
std::array<uint8_t, 3> makeControlChange (int controller, int value)
{
    return { 0xB0, (uint8_t) (controller & 0x7F), (uint8_t) (value & 0x7F) };
}

const std::array<int, 27>& jigControllerNumbers()
{
    static const std::array<int, 27> numbers { 28, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 72, 73,
                                               76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 74 };
    return numbers;
}
} // namespace x47263_midi
