#include "midi/AsyncCurrentProgramTransmitter.h"

namespace x47263_midi
{
AsyncCurrentProgramTransmitter::AsyncCurrentProgramTransmitter (std::function<Connection()> connectionToUse)
    : juce::Thread ("AsyncCurrentProgramTransmitter"), connectionProvider (std::move (connectionToUse))
{
}

AsyncCurrentProgramTransmitter::~AsyncCurrentProgramTransmitter()
{
    cancelPendingUpdate();

    // An attempt always ends by its own time-outs, so this wait is bounded even when the
    // first time-out passes.
    while (! stop())
        ;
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

        TransmitCurrentProgramProcess process (sendingProgram, connection);
        process.setThread (this);

        if (! process.isSuccessful (process.run()))
            triggerAsyncUpdate();
    }
}
} // namespace x47263_midi
