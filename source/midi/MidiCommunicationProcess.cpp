#include "midi/MidiCommunicationProcess.h"
#include "foundation/CTRVResource.h"

namespace midi
{
namespace
{
struct ErrorKeys
{
    const char* status;
    const char* detail;
};

const std::array<ErrorKeys, 12>& errorKeys()
{
    static const std::array<ErrorKeys, 12> keys { {
        { textKey ("MidiCommunicationNoError"), textKey ("MidiCommunicationNoErrorDetail") },
        { textKey ("MidiCommunicationCanceled"), textKey ("MidiCommunicationCanceled") },
        { textKey ("MidiCommunicationErrorFailedToOpenDialog"), textKey ("MidiCommunicationErrorFailedToOpenDialogDetail") },
        { textKey ("MidiCommunicationErrorTimeout"), textKey ("MidiCommunicationErrorTimeoutDetail") },
        { textKey ("MidiCommunicationErrorTargetDevice"), textKey ("MidiCommunicationErrorTargetDeviceDetail") },
        { textKey ("MidiCommunicationErrorReceiveNakOnReceive"), textKey ("MidiCommunicationErrorReceiveNakOnReceiveDetail") },
        { textKey ("MidiCommunicationErrorReceiveNakOnWrite"), textKey ("MidiCommunicationErrorReceiveNakOnWriteDetail") },
        { textKey ("MidiCommunicationErrorReceiveWriteError"), textKey ("MidiCommunicationErrorReceiveWriteErrorDetail") },
        { textKey ("MidiCommunicationErrorMessageBroken"), textKey ("MidiCommunicationErrorMessageBrokenDetail") },
        { textKey ("MidiCommunicationErrorPortLost"), textKey ("MidiCommunicationErrorPortLostDetail") },
        { textKey ("MidiCommunicationErrorVerifyFailed"), textKey ("MidiCommunicationErrorVerifyFailedDetail") },
        { textKey ("MidiCommunicationErrorBackupNotKept"), textKey ("MidiCommunicationErrorBackupNotKeptDetail") },
    } };
    return keys;
}
} // namespace

MidiCommunicationProcess::~MidiCommunicationProcess()
{
    cancelPendingUpdate();
}

juce::String MidiCommunicationProcess::getStatusKey (int code)
{
    return code >= 0 && code < (int) errorKeys().size() ? errorKeys()[(size_t) code].status : "";
}

juce::String MidiCommunicationProcess::getDetailKey (int code)
{
    return code >= 0 && code < (int) errorKeys().size() ? errorKeys()[(size_t) code].detail : "";
}

void MidiCommunicationProcess::handleAsyncUpdate()
{
    callListeners ([] (MidiCommunicationProcessObserver& o) { o.communicationProcessChanged(); });
}

juce::String MidiCommunicationProcess::getStatusMessage() const
{
    const juce::ScopedLock sl (messageLock);
    return statusMessage;
}

juce::String MidiCommunicationProcess::getDetailMessage() const
{
    const juce::ScopedLock sl (messageLock);
    return detailMessage;
}

void MidiCommunicationProcess::changed()
{
    if (observerUpdates)
        triggerAsyncUpdate();
}

void MidiCommunicationProcess::setProgress (float newProgress)
{
    progress = newProgress;
    changed();
}

void MidiCommunicationProcess::setStatusMessage (const juce::String& text)
{
    {
        const juce::ScopedLock sl (messageLock);
        statusMessage = text;
    }
    changed();
}

void MidiCommunicationProcess::setDetailMessage (const juce::String& text)
{
    {
        const juce::ScopedLock sl (messageLock);
        detailMessage = text;
    }
    changed();
}

bool MidiCommunicationProcess::isCancelled() const
{
    auto* cancelSource = thread.load();
    return cancelSource != nullptr && cancelSource->threadShouldExit();
}

x47263_midi::MidiCommunicationError MidiCommunicationProcess::report (x47263_midi::MidiCommunicationError code)
{
    setStatusMessage (localised (getStatusKey (code)));
    setDetailMessage (localised (getDetailKey (code)));
    return code;
}

x47263_midi::MidiCommunicationError MidiCommunicationProcess::reportCancellation()
{
    setStatusMessage (localised ("MidiCommunicationCanceled"));
    return x47263_midi::MidiCommunicationCanceled;
}

MidiCommunicationThread::MidiCommunicationThread (const juce::String& name) : juce::Thread (name) {}

MidiCommunicationThread::~MidiCommunicationThread()
{
    cancelPendingUpdate();
    signalThreadShouldExit();

    // Bounded by the process itself: it checks the request between steps, and every step
    // ends by its time-out (5 s at most), so this cannot wait for ever.
    while (! waitForThreadToExit (1000))
        ;
}

void MidiCommunicationThread::run()
{
    if (process == nullptr)
        return;

    process->setThread (this);
    result = process->run();
    triggerAsyncUpdate();
}

void MidiCommunicationThread::handleAsyncUpdate()
{
    callListeners ([] (MidiCommunicationThreadListener& l) { l.communicationThreadFinished(); });
}
} // namespace midi
