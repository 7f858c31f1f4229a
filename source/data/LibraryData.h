#pragma once

#include "data/ProgramData.h"

namespace x47263_data
{
constexpr int numLibrarySlots = 14;

/** The instrument's 14 program slots: A1 to A7 are slots 0 to 6, B1 to B7 slots 7 to 13. */
class LibraryData : public data::Data, public data::SerializableData
{
public:
    static constexpr const char* topTag = "zdrLibD";
    static constexpr const char* programTag = "zdrLibP";

    LibraryData() = default;
    LibraryData (const LibraryData& other) { *this = other; }

    /** Copies the 14 slots; each library keeps its own spare. */
    LibraryData& operator= (const LibraryData& other)
    {
        slots = other.slots;
        return *this;
    }

    ~LibraryData() override = default;

    data::SerializedData serialize() const override;
    bool deserialize (const data::SerializedData& serialized) override;

    /** A slot outside 0 to 13 reports "Program Number Error" and gives the spare program. */
    ProgramData& getProgram (int slot);
    const ProgramData& getProgram (int slot) const;

    /** "A1" to "A7", "B1" to "B7". */
    static juce::String getSlotName (int slot);

    bool operator== (const LibraryData& other) const { return slots == other.slots; }

private:
    friend class LibraryDataSerializer;
    friend class LibraryDataDeserializer;

    std::array<ProgramData, numLibrarySlots> slots;
    ProgramData spare;
};

class LibraryDataSerializer
{
public:
    explicit LibraryDataSerializer (const LibraryData& source) : library (source) {}
    data::SerializedData serialize() const;

private:
    const LibraryData& library;
};

class LibraryDataDeserializer
{
public:
    explicit LibraryDataDeserializer (LibraryData& target) : library (target) {}
    bool deserialize (const data::SerializedData& serialized);

private:
    LibraryData& library;
};
} // namespace x47263_data
