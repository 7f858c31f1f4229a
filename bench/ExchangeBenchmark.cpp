// Round trip of one exchange with the emulator on a private JACK server, reported in
// process periods (64 frames at 48 kHz, 1.33 ms nominal) as JACK counts them: frames the
// server processed during the exchange, divided by 64. The dummy driver's periods run a
// little longer than nominal, so this is the fair measure; wall time is reported too.
// The frames are counted at cycle starts (jack_last_frame_time): jack_frame_time estimates
// the frames between them and steps back when a late cycle begins, which made an unsigned
// difference wrap.
//
// Exchanges run back to back, as in a library reception: a reply is read in one process
// cycle, so the next request can leave only in the next, one period later. The emulator
// answers from its own thread, which costs two more periods (it hears the request in the
// next cycle and its reply goes out in the one after). Three periods is therefore the
// floor of this set-up; what the librarian adds shows as the excess over 3.

#include "midi/MidiCommunicationTask.h"
#include "midi/MidiDeviceManager.h"
#include "midi/platform/JackMidiService.h"
#include "support/JackTestServer.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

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
        clock = jack_client_open ("zundra-bench-clock", JackNoStartServer, nullptr);

        if (clock != nullptr)
            jack_activate (clock);
    }

    ~Setup()
    {
        if (clock != nullptr)
            jack_client_close (clock);
    }

    testing_support::PrivateJackServer server { 64 };
    jack_client_t* clock = nullptr;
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

    if (s.manager == nullptr || ! s.manager->arePortsOpen() || s.clock == nullptr)
    {
        state.SkipWithError ("no JACK server or emulator");
        return;
    }

    double total = 0, frames = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto startFrame = jack_last_frame_time (s.clock);
        const auto result = exchange (s.manager->getPort());
        frames += (double) (jack_nframes_t) (jack_last_frame_time (s.clock) - startFrame);
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (result != x47263_midi::MidiCommunicationNoError)
        {
            state.SkipWithError (("exchange failed: " + std::to_string ((int) result)).c_str());
            break;
        }
    }

    const auto count = (double) std::max<int64_t> (1, state.iterations());
    state.counters["periods"] = frames / count / 64.0;
    state.counters["nominal_periods"] = total / count / periodSeconds;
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
