#include "application/MidiPortPreferences.h"
#include "application/PreferencesData.h"
#include "midi/MidiDeviceManager.h"

namespace x47263_preferences
{
void applyMidiPortPreferences()
{
    auto* preferences = PreferencesData::getInstance();
    auto* manager = midi::MidiDeviceManager::getInstance();

    if (preferences->getBool ("MidiPortAutoScan", true))
    {
        manager->setAutoScan (true);
        return;
    }

    manager->setAutoScan (false);
    manager->setPortNames (preferences->getString ("MidiInPort", {}), preferences->getString ("MidiOutPort", {}));
}
} // namespace x47263_preferences
