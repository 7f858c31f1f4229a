/*
 * Runs functions on a thread pool, each wrapped in a Job that carries its owner's address.
 * cancel() selects jobs by that address, which is compared but never followed.
 */
#include "foundation/BackgroundJobs.h"

class BackgroundJobs::Job : public juce::ThreadPoolJob
{
public:
    Job (const void* o, std::function<void()> w) : juce::ThreadPoolJob ("Background job"), owner (o), work (std::move (w)) {}

    JobStatus runJob() override
    {
        work();
        return jobHasFinished;
    }

    const void* const owner;

private:
    std::function<void()> work;
};

BackgroundJobs::BackgroundJobs (int threads) : pool (threads) {}

BackgroundJobs::~BackgroundJobs()
{
    // The pool's own destructor gives running jobs only a few seconds.
    pool.removeAllJobs (false, -1);
}

void BackgroundJobs::add (const void* owner, std::function<void()> job)
{
    // The true hands the job to the pool, which deletes it when done or removed.
    pool.addJob (new Job (owner, std::move (job)), true);
}

void BackgroundJobs::cancel (const void* owner)
{
    struct OwnedBy : juce::ThreadPool::JobSelector
    {
        explicit OwnedBy (const void* o) : owner (o) {}
        bool isJobSuitable (juce::ThreadPoolJob* job) override { return static_cast<Job*> (job)->owner == owner; }
        const void* owner;
    };

    OwnedBy selector (owner);
    // Running jobs are not told to stop, and -1 waits for them without limit, so a job cancelling
    // its own owner would wait for itself forever.
    pool.removeAllJobs (false, -1, &selector);
}
