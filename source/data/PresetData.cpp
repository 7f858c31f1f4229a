/*
 * Looks up presets and their programs by index, falling back to a spare object so that callers get
 * a valid reference for any index.
 */
#include "data/PresetData.h"

namespace x47263_data
{
namespace
{
constexpr const char* programError = "Preset Program Number Error";
}

ProgramData& PresetData::getProgram (int index) { return programOrSpare (programs, index, spare, programError); }

const ProgramData& PresetData::getProgram (int index) const { return programOrSpare (programs, index, spare, programError); }

PresetData& PresetLibrary::getPreset (int index)
{
    // Index -1 or one equal to the count gives the spare. A reference into the list lasts only
    // until presets are added or cleared.
    return index >= 0 && index < getNumPresets() ? presets[(size_t) index] : spare;
}

const PresetData& PresetLibrary::getPreset (int index) const
{
    return index >= 0 && index < getNumPresets() ? presets[(size_t) index] : spare;
}
} // namespace x47263_data
