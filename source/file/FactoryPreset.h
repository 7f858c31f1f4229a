#pragma once

#include "data/PresetData.h"

namespace x47263_file
{
class PresetFileManager;

/** The DataID of the preset built into the program. */
constexpr const char* factoryPresetDataID = "ZUNDRAQX-FACTORY-001";

/** The name a preset is shown under: its own, but the built-in preset's in the user's
    language (its file can hold only one). */
juce::String presetDisplayName (const x47263_data::PresetInformation& information);

/** The preset file built into the program. */
juce::MemoryBlock getFactoryPresetData();

/** Imports the built-in preset when the manager has no preset registered: written to a
    uniquely named "TempPresetData-XXXXXX.zdrpreset" in the temporary folder, imported, and
    removed again. Returns true when it was imported. */
bool installFactoryPresetIfNeeded (PresetFileManager& manager,
                                   const juce::File& temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory));
} // namespace x47263_file
