// Round trip of one exchange with the emulator on a private JACK server, reported in
// process periods (64 frames at 48 kHz, 1.33 ms): the request leaves in one period, the
// emulator answers from its own thread, and the reply is read in a later one.

#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/JackMidiService.h"
#include "support/JackTestServer.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double periodSeconds = 64.0 / 48000.0;

struct Setup
{
    Setup()
    {
        if (! server.isRunning() || server.startEmulator ("Zundra QX", { "--channel", "1" }) == nullptr)
            return;

        manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::JackMidiService>());
        manager->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
        manager->setAutoScan (false);
        manager->setPortNames ("Zundra QX - midi_out", "Zundra QX - midi_in");
        manager->connectPorts();
    }

    testing_support::PrivateJackServer server { 64 };
    std::unique_ptr<midi::MidiDeviceManager> manager;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

template <typename Exchange>
void measure (benchmark::State& state, Exchange&& exchange)
{
    auto& s = setup();

    if (s.manager == nullptr || ! s.manager->arePortsOpen())
    {
        state.SkipWithError ("no JACK server or emulator");
        return;
    }

    double total = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto result = exchange (s.manager->getPort());
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (result != x47263_midi::MidiCommunicationNoError)
        {
            state.SkipWithError (("exchange failed: " + std::to_string ((int) result)).c_str());
            break;
        }
    }

    // Average length of one exchange in process periods.
    state.counters["periods"] = total / (double) std::max<int64_t> (1, state.iterations()) / periodSeconds;
}

void IdentityExchange (benchmark::State& state)
{
    measure (state, [] (CTRVMidi* port) { return x47263_midi::DeviceInquiry (port, x47263_midi::zundraFamilyCode).execute(); });
}

void ProgramDumpExchange (benchmark::State& state)
{
    x47263_midi::ProgramDataReceiver* receiver = nullptr;
    std::unique_ptr<x47263_midi::ProgramDataReceiver> holder;
    measure (state, [&] (CTRVMidi* port) {
        if (receiver == nullptr)
        {
            holder = std::make_unique<x47263_midi::ProgramDataReceiver> (1, port, x47263_midi::zundraFamilyCode);
            receiver = holder.get();
        }

        return receiver->execute (3);
    });
}
} // namespace

BENCHMARK (IdentityExchange)->UseRealTime()->Unit (benchmark::kMillisecond)->MinTime (3.0);
BENCHMARK (ProgramDumpExchange)->UseRealTime()->Unit (benchmark::kMillisecond)->MinTime (3.0);
BENCHMARK_MAIN();
