// Writes every fuzz target's seed corpus, made by the program's own writers, into
// OUTPUT/<target>/.
#include "FuzzTargets.h"
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zundra_fuzz_seeds OUTPUT_FOLDER" << std::endl;
        return 2;
    }

    // A relative argument is resolved against the working directory, an absolute one is used as it
    // stands.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    for (const auto& target : zundra_fuzz::targets())
    {
        const auto folder = output.getChildFile (target.name);
        // Emptied first, or a run that makes fewer seeds than the last would leave stale
        // higher-numbered files behind.
        folder.deleteRecursively();

        if (! folder.createDirectory())
            return 1;

        int index = 0;

        // Numbering restarts at seed-0 for each target; a failed write ends the run.
        for (const auto& seed : target.makeSeeds())
            if (! folder.getChildFile ("seed-" + juce::String (index++)).replaceWithData (seed.getData(), seed.getSize()))
                return 1;
    }

    return 0;
}
