#include "FuzzTargets.h"

#include <gtest/gtest.h>

// Every input a fuzzing campaign ever found (fuzz/regressions/<target>/) and every seed goes
// through its parser again on each test run; in the sanitizer build a fault there fails the run.
TEST (FuzzRegressions, EveryFindingAndSeedRunsThroughItsParser)
{
    const juce::File regressions (ZUNDRA_FUZZ_REGRESSIONS_DIR);

    for (const auto& folder : regressions.findChildFiles (juce::File::findDirectories, false))
        EXPECT_NE (zundra_fuzz::findTarget (folder.getFileName()), nullptr) << "no fuzz target is named " << folder.getFileName();

    for (const auto& target : zundra_fuzz::targets())
    {
        SCOPED_TRACE (target.name);
        const auto seeds = target.makeSeeds();
        EXPECT_FALSE (seeds.empty());

        for (const auto& seed : seeds)
            target.run (static_cast<const uint8_t*> (seed.getData()), seed.getSize());

        for (const auto& input : regressions.getChildFile (target.name).findChildFiles (juce::File::findFiles, false))
        {
            SCOPED_TRACE (input.getFileName().toStdString());
            juce::MemoryBlock bytes;
            ASSERT_TRUE (input.loadFileAsData (bytes));
            target.run (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
        }
    }
}
