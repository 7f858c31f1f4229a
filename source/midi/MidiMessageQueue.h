#pragma once

#include "midi/CTRVMidiMessage.h"
#include <juce_core/juce_core.h>
#include <deque>

namespace midi
{
/** First-in first-out queue of received messages, shared between the MIDI service's
    thread (which pushes) and a waiting task (which takes). A push wakes a waiter. */
class MidiMessageQueue
{
public:
    void push (const CTRVMidiMessage& message);
    bool isEmpty() const;

    /** Drops every queued message. */
    void clear();

    /** Takes the front message out; false when the queue is empty. */
    bool pop (CTRVMidiMessage& message);

    /** Blocks until something was pushed since the last wake-up, or until the time-out
        (milliseconds) has passed. True when woken by a push. */
    bool waitForPush (int timeoutMilliseconds);

private:
    juce::CriticalSection lock;
    std::deque<CTRVMidiMessage> messages;
    juce::WaitableEvent pushed;
};
} // namespace midi
