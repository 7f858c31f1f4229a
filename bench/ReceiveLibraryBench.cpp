// A whole library reception (identity inquiry, then programs 0 to 13), run as the receive
// process runs it, against the emulator on a private JACK server (dummy driver, 48 kHz,
// 64-frame periods). Prints, for replies paced at MIDI DIN speed, the elapsed time against
// the time the exchanged bytes need on a 31250-baud wire; for unpaced replies, the elapsed
// time; and for both, the processor time the librarian spent against the elapsed time.
// Then a library write that reads every program back, at MIDI DIN speed, with and without
// the reception of what the write replaces before it.

#include "data/LibraryData.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/JackMidiService.h"
#include "support/JackTestServer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace
{
constexpr double bytesPerSecondOnDin = 31250.0 / 10.0; // a start bit, 8 data bits, a stop bit

/** Counts the SysEx bytes that go out and come in. */
struct ByteCounter : CTRVMidiListener
{
    void sysExReceived (CTRVMidi*, const CTRVMidiMessage& message) override { received += message.getLength(); }
    void sysExSent (CTRVMidi*, uint32_t count) override { sent += count; }

    std::atomic<uint64_t> sent { 0 }, received { 0 };
};

double processorSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec / 1e6 + (double) usage.ru_stime.tv_sec
         + (double) usage.ru_stime.tv_usec / 1e6;
}

struct Measurement
{
    double elapsed = 0, processor = 0;
    uint64_t sent = 0, received = 0;
    bool ok = false;
};

using ProcessMaker = std::function<std::unique_ptr<midi::MidiCommunicationProcess> (x47263_midi::Connection)>;

Measurement measure (midi::MidiDeviceManager& manager, const ProcessMaker& make)
{
    ByteCounter counter;
    manager.getPort()->addListener (&counter);
    auto process = make ({ manager.getPort(), manager.getFamilyCode() });

    Measurement m;
    const auto cpuBefore = processorSeconds();
    const auto start = juce::Time::getHighResolutionTicks();
    m.ok = process->run() == x47263_midi::MidiCommunicationNoError;
    m.elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    m.processor = processorSeconds() - cpuBefore;
    manager.getPort()->removeListener (&counter);
    m.sent = counter.sent;
    m.received = counter.received;
    return m;
}

std::unique_ptr<midi::MidiDeviceManager> connect()
{
    auto manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::JackMidiService>());
    manager->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
    manager->setAutoScan (false);
    manager->setPortNames ("Zundra QX - midi_out", "Zundra QX - midi_in");
    return manager->connectPorts() ? std::move (manager) : nullptr;
}

/** The median run of several, by elapsed time. */
Measurement median (midi::MidiDeviceManager& manager, int runs, const ProcessMaker& make)
{
    std::vector<Measurement> all;

    for (int i = 0; i < runs; ++i)
    {
        all.push_back (measure (manager, make));

        if (! all.back().ok)
            return all.back();
    }

    std::sort (all.begin(), all.end(), [] (auto& a, auto& b) { return a.elapsed < b.elapsed; });
    return all[all.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    testing_support::PrivateJackServer server { 64 };

    if (! server.isRunning())
    {
        std::fprintf (stderr, "jackd did not start\n");
        return 1;
    }

    x47263_data::LibraryData received;
    const ProcessMaker receive = [&received] (x47263_midi::Connection c) { return std::make_unique<x47263_midi::ReceiveLibraryProcess> (received, c); };

    x47263_data::LibraryData toWrite;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        toWrite.getProgram (slot).getBinary().fill ((uint8_t) (slot + 1));

    const auto write = [&toWrite] (bool backup) -> ProcessMaker
    {
        return [&toWrite, backup] (x47263_midi::Connection c)
        {
            auto process = std::make_unique<x47263_midi::WriteLibraryProcess> (toWrite, c);

            if (backup)
                process->setBackupKeeper ([] (const x47263_data::LibraryData&, const std::vector<int>&) {});

            return process;
        };
    };

    struct Setting
    {
        const char* name;
        juce::StringArray options;
        ProcessMaker make;
    };

    for (const auto& setting : { Setting { "reception, replies at MIDI DIN speed", { "--din-speed" }, receive },
                                 Setting { "reception, unpaced replies", {}, receive },
                                 Setting { "write with read-back, replies at MIDI DIN speed", { "--din-speed" }, write (false) },
                                 Setting { "write with read-back and backup, replies at MIDI DIN speed", { "--din-speed" }, write (true) } })
    {
        auto* emulator = server.startEmulator ("Zundra QX", setting.options);
        auto manager = emulator != nullptr ? connect() : nullptr;

        if (manager == nullptr)
        {
            std::fprintf (stderr, "no emulator\n");
            return 1;
        }

        const auto m = median (*manager, runs, setting.make);

        if (! m.ok)
        {
            std::fprintf (stderr, "%s failed\n", setting.name);
            return 1;
        }

        const auto wireBoth = (double) (m.sent + m.received) / bytesPerSecondOnDin;
        const auto wireReplies = (double) m.received / bytesPerSecondOnDin;

        std::printf ("%s (median of %d):\n", setting.name, runs);
        std::printf ("  bytes: %llu sent, %llu received\n", (unsigned long long) m.sent, (unsigned long long) m.received);
        std::printf ("  elapsed: %.1f ms\n", m.elapsed * 1000.0);

        if (setting.options.contains ("--din-speed"))
        {
            std::printf ("  wire time of all bytes at 31250 baud: %.1f ms; ratio elapsed / wire = %.3f (limit 1.05)\n",
                         wireBoth * 1000.0, m.elapsed / wireBoth);
            std::printf ("  wire time of the paced replies alone: %.1f ms; ratio = %.3f\n", wireReplies * 1000.0, m.elapsed / wireReplies);
        }
        else
        {
            std::printf ("  limit 60 ms; ratio = %.3f\n", m.elapsed / 0.060);
        }

        std::printf ("  processor time: %.1f ms = %.1f %% of the elapsed time (limit 10 %%)\n", m.processor * 1000.0,
                     100.0 * m.processor / m.elapsed);

        manager.reset();
        emulator->stop();
    }

    return 0;
}
