#pragma once

#include <juce_core/juce_core.h>

namespace x47263_file
{
class PresetFileManager;

/** The preset file built into the program. */
juce::MemoryBlock getFactoryPresetData();

/** Imports the built-in preset when the manager has no preset registered: written to a
    uniquely named "TempPresetData-XXXXXX.zdrpreset" in the temporary folder, imported, and
    removed again. Returns true when it was imported. */
bool installFactoryPresetIfNeeded (PresetFileManager& manager,
                                   const juce::File& temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory));
} // namespace x47263_file
