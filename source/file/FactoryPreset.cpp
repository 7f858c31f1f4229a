/*
 * Supplies the built-in preset's display name and data, and imports that preset into an empty
 * PresetFileManager. The import goes by way of a temporary file because addPreset takes a file,
 * not bytes.
 */
#include "file/FactoryPreset.h"
#include "foundation/CTRVResource.h"
#include "file/PresetFileManager.h"
#include "file/SafeFileWriter.h"
#include <ZundraFactoryPreset.h>

namespace x47263_file
{
juce::String presetDisplayName (const x47263_data::PresetInformation& information)
{
    return information.DataID == factoryPresetDataID ? localised ("FactoryPresetName") : information.Name;
}

juce::MemoryBlock getFactoryPresetData()
{
    return { ZundraFactoryPreset::FactoryPreset_zdrpreset, (size_t) ZundraFactoryPreset::FactoryPreset_zdrpresetSize };
}

bool installFactoryPresetIfNeeded (PresetFileManager& manager, const juce::File& temporaryFolder)
{
    if (manager.hasRegisteredPresets())
        return false;

    // A name of its own: two users or two instances share the temporary folder.
    const auto data = getFactoryPresetData();
    const auto temporary = file::SafeFileWriter::createUniqueFile (temporaryFolder, "TempPresetData-", ".zdrpreset", data.getData(), data.getSize());

    // An empty File means that nothing was written, so there is nothing to import or delete.
    if (temporary == juce::File())
        return false;

    const bool imported = manager.addPreset (temporary);
    // Deleted whether or not the import succeeded, hence the result is kept first.
    temporary.deleteFile();
    return imported;
}
} // namespace x47263_file
