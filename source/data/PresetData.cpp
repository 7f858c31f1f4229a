#include "data/PresetData.h"
#include <cstdio>

namespace x47263_data
{
namespace
{
void reportPresetProgramNumberError (int index)
{
    std::printf ("Preset Program Number Error: %d\n", index);
    std::fflush (stdout);
}
} // namespace

ProgramData& PresetData::getProgram (int index)
{
    if (index < 0 || index >= numPresetPrograms)
    {
        reportPresetProgramNumberError (index);
        return spare;
    }

    return programs[(size_t) index];
}

const ProgramData& PresetData::getProgram (int index) const
{
    if (index < 0 || index >= numPresetPrograms)
    {
        reportPresetProgramNumberError (index);
        return spare;
    }

    return programs[(size_t) index];
}

PresetData& PresetLibrary::getPreset (int index)
{
    return index >= 0 && index < getNumPresets() ? presets[(size_t) index] : spare;
}

const PresetData& PresetLibrary::getPreset (int index) const
{
    return index >= 0 && index < getNumPresets() ? presets[(size_t) index] : spare;
}
} // namespace x47263_data
