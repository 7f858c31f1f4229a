#pragma once

#include "data/ProgramData.h"

namespace ui
{
/** Names of the program files written when programs are dropped onto a folder. */
namespace ProgramFileNaming
{
/** The file a slot's program is saved to in a folder: the slot label, "_" and the program's
    name, with everything a file name may not hold removed, the text from the name's last dot
    on dropped and ".zdrprog" appended. The file always lies directly in the folder. */
juce::File fileFor (const juce::File& folder, int slot, const x47263_data::ProgramData& program);

/** The first of "<name> 2.zdrprog", "<name> 3.zdrprog" and so on that does not exist yet. */
juce::File nextFreeSibling (const juce::File& file);
} // namespace ProgramFileNaming
} // namespace ui
