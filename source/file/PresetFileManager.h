#pragma once

#include "foundation/Singleton.h"
#include <juce_events/juce_events.h>

namespace x47263_file
{
/** Keeps imported preset files in a private folder, registered by their DataID. */
class PresetFileManager : public Singleton<PresetFileManager>, public juce::DeletedAtShutdown
{
public:
    static constexpr const char* presetFolderName = "Preset Data";
    static constexpr const char* registryFileName = "PresetFileInformation.xml";

    /** Uses "Preset Data" in the preferences folder. */
    PresetFileManager();
    /** Uses the given folder (tests and tools). */
    explicit PresetFileManager (const juce::File& presetFolder);

    /** The folder, created when it does not exist. */
    juce::File getPresetFolder() const;
    juce::File getRegistryFile() const;

    /** Imports a preset file: replaces the copy registered under the same DataID (matched
        without case) or registers a new one. False when the file does not read as a preset
        or cannot be stored. */
    bool addPreset (const juce::File& presetFile);

    const juce::XmlElement& getRegistry() const noexcept { return *registry; }
    bool hasRegisteredPresets() const { return registry->getNumChildElements() > 0; }

    /** The registered files in registry order (names kept inside the preset folder). */
    juce::Array<juce::File> getRegisteredPresetFiles() const;

private:
    void loadRegistry();
    bool saveRegistry() const;
    juce::File fileInFolder (const juce::String& fileName) const;

    juce::File folder;
    std::unique_ptr<juce::XmlElement> registry;
};
} // namespace x47263_file
