#include "data/ProgramComparison.h"

namespace x47263_data
{
namespace
{
// The index in the field list of the shown field a byte belongs to, -1 for none.
int shownFieldOf (int offset)
{
    using namespace ProgramField;

    if (offset >= name && offset < name + nameLength)
        return 0;

    return offset == vco1Mode ? 1 : offset == vco2Mode ? 2 : offset == scale ? 3 : offset == repeat ? 4 : -1;
}
} // namespace

bool ProgramComparison::differs() const
{
    return ! otherBytes.empty() || std::any_of (fields.begin(), fields.end(), [] (const Field& f) { return f.differs(); });
}

ProgramComparison ProgramComparison::of (const ProgramData& before, const ProgramData& after)
{
    ProgramComparison comparison;
    comparison.fields = { { "Name", before.getName(), after.getName() },
                          { "VCO1", before.getVco1ModeText(), after.getVco1ModeText() },
                          { "VCO2", before.getVco2ModeText(), after.getVco2ModeText() },
                          { "Scale", before.getScaleText(), after.getScaleText() },
                          { "Repeat", before.getRepeatText(), after.getRepeatText() },
                          { "Author", before.getInformation().Programmer, after.getInformation().Programmer } };

    // A byte is listed unless the change shows in its field's text (a name byte after the
    // name's end changes nothing the table shows, so it is listed).
    for (int offset = 0; offset < programBinarySize; ++offset)
    {
        if (before.getBinary()[(size_t) offset] == after.getBinary()[(size_t) offset])
            continue;

        const auto field = shownFieldOf (offset);

        if (field < 0 || ! comparison.fields[(size_t) field].differs())
            comparison.otherBytes.push_back (offset);
    }

    return comparison;
}

std::vector<SlotComparison> compareLibraries (const LibraryData& before, const LibraryData& after)
{
    std::vector<SlotComparison> slots;

    for (int slot = 0; slot < numLibrarySlots; ++slot)
    {
        const auto& a = before.getProgram (slot);
        const auto& b = after.getProgram (slot);
        slots.push_back ({ slot, a.getName(), b.getName(), a.getBinary() != b.getBinary() });
    }

    return slots;
}
} // namespace x47263_data
