#include "application/ApplicationStartupProcess.h"
#include "application/PreferencesData.h"

namespace x47263_application
{
void ApplicationStartupProcess::listenToDevices()
{
    auto* devices = midi::MidiDeviceManager::getInstance();
    devices->removeListener (this);
    devices->addListener (this);
}

ApplicationStartupProcess::~ApplicationStartupProcess()
{
    cancelPendingUpdate();
    if (auto* broadcaster = midi::MidiDeviceManager::getExistingInstance())
        broadcaster->removeListener (this);
}

void ApplicationStartupProcess::handleAsyncUpdate()
{
    auto* devices = midi::MidiDeviceManager::getInstance();

    // Once only: later searches (the instrument plugged in again, say) connect by
    // themselves, and the reception below runs a modal loop in which this could come again.
    if (! startupCompleted)
    {
        startupCompleted = true;
        devices->connectPorts();
        receptionAwaitsInstrument = ! documentOpenedAtLaunch && libraryReceiver != nullptr
                                    && x47263_preferences::PreferencesData::getInstance()->getBool ("AutoReceive", true);
    }

    if (! receptionAwaitsInstrument || ! devices->arePortsOpen())
        return;

    receptionAwaitsInstrument = false;

    if (libraryUntouched == nullptr || libraryUntouched())
        libraryReceiver();
}
} // namespace x47263_application
