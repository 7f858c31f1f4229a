#include "data/LibraryData.h"
#include <cstdio>

namespace x47263_data
{
void reportProgramNumberError (int slot)
{
    std::printf ("Program Number Error: %d\n", slot);
    std::fflush (stdout);
}

ProgramData& LibraryData::getProgram (int slot)
{
    if (slot < 0 || slot >= numLibrarySlots)
    {
        reportProgramNumberError (slot);
        return spare;
    }

    return slots[(size_t) slot];
}

const ProgramData& LibraryData::getProgram (int slot) const
{
    if (slot < 0 || slot >= numLibrarySlots)
    {
        reportProgramNumberError (slot);
        return spare;
    }

    return slots[(size_t) slot];
}

juce::String LibraryData::getSlotName (int slot)
{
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

    if (! reader.parse() || reader.getTag() != LibraryData::topTag)
        return false;

    for (auto& program : library.slots)
        program.resetBinary();

    int slot = 0;

    for (const auto& section : reader.getSections())
    {
        if (section.tag != LibraryData::programTag)
            continue;

        if (! library.getProgram (slot++).deserialize (data::SerializedData (section.payload)))
            return false;
    }

    return true;
}
} // namespace x47263_data
