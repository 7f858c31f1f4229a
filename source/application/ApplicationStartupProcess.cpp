#include "application/ApplicationStartupProcess.h"
#include "application/PreferencesData.h"

namespace x47263_application
{
ApplicationStartupProcess::ApplicationStartupProcess()
{
    midi::MidiDeviceManager::getInstance()->addListener (this);
}

ApplicationStartupProcess::~ApplicationStartupProcess()
{
    cancelPendingUpdate();
    if (auto* broadcaster = midi::MidiDeviceManager::getExistingInstance())
        broadcaster->removeListener (this);
}

void ApplicationStartupProcess::handleAsyncUpdate()
{
    midi::MidiDeviceManager::getInstance()->connectPorts();

    if (startupCompleted)
        return;

    if (! documentOpenedAtLaunch && x47263_preferences::PreferencesData::getInstance()->getBool ("AutoReceive", true)
        && libraryReceiver != nullptr)
        libraryReceiver();

    startupCompleted = true;
}
} // namespace x47263_application
