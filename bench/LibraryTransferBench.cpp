// A whole library reception (identity inquiry, then programs 0 to 13) and a whole library
// write (14 program dumps, each acknowledged, then the global data read and written back),
// run as the processes run them, against the emulator on a private JACK server (dummy
// driver, 48 kHz). Prints, for replies paced at MIDI DIN speed, the elapsed time against the
// time the exchanged bytes need on a 31250-baud wire; for unpaced replies, the elapsed time;
// and for both, the processor time the librarian spent against the elapsed time.
//
// Usage: zundra_library_transfer_bench [runs, default 5] [period in frames, default 64]
// Run through pw-jack, it measures PipeWire with WirePlumber instead of jackd; the period is
// then the quantum it forces (0: PipeWire's own).

#include "data/LibraryData.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/JackMidiService.h"
#include "support/JackTestServer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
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

enum class Transfer
{
    reception,
    write
};

Measurement transferLibrary (midi::MidiDeviceManager& manager, Transfer transfer)
{
    ByteCounter counter;
    manager.getPort()->addListener (&counter);
    x47263_data::LibraryData library;
    const x47263_midi::Connection connection { manager.getPort(), manager.getFamilyCode() };
    std::unique_ptr<midi::MidiCommunicationProcess> process;

    if (transfer == Transfer::reception)
        process = std::make_unique<x47263_midi::ReceiveLibraryProcess> (library, connection);
    else
        process = std::make_unique<x47263_midi::WriteLibraryProcess> (library, connection);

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
Measurement median (midi::MidiDeviceManager& manager, Transfer transfer, int runs)
{
    std::vector<Measurement> all;

    for (int i = 0; i < runs; ++i)
    {
        all.push_back (transferLibrary (manager, transfer));

        if (! all.back().ok)
            return all.back();
    }

    std::sort (all.begin(), all.end(), [] (auto& a, auto& b) { return a.elapsed < b.elapsed; });
    return all[all.size() / 2];
}

/** The server's name and the period its clients see. */
juce::String describeServer (const testing_support::PrivateJackServer& server)
{
    auto* client = jack_client_open ("zundra-bench-probe", JackNoStartServer, nullptr);

    if (client == nullptr)
        return "no server";

    const auto text = juce::String (server.getKind() == testing_support::JackServerKind::pipeWire ? "PipeWire" : "jackd") + " "
                    + jack_get_version_string() + ", " + juce::String (jack_get_buffer_size (client)) + " frames at "
                    + juce::String (jack_get_sample_rate (client)) + " Hz";
    jack_client_close (client);
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    const int frames = argc > 2 ? std::max (0, std::atoi (argv[2])) : 64;
    testing_support::PrivateJackServer server { frames };

    if (! server.isRunning())
    {
        std::fprintf (stderr, "the JACK server did not start\n");
        return 1;
    }

    std::printf ("%s\n", describeServer (server).toRawUTF8());

    struct Setting
    {
        const char* name;
        juce::StringArray options;
    };

    for (const auto& setting : { Setting { "replies at MIDI DIN speed", { "--din-speed" } }, Setting { "unpaced replies", {} } })
    {
        auto* emulator = server.startEmulator ("Zundra QX", setting.options);
        auto manager = emulator != nullptr ? connect() : nullptr;

        if (manager == nullptr)
        {
            std::fprintf (stderr, "no emulator\n");
            return 1;
        }

        for (const auto transfer : { Transfer::reception, Transfer::write })
        {
            const auto m = median (*manager, transfer, runs);
            const auto* what = transfer == Transfer::reception ? "reception" : "write";

            if (! m.ok)
            {
                std::fprintf (stderr, "the %s failed\n", what);
                return 1;
            }

            const auto wireBoth = (double) (m.sent + m.received) / bytesPerSecondOnDin;
            const auto wireReplies = (double) m.received / bytesPerSecondOnDin;
            const auto paced = setting.options.contains ("--din-speed");

            std::printf ("library %s, %s (median of %d):\n", what, setting.name, runs);
            std::printf ("  bytes: %llu sent, %llu received\n", (unsigned long long) m.sent, (unsigned long long) m.received);
            std::printf ("  elapsed: %.1f ms\n", m.elapsed * 1000.0);
            std::printf ("  wire time of all bytes at 31250 baud: %.1f ms; ratio elapsed / wire = %.3f%s\n", wireBoth * 1000.0,
                         m.elapsed / wireBoth, paced && transfer == Transfer::reception ? " (limit 1.05)" : "");

            if (paced && transfer == Transfer::reception)
                std::printf ("  wire time of the paced replies alone: %.1f ms; ratio = %.3f\n", wireReplies * 1000.0, m.elapsed / wireReplies);
            else if (transfer == Transfer::reception)
                std::printf ("  limit 60 ms; ratio = %.3f\n", m.elapsed / 0.060);

            std::printf ("  processor time: %.1f ms = %.1f %% of the elapsed time (limit 10 %%)\n", m.processor * 1000.0,
                         100.0 * m.processor / m.elapsed);
        }

        manager.reset();
        emulator->stop();
    }

    return 0;
}
