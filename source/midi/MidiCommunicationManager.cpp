#include "midi/MidiCommunicationManager.h"
#include "foundation/ModalDialogState.h"
#include "midi/MidiCommunicationDialog.h"
#include <iostream>

namespace x47263_midi
{
MidiCommunicationManager::MidiCommunicationManager (midi::MidiDeviceManager& devicesToUse)
    : devices (devicesToUse), transmitter ([this] { return connection(); })
{
}

int MidiCommunicationManager::runProcess (midi::MidiCommunicationProcess& process)
{
    // Two exchanges at once would take each other's replies.
    if (! transmitter.stop())
    {
        std::cout << "cannot stop the current program transmission." << std::endl;
        return 1;
    }

    const ui::ScopedModalDialog modal;

    if (modal.wasNested())
        return 1;

    return midi::runCommunicationDialog (process, devices);
}
} // namespace x47263_midi
