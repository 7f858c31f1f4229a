#include "ui/filebrowser/ProgramFileNaming.h"
#include "data/LibraryData.h"
#include "file/ProgramFiles.h"

namespace ui::ProgramFileNaming
{
namespace
{
// Names come from the instrument: any byte from 1 to 0x7F. Path separators, control
// characters and what other systems forbid are dropped, so the name cannot leave the folder
// or trouble a copy on a memory stick.
juce::String legalName (const juce::String& name)
{
    juce::String result;

    for (auto c : name)
        if (c >= 0x20 && c != 0x7f && juce::String ("/\\:*?\"<>|").indexOfChar (c) < 0)
            result += c;

    return result.trim();
}
} // namespace

juce::File fileFor (const juce::File& folder, int slot, const x47263_data::ProgramData& program)
{
    auto name = x47263_data::LibraryData::getSlotName (slot) + "_" + legalName (program.getName());

    if (const int dot = name.lastIndexOfChar ('.'); dot >= 0)
        name = name.substring (0, dot).trimEnd();

    return folder.getChildFile (name + x47263_file::programFileExtension);
}

juce::File nextFreeSibling (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();

    for (int number = 2;; ++number)
        if (const auto candidate = folder.getChildFile (stem + " " + juce::String (number) + extension); ! candidate.exists())
            return candidate;
}
} // namespace ui::ProgramFileNaming
