#pragma once

#include <juce_core/juce_core.h>

namespace ui
{
/** A file's size as the file lists show it, in the user's language ("100 bytes", "1.2 KB"). */
juce::String describeFileSize (juce::int64 bytes);

/** A file's time as the file lists show it, in the user's language's own order. */
juce::String describeFileTime (juce::Time time);
} // namespace ui
