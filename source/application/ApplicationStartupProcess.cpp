#include "application/ApplicationStartupProcess.h"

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

    // Receiving the library (command 15) joins here once the commands exist.

    startupCompleted = true;
}
} // namespace x47263_application
