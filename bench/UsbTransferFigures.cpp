// A whole library reception and a whole verified library write (14 program dumps, each
// acknowledged and read back, then the global data read and written back), run as the
// processes run them, over the kernel's USB MIDI driver (the emulator on the USB MIDI gadget
// that scripts/alsa-vm-test makes) and over the sequencer alone (a second emulator, as a
// sequencer client), in the same machine. The two take turns, so that both meet the same load
// of a shared host; prints the median time of each and the median of the turns' ratios
// USB / sequencer.
//
// Usage: zundra_usb_transfer_bench [runs, default 5]

#include "data/LibraryData.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/SystemMidiService.h"
#include "support/ChildProgram.h"
#include "support/TestSupport.h"
#include "support/UsbGadget.h"

#include <algorithm>
#include <cstdio>

namespace
{
enum class Transfer
{
    reception,
    write
};

/** Seconds for one transfer, or a negative number when it failed. */
double transferLibrary (midi::MidiDeviceManager& manager, Transfer transfer)
{
    x47263_data::LibraryData library;
    const x47263_midi::Connection connection { manager.getPort(), manager.getFamilyCode() };
    std::unique_ptr<midi::MidiCommunicationProcess> process;

    if (transfer == Transfer::reception)
        process = std::make_unique<x47263_midi::ReceiveLibraryProcess> (library, connection);
    else
        process = std::make_unique<x47263_midi::WriteLibraryProcess> (library, connection);

    const auto start = juce::Time::getHighResolutionTicks();
    const auto ok = process->run() == x47263_midi::MidiCommunicationNoError;
    const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    return ok ? elapsed : -1.0;
}

/** The ports of one instrument, named as the program shows them. */
std::unique_ptr<midi::MidiDeviceManager> connect (const juce::String& port)
{
    auto manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::SystemMidiService>());
    manager->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
    manager->setAutoScan (false);
    manager->setPortNames (port, port);
    return manager->connectPorts() ? std::move (manager) : nullptr;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    const testing_support::UsbGadget gadget;

    if (! gadget.isMade() || ! ((gadget.isPlugged() || gadget.plug()) && gadget.waitUntilPlugged (10000)))
    {
        std::fprintf (stderr, "no USB gadget to plug in: scripts/alsa-vm-test makes one\n");
        return 1;
    }

    const testing_support::TemporaryFolder folder;
    testing_support::ChildProgram usbInstrument ({ ZUNDRA_EMULATOR_PATH, "--rawmidi", gadget.getDevice(), "--state", (folder / "usb.bin").getFullPathName() },
                                                 folder / "usb.log");
    testing_support::ChildProgram sequencerInstrument (
        { ZUNDRA_EMULATOR_PATH, "--alsa", "--name", "Sequencer QX", "--state", (folder / "sequencer.bin").getFullPathName() },
        folder / "sequencer.log");
    const auto usb = usbInstrument.waitForOutput ("ready") ? connect ("Zundra QX - Zundra QX MIDI 1 (ALSA)") : nullptr;
    const auto sequencer = sequencerInstrument.waitForOutput ("ready") ? connect ("Sequencer QX - Sequencer QX MIDI 1 (ALSA)") : nullptr;

    if (usb == nullptr || sequencer == nullptr)
    {
        std::fprintf (stderr, "no instrument %s\n", usb == nullptr ? "on USB" : "on the sequencer");
        return 1;
    }

    std::printf ("median of %d turns   sequencer alone    USB MIDI driver    USB / sequencer\n", runs);

    for (const auto transfer : { Transfer::reception, Transfer::write })
    {
        std::vector<double> overSequencer, overUsb, ratios;

        for (int i = 0; i < runs; ++i)
        {
            overSequencer.push_back (transferLibrary (*sequencer, transfer));
            overUsb.push_back (transferLibrary (*usb, transfer));

            if (overSequencer.back() < 0 || overUsb.back() < 0)
            {
                std::fprintf (stderr, "a transfer %s failed\n", overUsb.back() < 0 ? "over USB" : "over the sequencer");
                return 1;
            }

            ratios.push_back (overUsb.back() / overSequencer.back());
        }

        std::printf ("%s   %9.1f ms       %9.1f ms       %6.2f\n", transfer == Transfer::reception ? "library reception" : "verified write   ",
                     median (overSequencer) * 1000.0, median (overUsb) * 1000.0, median (ratios));
    }

    return 0;
}
