// The history folder with 10,000 snapshots: listing it from the file names, newest first, and
// reading one snapshot with the one before it (what a row's "programs that differ" costs when
// it is filled in). The snapshots are hard links to one real snapshot under 10,000 names.
// Then the end of a reception: what handing a snapshot to the writer costs the caller, and the
// time until the snapshot is on disk (compared against the newest one first).

#include "file/SnapshotHistory.h"
#include "file/SnapshotWriter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace
{
constexpr int snapshotCount = 10000;

struct HistoryFolder
{
    HistoryFolder()
    {
        folder.createDirectory();
        const file::SnapshotHistory history (folder);
        x47263_data::LibraryData library;
        juce::File first;
        auto when = juce::Time (2026, 0, 1, 0, 0, 0, 0, true);
        history.add (library, {}, file::SnapshotKind::received, when, &first);

        for (int i = 1; i < snapshotCount; ++i)
        {
            when += juce::RelativeTime::minutes (37);
            const auto name = folder.getChildFile (file::SnapshotHistory::fileNameFor (when, i % 3 == 0 ? file::SnapshotKind::beforeWrite
                                                                                                           : file::SnapshotKind::received));
            ::link (first.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8());
        }
    }

    ~HistoryFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zundra-history-bench", "");
};

HistoryFolder& historyFolder()
{
    static HistoryFolder folder;
    return folder;
}

void listTenThousandSnapshots (benchmark::State& state)
{
    const file::SnapshotHistory history (historyFolder().folder);

    for (auto _ : state)
    {
        const auto entries = history.list();

        if (entries.size() != (size_t) snapshotCount)
            state.SkipWithError ("wrong count");

        benchmark::DoNotOptimize (entries.data());
    }
}

void countOneRowsDifferences (benchmark::State& state)
{
    const auto entries = file::SnapshotHistory (historyFolder().folder).list();

    for (auto _ : state)
    {
        file::Snapshot newer, older;
        file::SnapshotHistory::read (entries[0].file, newer);
        file::SnapshotHistory::read (entries[1].file, older);
        benchmark::DoNotOptimize (file::SnapshotHistory::differingSlots (newer, older).size());
    }
}
void keepASnapshotUntilItIsOnDisk (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zundra-keep-bench", "");
    file::SnapshotWriter writer (file::SnapshotHistory (folder), [] (const juce::File&) {});
    x47263_data::LibraryData library;
    double handOver = 0;
    uint8_t value = 0;

    for (auto _ : state)
    {
        library.getProgram (0).getBinary()[0] = ++value; // a new state each time, so each is written
        const auto start = juce::Time::getHighResolutionTicks();
        writer.keep (library, {}, file::SnapshotKind::received);
        handOver += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        writer.waitUntilIdle (10000);
    }

    state.counters["handOverMicroseconds"] = benchmark::Counter (handOver * 1e6 / (double) state.iterations());
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (keepASnapshotUntilItIsOnDisk)->Unit (benchmark::kMillisecond)->Iterations (50);
BENCHMARK (listTenThousandSnapshots)->Unit (benchmark::kMillisecond);
BENCHMARK (countOneRowsDifferences)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
