#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
/** The emulator's 14 slots and 48 global bytes as it saved them in its state file. */
inline juce::MemoryBlock loadEmulatorState (const juce::File& stateFile)
{
    juce::MemoryBlock bytes;
    stateFile.loadFileAsData (bytes);
    return bytes;
}

/** Where a slot's 80-byte record starts in a state (slot 14: the global data). */
inline const uint8_t* slotIn (const juce::MemoryBlock& stateBytes, int slot)
{
    return static_cast<const uint8_t*> (stateBytes.getData()) + slot * 80;
}
} // namespace testing_support
