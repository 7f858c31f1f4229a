#pragma once

#include "data/ProgramData.h"

namespace file::index
{
/** The sound of a program as 16 hex digits: a hash of its record without the name, so the
    same sound under another name has the same fingerprint. */
juce::String soundFingerprint (const x47263_data::ProgramBinary& binary);
} // namespace file::index
