#pragma once

#include <juce_core/juce_core.h>

namespace x47263_application
{
/** The document a command line names: the first library, program, preset or SysEx file in it. */
struct CommandLineDocument
{
    enum class Kind
    {
        none,
        library,
        program,
        preset,
        sysEx
    };

    Kind kind = Kind::none;
    juce::File file;
};
} // namespace x47263_application
