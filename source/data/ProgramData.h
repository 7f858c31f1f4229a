#pragma once

#include "data/Data.h"
#include <array>
#include <optional>
#include <juce_core/juce_core.h>

namespace x47263_data
{
/** Prints the diagnostic line of an index that names no program ("<what>: <index>"). */
void reportIndexError (const char* what, int index);

/** The program at an index of a fixed array, or, outside it, the spare after the diagnostic
    line: a wrong index never reaches memory that is not a program. */
template <typename Programs, typename Spare>
auto& programOrSpare (Programs& programs, int index, Spare& spare, const char* what)
{
    if (index < 0 || index >= (int) programs.size())
    {
        reportIndexError (what, index);
        return spare;
    }

    return programs[(size_t) index];
}

/** The instrument's program block: the librarian reads a few fields and keeps every other byte. */
constexpr int programBinarySize = 80;
using ProgramBinary = std::array<juce::uint8, programBinarySize>;

namespace ProgramField
{
constexpr int name = 16;
constexpr int nameLength = 16;
constexpr int tempo = 42;
constexpr int scale = 56;
constexpr int vco1Mode = 57;
constexpr int vco2Mode = 58;
constexpr int repeat = 63;
} // namespace ProgramField

/** The content of every new program and of every slot after New. */
const ProgramBinary& getInitialProgram() noexcept;

/** Beats per minute for a tempo index 0 to 255. */
int getTempoForIndex (int index) noexcept;

/** The librarian's own texts about a program. */
class ProgramInformation
{
public:
    static constexpr const char* elementName = "zundra_ProgramInformation";
    /** The longest author the table's editor takes. */
    static constexpr int maxAuthorLength = 32;

    juce::String Programmer;
    juce::String Comment;

    /** False when the element is not a program information element; missing children leave
        their text as it was. */
    bool readFromXml (const juce::XmlElement& element);
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** The document in the standard text form, UTF-8, without a terminator. */
    juce::String toXmlText() const;

    bool operator== (const ProgramInformation& other) const
    {
        return Programmer == other.Programmer && Comment == other.Comment;
    }
};

class ProgramData : public data::Data, public data::SerializableData
{
public:
    static constexpr const char* topTag = "zdrProg";
    static constexpr const char* binaryTag = "zdrPrgD";
    static constexpr const char* informationTag = "zdrPrgI";

    ProgramData();
    ProgramData (const ProgramData&) = default;
    ProgramData& operator= (const ProgramData&) = default;
    ~ProgramData() override = default;

    data::SerializedData serialize() const override;
    bool deserialize (const data::SerializedData& serialized) override;

    ProgramBinary& getBinary() noexcept { return binary; }
    const ProgramBinary& getBinary() const noexcept { return binary; }
    void setBinary (const void* bytes, size_t numBytes);
    void resetBinary() noexcept { binary = getInitialProgram(); }

    ProgramInformation& getInformation() noexcept { return information; }
    const ProgramInformation& getInformation() const noexcept { return information; }

    /** The name as shown: up to the first zero byte or byte with the high bit set. */
    juce::String getName() const;
    /** Stores up to 16 bytes at the name field, padded with zeros. */
    void setNameBytes (const juce::MemoryBlock& nameBytes);

    int getTempoIndex() const noexcept;
    int getTempo() const noexcept { return getTempoForIndex (getTempoIndex()); }
    bool isRepeatOn() const noexcept { return binary[ProgramField::repeat] != 0; }

    juce::String getScaleText() const;
    juce::String getVco1ModeText() const;
    juce::String getVco2ModeText() const;
    juce::String getRepeatText() const;

    /** The characters a program name may hold: those the instrument shows. */
    static const char* nameCharacters() noexcept;
    /** Keeps only the characters a program name may hold, in order. */
    static juce::String filterName (const juce::String& typed);

    /** The name bytes to store for a typed name, or nothing when the filtered name is empty
        or equal to the current name. */
    std::optional<juce::MemoryBlock> nameBytesForTypedName (const juce::String& typed) const;

    bool operator== (const ProgramData& other) const { return binary == other.binary && information == other.information; }
    bool operator!= (const ProgramData& other) const { return ! operator== (other); }

private:
    ProgramBinary binary;
    ProgramInformation information;
};

/** Builds the sectioned form of one program. */
class ProgramDataSerializer
{
public:
    explicit ProgramDataSerializer (const ProgramData& source) : program (source) {}
    data::SerializedData serialize() const;

private:
    const ProgramData& program;
};

/** The program that bytes from the clipboard hold, or nothing when they do not read as a
    program container of a sane size (such a paste pastes nothing). */
std::optional<ProgramData> programFromClipboardBytes (const juce::MemoryBlock& bytes);

/** The first child with this name, compared without case. */
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name);
} // namespace x47263_data
