#pragma once

#include "foundation/Singleton.h"
#include <functional>
#include <juce_events/juce_events.h>

/** The program's one pool for short background jobs: a folder listed, a snapshot counted, the
    next batch of files read while this one is stored. Work that waits for something (the
    instrument, a file to change, a request) or keeps state between runs belongs on a thread
    owned by the object that uses it instead.

    Each job names its owner, and the owner takes its jobs back before it goes: cancel() drops
    the ones still queued and waits for the running one. Results go to the message thread
    through the owner's ResultInbox.

    The pool's threads are woken by a job being added and end when the pool is deleted, which
    drops what is queued and waits for what runs. The application makes its instance before
    anything that adds jobs, so the shutdown clean-up deletes it after them; a command or a
    test that needs a pool makes one of its own. */
class BackgroundJobs : public Singleton<BackgroundJobs>, public juce::DeletedAtShutdown
{
public:
    explicit BackgroundJobs (int threads = 2);
    ~BackgroundJobs() override;

    /** Any thread. */
    void add (const void* owner, std::function<void()> job);

    /** Drops the owner's queued jobs and waits for its running ones; not from one of them. */
    void cancel (const void* owner);

private:
    class Job;
    juce::ThreadPool pool;

    JUCE_DECLARE_NON_COPYABLE (BackgroundJobs)
};
