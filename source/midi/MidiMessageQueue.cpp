/*
 * Keeps messages in a deque under one lock and signals an event after each push, so a task can
 * sleep until something arrives.
 */
#include "midi/MidiMessageQueue.h"

namespace midi
{
void MidiMessageQueue::push (const CTRVMidiMessage& message)
{
    {
        const juce::ScopedLock sl (lock);
        messages.push_back (message);
    }

    pushed.signal();
}

bool MidiMessageQueue::isEmpty() const
{
    const juce::ScopedLock sl (lock);
    return messages.empty();
}

void MidiMessageQueue::clear()
{
    const juce::ScopedLock sl (lock);
    messages.clear();
}

bool MidiMessageQueue::pop (CTRVMidiMessage& message)
{
    const juce::ScopedLock sl (lock);

    if (messages.empty())
        return false;

    message = std::move (messages.front());
    messages.pop_front();
    return true;
}

bool MidiMessageQueue::waitForPush (int timeoutMilliseconds)
{
    // Several pushes can merge into one wake-up, so a woken task should pop until it gets false.
    return pushed.wait (timeoutMilliseconds);
}
} // namespace midi
