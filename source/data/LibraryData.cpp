/*
 * Holds the slot lookup and the binary form of a library: a container with the library tag and one
 * program section per slot, in slot order. Reading relies on that order, because the sections
 * carry no slot number here.
 */
#include "data/LibraryData.h"

namespace x47263_data
{
namespace
{
constexpr const char* slotError = "Program Number Error";
}

ProgramData& LibraryData::getProgram (int slot) { return programOrSpare (slots, slot, spare, slotError); }

const ProgramData& LibraryData::getProgram (int slot) const { return programOrSpare (slots, slot, spare, slotError); }

juce::String LibraryData::getSlotName (int slot)
{
    // Slot 6 gives "A7" (6 + 1) and slot 7 gives "B1" (7 - 6).
    return slot < 7 ? "A" + juce::String (slot + 1) : "B" + juce::String (slot - 6);
}

data::SerializedData LibraryData::serialize() const { return LibraryDataSerializer (*this).serialize(); }

bool LibraryData::deserialize (const data::SerializedData& serialized) { return LibraryDataDeserializer (*this).deserialize (serialized); }

data::SerializedData LibraryDataSerializer::serialize() const
{
    data::SerializedData result;
    data::SerializedSectionDataWriter writer (result);

    for (const auto& program : library.slots)
        writer.addSection (LibraryData::programTag, program.serialize().getBlock());

    writer.finish (LibraryData::topTag);
    return result;
}

bool LibraryDataDeserializer::deserialize (const data::SerializedData& serialized)
{
    data::SerializedSectionDataReader reader (serialized);

    // The tag is checked before anything is reset, so a container of another kind leaves the
    // library unchanged.
    if (! reader.parse() || reader.getTag() != LibraryData::topTag)
        return false;

    for (auto& program : library.slots)
        program.resetBinary();

    int slot = 0;

    for (const auto& section : reader.getSections())
    {
        // Skipped sections do not advance the slot, so programs still fill the slots without gaps.
        if (section.tag != LibraryData::programTag)
            continue;

        // A fifteenth program would ask for slot 14 and so land in the spare. A failure here
        // leaves the earlier slots already replaced.
        if (! library.getProgram (slot++).deserialize (data::SerializedData (section.payload)))
            return false;
    }

    return true;
}
} // namespace x47263_data
