#include "midi/AsyncCurrentProgramTransmitter.h"

namespace x47263_midi
{
AsyncCurrentProgramTransmitter::AsyncCurrentProgramTransmitter (std::function<Connection()> connectionToUse)
    : juce::Thread ("AsyncCurrentProgramTransmitter"), connectionProvider (std::move (connectionToUse))
{
}

AsyncCurrentProgramTransmitter::~AsyncCurrentProgramTransmitter()
{
    // A stop cancels the attempt in flight, which ends within one poll of its wait or one
    // SysEx send; the update it may post on failure goes only after the thread has ended.
    while (! stop())
        ;

    cancelPendingUpdate();
}

void AsyncCurrentProgramTransmitter::transmitCurrentProgram (const x47263_data::ProgramData& program)
{
    if (suspended)
        return;

    const auto connection = connectionProvider();
    bool needsStart = false;
    {
        const juce::ScopedLock sl (lock);
        pendingProgram = program;
        pendingConnection = connection;
        pending = true;
        needsStart = ! loopActive;
        loopActive = true;
    }

    // The loop decides to end under the lock, so a request is either taken by it or
    // starts it again; a thread that has just left its loop only has to return first.
    if (needsStart)
    {
        waitForThreadToExit (1000);
        abortRequested = false;
        startThread();
    }
}

bool AsyncCurrentProgramTransmitter::isPending() const
{
    const juce::ScopedLock sl (lock);
    return pending;
}

bool AsyncCurrentProgramTransmitter::stop (int timeoutMilliseconds)
{
    {
        const juce::ScopedLock sl (lock);
        pending = false;
    }

    abortRequested = true;
    signalThreadShouldExit();
    return waitForThreadToExit (timeoutMilliseconds);
}

void AsyncCurrentProgramTransmitter::run()
{
    for (;;)
    {
        Connection connection;
        {
            const juce::ScopedLock sl (lock);

            if (threadShouldExit() || ! pending)
            {
                loopActive = false;
                return;
            }

            pending = false;
            sendingProgram = pendingProgram;
            connection = pendingConnection;
        }

        // The process is made, run and deleted on this thread only, and posts nothing to
        // the message thread; a stop cancels its wait instead of waiting it out.
        connection.abort = &abortRequested;
        TransmitCurrentProgramProcess process (sendingProgram, connection);
        process.disableObserverUpdates();
        process.setThread (this);

        if (! process.isSuccessful (process.run()))
            triggerAsyncUpdate();
    }
}
} // namespace x47263_midi
