#pragma once

#include "data/ProgramData.h"

namespace file::index
{
/** The sound of a program as 16 hex digits: a hash of its record without the name, so the
    same sound under another name has the same fingerprint. */
juce::String soundFingerprint (const x47263_data::ProgramBinary& binary);

/** The fingerprint as the 64-bit number its 16 hex digits spell, as the databases keep it:
    half the size of the text in a table and its index. */
juce::int64 fingerprintValue (const juce::String& hex);
juce::String fingerprintText (juce::int64 value);
} // namespace file::index
