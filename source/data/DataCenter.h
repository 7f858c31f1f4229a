#pragma once

#include "foundation/Singleton.h"
#include "data/PresetData.h"
#include <juce_events/juce_events.h>

namespace x47263_data
{
/** Owns the imported presets. The library being edited is the library document's. */
class DataCenter : public Singleton<DataCenter>, public juce::DeletedAtShutdown
{
public:
    PresetLibrary& getPresetLibrary() noexcept { return presets; }
    PresetData& getPreset (int index) { return presets.getPreset (index); }
    ProgramData& getPresetProgram (int preset, int index) { return presets.getPreset (preset).getProgram (index); }

private:
    PresetLibrary presets;
};
} // namespace x47263_data
