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
    // Once only: later searches (the instrument plugged in again, say) connect by
    // themselves, and the reception below runs a modal loop in which this could come again.
    if (startupCompleted)
        return;

    startupCompleted = true;
    midi::MidiDeviceManager::getInstance()->connectPorts();

    if (! documentOpenedAtLaunch && x47263_preferences::PreferencesData::getInstance()->getBool ("AutoReceive", true)
        && libraryReceiver != nullptr)
        libraryReceiver();
}
} // namespace x47263_application
