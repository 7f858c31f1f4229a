/*
 * Copies imported preset files into one folder and records them in an XML registry that pairs each
 * DataID with a file name. The registry is loaded once at construction and kept in memory;
 * addPreset changes it there and writes it back as a whole. Copies are written before the registry
 * that mentions them, so a registry on disk does not name a file that failed to copy. File names
 * pass through fileInFolder both when they are chosen and when they are read back from the
 * registry.
 */
#include "file/PresetFileManager.h"
#include "foundation/RegularFile.h"
#include "foundation/ApplicationFolders.h"
#include "foundation/BoundedXmlReader.h"
#include "data/PresetData.h"
#include "file/ProgramFiles.h"
#include "file/SafeFileWriter.h"

namespace x47263_file
{
namespace
{
constexpr const char* registryRootName = "Zundra_PresetInformation";
// Far above any preset file (500 programs and their texts); what is larger is no preset.
constexpr juce::int64 maximumImportedPresetBytes = 64 * 1024 * 1024;

juce::String childText (const juce::XmlElement& parent, const char* name)
{
    auto* child = x47263_data::findChildIgnoringCase (parent, name);
    return child != nullptr ? child->getAllSubText() : juce::String();
}

// The source is loaded completely before the target is touched, so a source that is too large or
// fails to load leaves an existing copy as it was.
bool copyFile (const juce::File& source, const juce::File& target)
{
    juce::MemoryBlock bytes;
    return file::loadRegularFile (source, maximumImportedPresetBytes, bytes).ok()
           && file::SafeFileWriter::replaceWithData (target, bytes.getData(), bytes.getSize()) == file::SafeFileWriter::Result::ok;
}
} // namespace

PresetFileManager::PresetFileManager() : PresetFileManager (application::ApplicationFolders::getPreferencesFolder().getChildFile (presetFolderName))
{
}

PresetFileManager::PresetFileManager (const juce::File& presetFolder) : folder (presetFolder) { loadRegistry(); }

// Creates the folder on demand, even from const methods, so one deleted while the program runs
// comes back at the next access. Failure to create it shows up later, when a file is written.
juce::File PresetFileManager::getPresetFolder() const
{
    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File PresetFileManager::getRegistryFile() const { return getPresetFolder().getChildFile (registryFileName); }

void PresetFileManager::loadRegistry()
{
    const auto file = getRegistryFile();

    if (file.existsAsFile())
        registry = data::parseBoundedXml (file);

    // A missing registry and one that does not parse both become an empty element, so the pointer
    // is never null after construction; getRegistry and the other methods dereference it
    // unchecked.
    if (registry == nullptr)
        registry = std::make_unique<juce::XmlElement> (registryRootName);
}

bool PresetFileManager::saveRegistry() const
{
    return file::SafeFileWriter::replaceWithText (getRegistryFile(), registry->toString (application::ApplicationFolders::xmlTextFormat()))
           == file::SafeFileWriter::Result::ok;
}

// A registry edited by hand must not lead a copy outside the folder.
juce::File PresetFileManager::fileInFolder (const juce::String& fileName) const
{
    // Removing illegal characters also removes path separators, so "../x" becomes "..x", a plain
    // name. A bare ".." survives that step and would mean the parent folder, hence the underscore
    // that makes it "_..".
    auto name = juce::File::createLegalFileName (fileName);

    if (name.isEmpty() || name == "." || name == "..")
        name = "_" + name;

    return getPresetFolder().getChildFile (name);
}

bool PresetFileManager::addPreset (const juce::File& presetFile)
{
    x47263_data::PresetData preset;

    // The file is parsed in full first, both to reject what is no preset and to learn the DataID
    // that decides which copy it replaces.
    if (PresetFileReader (&preset).read (presetFile) != file::ReadErrorNoError)
        return false;

    const auto dataId = preset.getInformation().DataID;

    for (auto* entry : registry->getChildWithTagNameIterator ("Preset"))
    {
        if (! childText (*entry, "DataID").equalsIgnoreCase (dataId))
            continue;

        // The copy keeps its registered file name, so the registry itself does not change and
        // needs no saving.
        if (auto* fileElement = x47263_data::findChildIgnoringCase (*entry, "File"))
            return copyFile (presetFile, fileInFolder (fileElement->getAllSubText()));

        // An entry without a file name: give it the name a new import would get.
        const auto target = fileInFolder (dataId + importedPresetFileExtension);

        if (! copyFile (presetFile, target))
            return false;

        entry->createNewChildElement ("File")->addTextElement (target.getFileName());
        return saveRegistry();
    }

    // The comparison below is with registered files only: an unregistered leftover under this name
    // is simply replaced. DataIDs "A:B" and "AB" both give the legal name "AB", so the second one
    // imported gets a numbered name instead.
    auto target = fileInFolder (dataId + importedPresetFileExtension);

    // Two DataIDs can make the same legal name; never let one overwrite the other's copy.
    for (const auto& registered : getRegisteredPresetFiles())
    {
        if (registered == target)
        {
            target = getPresetFolder().getNonexistentChildFile (target.getFileNameWithoutExtension(), importedPresetFileExtension, false);
            break;
        }
    }

    if (! copyFile (presetFile, target))
        return false;

    auto* entry = registry->createNewChildElement ("Preset");
    entry->createNewChildElement ("DataID")->addTextElement (dataId);
    entry->createNewChildElement ("File")->addTextElement (target.getFileName());

    if (saveRegistry())
        return true;

    // Not registered on disk: undo the import rather than leave a copy nobody lists.
    registry->removeChildElement (entry, true);
    // Runs only for a newly registered file, whose name no other entry uses, so no other preset
    // loses its copy.
    target.deleteFile();
    return false;
}

// Entries without a file name are skipped, so positions in this array need not match the positions
// of the registry's children.
juce::Array<juce::File> PresetFileManager::getRegisteredPresetFiles() const
{
    juce::Array<juce::File> files;

    for (auto* entry : registry->getChildWithTagNameIterator ("Preset"))
        if (auto* fileElement = x47263_data::findChildIgnoringCase (*entry, "File"))
            files.add (fileInFolder (fileElement->getAllSubText()));

    return files;
}
} // namespace x47263_file
