#include "file/SnapshotWriter.h"
#include "file/SafeFileWriter.h"

namespace file
{
SnapshotWriter::SnapshotWriter (SnapshotHistory h, std::function<void (const juce::File&)> w)
    : juce::Thread ("SnapshotWriter"), history (std::move (h)), warning (std::move (w))
{
    startThread (juce::Thread::Priority::low);
}

SnapshotWriter::~SnapshotWriter()
{
    signalThreadShouldExit();
    workArrived.signal();
    stopThread (-1);
}

void SnapshotWriter::keep (const x47263_data::LibraryData& library, std::vector<int> slots, const juce::String& kind)
{
    {
        const juce::ScopedLock sl (lock);
        // The time of the reception, not of the write that may follow it later.
        jobs.push_back ({ library, std::move (slots), kind, juce::Time::getCurrentTime(), nullptr });
        idle.reset();
    }
    workArrived.signal();
}

SnapshotHistory::Outcome SnapshotWriter::keepAndWait (const x47263_data::LibraryData& library, std::vector<int> slots,
                                                      const juce::String& kind)
{
    auto waiting = std::make_shared<std::promise<SnapshotHistory::Outcome>>();
    auto outcome = waiting->get_future();
    {
        const juce::ScopedLock sl (lock);
        jobs.push_back ({ library, std::move (slots), kind, juce::Time::getCurrentTime(), waiting });
        idle.reset();
    }
    workArrived.signal();
    return outcome.get();
}

bool SnapshotWriter::waitUntilIdle (int timeoutMilliseconds)
{
    return idle.wait ((double) timeoutMilliseconds);
}

void SnapshotWriter::run()
{
    // What snapshots killed mid-write left, once at start-up.
    SafeFileWriter::removeLeftTemporaryFiles (history.getFolder());

    for (;;)
    {
        Job job;
        bool haveJob = false;
        {
            const juce::ScopedLock sl (lock);

            if (jobs.empty())
            {
                idle.signal();

                if (threadShouldExit())
                    return;
            }
            else
            {
                job = std::move (jobs.front());
                jobs.pop_front();
                haveJob = true;
            }
        }

        if (! haveJob)
        {
            workArrived.wait (-1.0);
            continue;
        }

        juce::File written;
        const auto outcome = history.add (job.library, job.slots, job.kind, job.time, &written);

        if (job.waiting != nullptr)
            job.waiting->set_value (outcome);
        else if (outcome == SnapshotHistory::Outcome::failed && ! std::exchange (warned, true) && warning)
            warning (history.getFolder());

        if (onWritten)
            onWritten (written);
    }
}
} // namespace file
