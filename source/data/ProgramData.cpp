/*
 * Turns an 80-byte program block and its two texts into a sectioned container and back, and
 * decodes a few block fields into the texts shown for them. Saving runs through
 * ProgramDataSerializer; loading runs through deserialize, which clipboard pastes also use. Every
 * program starts as a copy of one constant block, and loading returns to it before sections are
 * applied. A rename takes two steps: nameBytesForTypedName works out the bytes, and setNameBytes
 * stores them.
 */
#include "data/ProgramData.h"
#include "foundation/ApplicationFolders.h"
#include "foundation/BoundedXmlReader.h"
#include <cstdio>

namespace x47263_data
{
void reportIndexError (const char* what, int index)
{
    // The flush after it pushes the line out at once, even when stdout is buffered because it goes
    // to a pipe or file.
    std::printf ("%s: %d\n", what, index);
    std::fflush (stdout);
}

namespace
{
constexpr ProgramBinary initialProgram {
    0x50, 0x52, 0x4F, 0x47, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x69, 0x6E, 0x69, 0x74, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xFF, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x20, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x07, 0x02, 0x0A, 0x03, 0x03, 0x03, 0x00,
};

// One entry for each value of an 8-bit index, from 30 at index 0 to 360 at index 255.
constexpr short tempoTable[256] = {
    30,  31,  33,  34,  35,  36,  38,  39,  40,  42,  43,  44,  45,  47,  48,  49,  51,  52,  53,  54,  56,  57,  58,  60,  61,  62,
    63,  65,  66,  67,  69,  70,  71,  72,  74,  75,  76,  78,  79,  80,  81,  83,  84,  85,  87,  88,  89,  90,  92,  93,  94,  96,
    97,  98,  99,  101, 102, 103, 105, 106, 107, 108, 110, 111, 112, 114, 115, 116, 117, 119, 120, 121, 123, 124, 125, 126, 128, 129,
    130, 132, 133, 134, 136, 137, 138, 139, 141, 142, 143, 145, 146, 147, 149, 150, 151, 152, 154, 155, 156, 158, 159, 160, 162, 163,
    164, 165, 167, 168, 169, 171, 172, 173, 174, 176, 177, 178, 180, 181, 182, 184, 185, 186, 187, 189, 190, 191, 193, 194, 195, 197,
    198, 199, 200, 202, 203, 204, 206, 207, 208, 210, 211, 212, 213, 215, 216, 217, 219, 220, 221, 222, 224, 225, 226, 228, 229, 230,
    232, 233, 234, 235, 237, 238, 239, 241, 242, 243, 245, 246, 247, 248, 250, 251, 252, 254, 255, 256, 258, 259, 260, 261, 263, 264,
    265, 267, 268, 269, 270, 272, 273, 274, 276, 277, 278, 280, 281, 282, 283, 285, 286, 287, 289, 290, 291, 293, 294, 295, 296, 298,
    299, 300, 302, 303, 304, 306, 307, 308, 309, 311, 312, 313, 315, 316, 317, 318, 320, 321, 322, 324, 325, 326, 328, 329, 330, 331,
    333, 334, 335, 337, 338, 339, 341, 342, 343, 344, 346, 347, 348, 350, 351, 352, 354, 355, 356, 357, 359, 360,
};

// In these three tables the position of a text is the value stored in the program's byte, so
// reordering entries would relabel existing programs.
constexpr const char* vco1Modes[] = { "TRI.", "SQU.", "SAW", "CHO1", "CHO2", "MUTE" };
constexpr const char* vco2Modes[] = { "DUET", "MOD1", "MOD2", "MOD3", "NOISE1", "NOISE2" };
constexpr const char* scaleTexts[] = { "32", "16", "8", "4", "2" };

constexpr const char* allowedNameCharacters =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?#$%&'()*+,-./:;<=>@";

// N comes from the array itself, so the range check follows the table when entries are added. With
// the six entries of vco1Modes, index 5 gives "MUTE" and index 6 gives the fallback.
template <size_t N>
juce::String textFromTable (const char* const (&table)[N], int index, const char* fallback)
{
    return index >= 0 && index < (int) N ? table[index] : fallback;
}
} // namespace

const ProgramBinary& getInitialProgram() noexcept { return initialProgram; }

// Clamping keeps the lookup inside the table: -1 reads as index 0 and 300 as index 255.
int getTempoForIndex (int index) noexcept { return tempoTable[juce::jlimit (0, 255, index)]; }

//==============================================================================
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name)
{
    // Looks at direct children only, in document order; deeper descendants are not searched.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

std::optional<ProgramData> programFromClipboardBytes (const juce::MemoryBlock& bytes)
{
    // A program container is about 500 bytes; its information text is the only part that grows.
    constexpr size_t maxClipboardProgramSize = 4 * 1024 * 1024;

    // Checked before the bytes are copied into a SerializedData, so an oversized clipboard costs
    // no second copy.
    if (bytes.isEmpty() || bytes.getSize() > maxClipboardProgramSize)
        return std::nullopt;

    ProgramData program;

    // A failed read may already have changed the program, which is harmless here because this
    // local one is dropped.
    if (! program.deserialize (data::SerializedData (bytes)))
        return std::nullopt;

    return program;
}

//==============================================================================
bool ProgramInformation::readFromXml (const juce::XmlElement& element)
{
    // Tested before either text is touched, so an element with another name changes nothing.
    if (! element.getTagName().equalsIgnoreCase (elementName))
        return false;

    // A child that is present but empty does clear the text; only an absent child keeps the old
    // one.
    if (auto* programmer = findChildIgnoringCase (element, "Programmer"))
        Programmer = programmer->getAllSubText();

    if (auto* comment = findChildIgnoringCase (element, "Comment"))
        Comment = comment->getAllSubText();

    return true;
}

std::unique_ptr<juce::XmlElement> ProgramInformation::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (elementName);
    // A text node even when empty, so the element is written as a pair.
    element->createNewChildElement ("Programmer")->addTextElement (Programmer);
    element->createNewChildElement ("Comment")->addTextElement (Comment);
    return element;
}

juce::String ProgramInformation::toXmlText() const
{
    return createXml()->toString (application::ApplicationFolders::xmlTextFormat());
}

//==============================================================================
ProgramData::ProgramData() : binary (initialProgram) {}

// Whatever the input's length, all 80 bytes are replaced: 60 bytes leave the last 20 at zero, not
// at their initial values, and 100 bytes lose their last 20. The source must not lie inside this
// program's own block, which is cleared before the copy.
void ProgramData::setBinary (const void* bytes, size_t numBytes)
{
    const auto count = std::min<size_t> (numBytes, programBinarySize);
    binary.fill (0);

    // An empty section has no bytes at all (a null pointer), which memcpy may not be given.
    if (count > 0)
        std::memcpy (binary.data(), bytes, count);
}

data::SerializedData ProgramData::serialize() const { return ProgramDataSerializer (*this).serialize(); }

data::SerializedData ProgramDataSerializer::serialize() const
{
    data::SerializedData result;
    data::SerializedSectionDataWriter writer (result);
    writer.addSection (ProgramData::binaryTag, program.getBinary().data(), programBinarySize);

    // Kept in a local because toRawUTF8 returns a pointer into the string, which must live until
    // addSection has written it.
    const auto text = program.getInformation().toXmlText();
    // The byte count leaves out the terminator, so the + 1 stores the closing zero as part of the
    // section.
    writer.addSection (ProgramData::informationTag, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    writer.finish (ProgramData::topTag);
    return result;
}

bool ProgramData::deserialize (const data::SerializedData& serialized)
{
    data::SerializedSectionDataReader reader (serialized);

    if (! reader.parse() || reader.getTag() != topTag)
        return false;

    // From here on the program changes, even if a later section makes the call return false. A
    // container without a binary section ends up with the initial block.
    resetBinary();

    // Sections may come in any order. Unknown tags are passed over, and of two binary sections the
    // later one wins.
    for (const auto& section : reader.getSections())
    {
        if (section.tag == binaryTag)
        {
            setBinary (section.payload.getData(), section.payload.getSize());
        }
        else if (section.tag == informationTag)
        {
            const auto xml = data::parseBoundedXml (section.payload.getData(), section.payload.getSize());

            // Unreadable XML or a wrong root element fails the whole load, not just this section.
            if (xml == nullptr || ! information.readFromXml (*xml))
                return false;
        }
    }

    return true;
}

//==============================================================================
juce::String ProgramData::getName() const
{
    int length = 0;

    // The length limit matters because a name that fills all 16 bytes has no zero after it.
    while (length < ProgramField::nameLength)
    {
        const auto byte = binary[(size_t) (ProgramField::name + length)];

        // Stopping at the high bit leaves plain ASCII, which juce::String expects from a char
        // pointer.
        if (byte == 0 || (byte & 0x80) != 0)
            break;

        ++length;
    }

    return juce::String (reinterpret_cast<const char*> (binary.data() + ProgramField::name), (size_t) length);
}

void ProgramData::setNameBytes (const juce::MemoryBlock& nameBytes)
{
    auto* field = binary.data() + ProgramField::name;
    // Clearing first removes the tail of a longer old name: storing "AB" over "ABCD" must not
    // leave "CD" behind.
    std::fill (field, field + ProgramField::nameLength, 0);
    const auto count = std::min<size_t> (nameBytes.getSize(), ProgramField::nameLength);

    if (count > 0)
        std::memcpy (field, nameBytes.getData(), count);
}

int ProgramData::getTempoIndex() const noexcept
{
    // The field is 16 bits, low byte first, with the index in bits 6 to 13. Bytes 0x40 0x01 make
    // 0x0140, or 320; shifted right by 6 that is index 5, which the table gives as 36 BPM. The
    // other bits are ignored.
    const int field = binary[ProgramField::tempo] | (binary[ProgramField::tempo + 1] << 8);
    return (field >> 6) & 0xff;
}

juce::String ProgramData::getScaleText() const
{
    // Read as signed, so 0xFF becomes -1; that and any value above 4 give "0". A stored 2 gives
    // "8".
    return textFromTable (scaleTexts, (juce::int8) binary[ProgramField::scale], "0");
}

juce::String ProgramData::getVco1ModeText() const { return textFromTable (vco1Modes, binary[ProgramField::vco1Mode], "N.A."); }

juce::String ProgramData::getVco2ModeText() const { return textFromTable (vco2Modes, binary[ProgramField::vco2Mode], "N.A."); }

juce::String ProgramData::getRepeatText() const { return isRepeatOn() ? juce::String (getTempo()) + " BPM" : juce::String ("OFF"); }

const char* ProgramData::nameCharacters() noexcept { return allowedNameCharacters; }

juce::String ProgramData::filterName (const juce::String& typed)
{
    // Other characters are dropped, not replaced, so "A_B" becomes "AB".
    return typed.retainCharacters (allowedNameCharacters);
}

std::optional<juce::MemoryBlock> ProgramData::nameBytesForTypedName (const juce::String& typed) const
{
    const auto filtered = filterName (typed);

    // Tested after filtering, so typing only characters that cannot be stored, such as "__", keeps
    // the old name instead of blanking it.
    if (filtered.isEmpty() || filtered == getName())
        return std::nullopt;

    // Only ASCII survives the filter, so characters and bytes are the same.
    const auto stored = filtered.substring (0, ProgramField::nameLength);
    // The bytes carry no terminator; setNameBytes supplies the zero padding for names shorter than
    // 16.
    return juce::MemoryBlock (stored.toRawUTF8(), (size_t) stored.length());
}
} // namespace x47263_data
