// A whole library reception and a whole verified library write (14 program dumps, each
// acknowledged and read back, then the global data read and written back), run as the
// processes run them, over the kernel's USB MIDI driver (the emulator on the USB MIDI gadget
// that scripts/alsa-vm-test makes) and over the sequencer alone (the emulator as a sequencer
// client), one after the other in the same machine. Prints the median of each and the ratio
// USB / sequencer. The two instruments carry the same name, so the gadget is plugged in only
// for its own runs.
//
// Usage: zundra_usb_transfer_bench [runs, default 5]

#include "data/LibraryData.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/SystemMidiService.h"
#include "support/ChildProgram.h"
#include "support/UsbGadget.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr const char* instrumentPort = "Zundra QX - Zundra QX MIDI 1 (ALSA)";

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

struct Figures
{
    double reception = -1, write = -1;
    bool ok = false;
};

/** The medians against an emulator started with these arguments; not ok when one failed. */
Figures measure (const juce::StringArray& emulatorArguments, const juce::File& log, int runs)
{
    testing_support::ChildProgram emulator (emulatorArguments, log);

    Figures figures;

    if (! emulator.waitForOutput ("ready"))
        return figures;

    auto manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::SystemMidiService>());
    manager->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
    manager->setAutoScan (false);
    manager->setPortNames (instrumentPort, instrumentPort);

    if (! manager->connectPorts())
        return figures;

    for (const auto transfer : { Transfer::reception, Transfer::write })
    {
        std::vector<double> times;

        for (int i = 0; i < runs; ++i)
        {
            times.push_back (transferLibrary (*manager, transfer));

            if (times.back() < 0)
                return figures;
        }

        std::sort (times.begin(), times.end());
        (transfer == Transfer::reception ? figures.reception : figures.write) = times[times.size() / 2];
    }

    figures.ok = true;
    return figures;
}
} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    const testing_support::UsbGadget gadget;
    const auto folder = juce::File::createTempFile ("zundra-usb-figures");
    folder.createDirectory();
    const auto state = folder.getChildFile ("slots.bin").getFullPathName();

    if (! gadget.isMade() || (gadget.isPlugged() && ! (gadget.unplug() && gadget.waitUntilUnplugged (10000))))
    {
        std::fprintf (stderr, "no USB gadget to use: scripts/alsa-vm-test makes one\n");
        return 1;
    }

    const auto sequencer = measure ({ ZUNDRA_EMULATOR_PATH, "--alsa", "--state", state }, folder.getChildFile ("sequencer.log"), runs);
    const auto plugged = gadget.plug() && gadget.waitUntilPlugged (10000);
    const auto usb = plugged ? measure ({ ZUNDRA_EMULATOR_PATH, "--rawmidi", gadget.getDevice(), "--state", state }, folder.getChildFile ("usb.log"), runs)
                             : Figures {};
    gadget.unplug();
    folder.deleteRecursively();

    if (! sequencer.ok || ! usb.ok)
    {
        std::fprintf (stderr, "a transfer %s failed\n", sequencer.ok ? "over USB" : "over the sequencer");
        return 1;
    }

    std::printf ("median of %d runs    sequencer alone    USB MIDI driver    USB / sequencer\n", runs);
    std::printf ("library reception   %9.1f ms       %9.1f ms       %6.2f\n", sequencer.reception * 1000.0, usb.reception * 1000.0,
                 usb.reception / sequencer.reception);
    std::printf ("verified write      %9.1f ms       %9.1f ms       %6.2f\n", sequencer.write * 1000.0, usb.write * 1000.0,
                 usb.write / sequencer.write);
    return 0;
}
