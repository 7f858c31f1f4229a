#pragma once

#include <cstddef>
#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>

/** Every parser of outside data, as a function over bytes. The libFuzzer targets call these,
    and so does the normal test suite, which replays the seeds and every input a campaign
    ever found (fuzz/regressions). */
namespace zundra_fuzz
{
struct Target
{
    const char* name;
    void (*run) (const uint8_t* data, size_t size);
    /** Inputs made by the program's own writers. */
    std::vector<juce::MemoryBlock> (*makeSeeds)();
};

const std::vector<Target>& targets();
const Target* findTarget (const juce::String& name);
} // namespace zundra_fuzz
