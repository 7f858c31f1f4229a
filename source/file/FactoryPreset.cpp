#include "file/FactoryPreset.h"
#include "file/PresetFileManager.h"
#include "file/SafeFileWriter.h"
#include <ZundraFactoryPreset.h>

namespace x47263_file
{
juce::MemoryBlock getFactoryPresetData()
{
    return { ZundraFactoryPreset::FactoryPreset_zdrpreset, (size_t) ZundraFactoryPreset::FactoryPreset_zdrpresetSize };
}

bool installFactoryPresetIfNeeded (PresetFileManager& manager, const juce::File& temporaryFolder)
{
    if (manager.hasRegisteredPresets())
        return false;

    const auto temporary = temporaryFolder.getChildFile ("TempPresetData.zdrpreset");

    if (temporary.exists() && ! temporary.deleteFile())
        return false;

    const auto data = getFactoryPresetData();
    const bool written = file::SafeFileWriter::replaceWithData (temporary, data.getData(), data.getSize()) == file::SafeFileWriter::Result::ok;
    const bool imported = written && manager.addPreset (temporary);

    temporary.deleteFile();
    return imported;
}
} // namespace x47263_file
