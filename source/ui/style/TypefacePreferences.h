#pragma once

#include <juce_core/juce_core.h>

namespace ui
{
/** The typefaces FontLibrary::chooseTypeface takes for a language, the first installed one
    winning: the preferred one, then those that cover the language, then the others. */
juce::StringArray typefacePreferences (bool japanese);
} // namespace ui
