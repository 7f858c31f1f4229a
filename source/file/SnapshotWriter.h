#pragma once

#include "file/SnapshotHistory.h"
#include <deque>
#include <functional>
#include <future>
#include <memory>

namespace file
{
/** Keeps snapshots on a thread of its own, so that a reception never waits for the disk and
    never fails because of it. The first failure is reported once; later ones are silent.

    Thread "SnapshotWriter": owned by the writer and started with it. It sleeps until keep()
    queues a snapshot and ends when the writer is deleted, once the queue is written. Snapshots
    are written one at a time in the order they came, which a pool would not keep. */
class SnapshotWriter : private juce::Thread
{
public:
    /** The warning is called on the writer's thread with the folder that could not be written. */
    SnapshotWriter (SnapshotHistory history, std::function<void (const juce::File& folder)> warning);

    /** Writes what is queued before it returns. */
    ~SnapshotWriter() override;

    /** Any thread; copies the library. */
    void keep (const x47263_data::LibraryData& library, std::vector<int> slots, const juce::String& kind);

    /** Any thread but the writer's: keeps the snapshot after what is queued and waits for it.
        A failure here is the caller's to report, not the writer's warning. */
    SnapshotHistory::Outcome keepAndWait (const x47263_data::LibraryData& library, std::vector<int> slots, const juce::String& kind);

    /** For tests and benchmarks: true once everything queued so far is on disk (or failed). */
    bool waitUntilIdle (int timeoutMilliseconds);

    /** Called on the writer's thread after each snapshot, with the new file (none when unchanged). */
    std::function<void (const juce::File&)> onWritten;

    const SnapshotHistory& getHistory() const noexcept { return history; }

private:
    struct Job
    {
        x47263_data::LibraryData library;
        std::vector<int> slots;
        juce::String kind;
        juce::Time time;
        std::shared_ptr<std::promise<SnapshotHistory::Outcome>> waiting; ///< set by keepAndWait
    };

    void run() override;

    const SnapshotHistory history;
    std::function<void (const juce::File&)> warning;
    juce::CriticalSection lock;
    std::deque<Job> jobs;
    bool warned = false; // the writer's thread only
    juce::WaitableEvent workArrived, idle { true };
};
} // namespace file
