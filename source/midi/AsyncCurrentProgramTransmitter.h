#pragma once

#include "data/CurrentProgramData.h"
#include "midi/MidiCommunicationProcesses.h"
#include <atomic>
#include <functional>

namespace x47263_midi
{
/** Sends the current program to the instrument's edit buffer on a thread of its own, so
    selecting a program never waits for the instrument. Only the latest request counts:
    requests made while a transmission is in flight replace each other, and the last one
    goes next. Failures are dropped without a word; the next selection simply tries again.

    Thread "AsyncCurrentProgramTransmitter": owned by the transmitter, started by a request
    when none is in flight. It sends requests until none is pending, then ends; stop() and the
    destructor cancel the transmission in flight and wait for it. */
class AsyncCurrentProgramTransmitter : public juce::Thread,
                                       public juce::AsyncUpdater,
                                       public x47263_data::CurrentProgramHandOver
{
public:
    /** connectionToUse is asked on the message thread, at each request. */
    explicit AsyncCurrentProgramTransmitter (std::function<Connection()> connectionToUse);
    ~AsyncCurrentProgramTransmitter() override;

    /** Message thread. Does nothing while suspended. */
    void transmitCurrentProgram (const x47263_data::ProgramData& program);
    void handOverCurrentProgram (const x47263_data::ProgramData& program) override { transmitCurrentProgram (program); }

    /** While a dialog-driven process runs, selections are not sent, then or later. */
    void setSuspended (bool shouldBeSuspended) noexcept { suspended = shouldBeSuspended; }
    bool isSuspended() const noexcept { return suspended; }

    /** Drops a pending request and cancels a transmission in flight, which then ends
        within a poll of its wait (tens of milliseconds). False when the thread did not end
        within the time-out. */
    bool stop (int timeoutMilliseconds = 1000);

    bool isPending() const;

    void run() override;
    void handleAsyncUpdate() override {}

private:
    std::function<Connection()> connectionProvider;
    bool suspended = false;

    mutable juce::CriticalSection lock;
    bool pending = false;
    bool loopActive = false;
    x47263_data::ProgramData pendingProgram;
    Connection pendingConnection;

    x47263_data::ProgramData sendingProgram;
    std::atomic<bool> abortRequested { false };

    JUCE_DECLARE_NON_COPYABLE (AsyncCurrentProgramTransmitter)
};
} // namespace x47263_midi
