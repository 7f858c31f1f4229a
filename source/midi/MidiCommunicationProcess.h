#pragma once

#include "foundation/ListenerHolder.h"
#include "midi/MidiCommunicationTask.h"
#include <juce_events/juce_events.h>
#include <atomic>

namespace midi
{
class MidiCommunicationProcessObserver
{
public:
    virtual ~MidiCommunicationProcessObserver() = default;

    /** Message thread; several changes in a row arrive as one call that reads the latest values. */
    virtual void communicationProcessChanged() = 0;
};

/** One user-level operation with the instrument, run on a worker thread. It publishes a
    status text, a detail text and a progress value, and stops at the first error. A
    process is cancelled when the thread that runs it has been asked to exit; it looks
    between steps, never in the middle of an exchange. */
class MidiCommunicationProcess : public ListenerHolder<MidiCommunicationProcessObserver>,
                                 public juce::AsyncUpdater
{
public:
    MidiCommunicationProcess() = default;
    ~MidiCommunicationProcess() override;

    /** The process body, on the worker thread. */
    virtual x47263_midi::MidiCommunicationError run() = 0;

    virtual bool isSuccessful (int result) const { return result == x47263_midi::MidiCommunicationNoError; }
    virtual juce::String getTitle() const = 0;
    virtual bool canCancel() const { return true; }

    void handleAsyncUpdate() override;

    /** 0 to 1. Any thread. */
    float getProgress() const noexcept { return progress.load(); }
    juce::String getStatusMessage() const;
    juce::String getDetailMessage() const;

    /** For a process that nobody observes and that lives and dies on its worker thread:
        its changes then post nothing to the message thread, so no update can outlive it. */
    void disableObserverUpdates() noexcept { observerUpdates = false; }

    /** The thread whose exit request cancels the process; not owned. */
    void setThread (juce::Thread* cancelSource) noexcept { thread = cancelSource; }

    /** The localisation keys of a result code's status and detail texts; empty outside 0 to 10. */
    static juce::String getStatusKey (int code);
    static juce::String getDetailKey (int code);

protected:
    void setProgress (float newProgress);
    void setStatusMessage (const juce::String& text);
    void setDetailMessage (const juce::String& text);

    bool isCancelled() const;

    /** Shows the texts of the code and returns it. */
    x47263_midi::MidiCommunicationError report (x47263_midi::MidiCommunicationError code);

    /** Shows the cancellation text, keeps the detail text, returns MidiCommunicationCanceled. */
    x47263_midi::MidiCommunicationError reportCancellation();

private:
    std::atomic<float> progress { 0.0f };
    juce::String statusMessage, detailMessage;
    juce::CriticalSection messageLock;
    std::atomic<juce::Thread*> thread { nullptr };
    bool observerUpdates = true;

    void changed();

    JUCE_DECLARE_NON_COPYABLE (MidiCommunicationProcess)
};

class MidiCommunicationThreadListener
{
public:
    virtual ~MidiCommunicationThreadListener() = default;

    /** Message thread, after the process has returned. */
    virtual void communicationThreadFinished() = 0;
};

/** Runs one process and keeps its result for the listeners.

    Owned by whoever runs the process (the progress dialog, a zdrtool command), which starts it.
    It runs the process once and ends; its end reaches the listeners through its AsyncUpdater.
    The destructor asks the process to stop and waits for it. */
class MidiCommunicationThread : public juce::Thread,
                                public ListenerHolder<MidiCommunicationThreadListener>,
                                public juce::AsyncUpdater
{
public:
    explicit MidiCommunicationThread (const juce::String& name = "MidiCommunicationThread");

    /** Asks the process to stop and waits for it: it notices at its next step, and each
        step ends by its own time-out at the latest. */
    ~MidiCommunicationThread() override;

    // Both bases take listeners; the argument's type picks one.
    using ListenerHolder<MidiCommunicationThreadListener>::addListener;
    using ListenerHolder<MidiCommunicationThreadListener>::removeListener;
    using juce::Thread::addListener;
    using juce::Thread::removeListener;

    void setProcess (MidiCommunicationProcess* processToRun) noexcept { process = processToRun; }
    MidiCommunicationProcess* getProcess() const noexcept { return process; }

    /** The process's result; 0 until it has returned. */
    int getResult() const noexcept { return result.load(); }

    void run() override;
    void handleAsyncUpdate() override;

private:
    MidiCommunicationProcess* process = nullptr;
    std::atomic<int> result { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiCommunicationThread)
};
} // namespace midi
