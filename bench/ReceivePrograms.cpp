// Receives the 14 programs from the emulator on the JACK server named by
// JACK_DEFAULT_SERVER, the way a receive-library process does; waiting_cpu.sh times it.

#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/JackMidiService.h"

#include <cstdio>

int main()
{

    midi::MidiDeviceManager manager (std::make_unique<midi::JackMidiService>());
    manager.setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
    manager.setAutoScan (false);
    manager.setPortNames ("Zundra QX - midi_out", "Zundra QX - midi_in");

    if (! manager.connectPorts())
    {
        std::fprintf (stderr, "no emulator\n");
        return 1;
    }

    x47263_midi::DeviceInquiry inquiry (manager.getPort(), manager.getFamilyCode());

    if (inquiry.execute() != x47263_midi::MidiCommunicationNoError)
        return 1;

    x47263_midi::ProgramDataReceiver receiver (inquiry.getChannel(), manager.getPort(), manager.getFamilyCode());

    for (int program = 0; program < 14; ++program)
        if (receiver.execute (program) != x47263_midi::MidiCommunicationNoError)
            return 1;

    std::printf ("received 14 programs\n");
    return 0;
}
