/*
 * Chooses the MIDI system and ports from the preferences and passes them to the device manager. A
 * system named on the command line is kept for the run and overrides the stored one until it is
 * forgotten. createMidiDeviceManager must run before anything else asks for the manager.
 */
#include "application/MidiPortPreferences.h"
#include "application/PreferencesData.h"
#include "application/CommandLineProcessor.h"
#include "midi/MidiDeviceManager.h"
#include <optional>

namespace x47263_preferences
{
namespace
{
std::optional<midi::MidiSystem> systemForThisRun;
}

juce::String midiSystemOption (const juce::String& commandLine)
{
    // The first matching token wins: "--midi-system=jack" gives "jack".
    for (auto& token : x47263_application::CommandLineProcessor::tokenise (commandLine))
        if (token.startsWith ("--midi-system="))
            return token.fromFirstOccurrenceOf ("=", false, false);

    return {};
}

midi::MidiSystem preferredMidiSystem()
{
    return midi::midiSystemFromString (PreferencesData::getInstance()->getString ("MidiSystem", "auto"));
}

midi::MidiSystem currentMidiSystem()
{
    return systemForThisRun.value_or (preferredMidiSystem());
}

void forgetMidiSystemForThisRun()
{
    // Only clears the override; the manager learns of the change when applyMidiPortPreferences
    // runs next.
    systemForThisRun.reset();
}

void createMidiDeviceManager (const juce::String& commandLine)
{
    const auto option = midiSystemOption (commandLine);

    // Stored before the manager is made, because currentMidiSystem reads it below.
    if (option.isNotEmpty())
        systemForThisRun = midi::midiSystemFromString (option);

    // Nothing may have made one on the default system before: it would be a second client.
    jassert (midi::MidiDeviceManager::getExistingInstance() == nullptr);

    if (midi::MidiDeviceManager::getExistingInstance() == nullptr)
        midi::MidiDeviceManager::adopt (*new midi::MidiDeviceManager (midi::createSystemMidiService (currentMidiSystem(), midi::MidiOpening::inBackground)));
}

void applyMidiPortPreferences()
{
    auto* preferences = PreferencesData::getInstance();
    auto* manager = midi::MidiDeviceManager::getInstance();

    // A choice on the command line holds for the whole run.
    manager->setMidiSystem (currentMidiSystem());

    // Automatic mode is the default, and stored port names are not read while it is on.
    if (preferences->getBool ("MidiPortAutoScan", true))
    {
        manager->setAutoScan (true);
        return;
    }

    manager->setAutoScan (false);
    manager->setPortNames (preferences->getString ("MidiInPort", {}), preferences->getString ("MidiOutPort", {}));
}
} // namespace x47263_preferences
