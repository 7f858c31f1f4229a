#pragma once

#include "foundation/Singleton.h"
#include "data/LibraryData.h"
#include "data/PresetData.h"
#include <juce_events/juce_events.h>

namespace x47263_data
{
/** Owns the library and the preset list; changes come through the edit actions. */
class DataCenter : public Singleton<DataCenter>, public juce::DeletedAtShutdown
{
public:
    LibraryData& getLibrary() noexcept { return library; }

    /** A slot outside 0 to 13 gives the library's spare, with the diagnostic line. */
    ProgramData& getProgram (int slot) { return library.getProgram (slot); }

    PresetLibrary& getPresetLibrary() noexcept { return presets; }
    PresetData& getPreset (int index) { return presets.getPreset (index); }
    ProgramData& getPresetProgram (int preset, int index) { return presets.getPreset (preset).getProgram (index); }

private:
    LibraryData library;
    PresetLibrary presets;
};
} // namespace x47263_data
