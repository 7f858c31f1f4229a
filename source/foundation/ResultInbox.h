#pragma once

#include <deque>
#include <functional>
#include <juce_events/juce_events.h>
#include <memory>
#include <mutex>

/** How work done on another thread reaches the message thread: the worker posts a call, and
    the message thread makes the posted calls soon after, in the order they came.

    The receiver owns its inbox, so no call outlives it: calls still queued when the inbox
    goes are dropped, and a call that deletes the receiver ends the delivery there. The
    receiver's workers (its own threads, its jobs on the shared pool) must have stopped
    posting before it goes; that is what stopping the thread or taking the jobs back does.

    A worker that only says "something changed" and leaves the latest state for the message
    thread to read uses the receiver's own juce::AsyncUpdater instead: that is the same
    mechanism, coalesced. */
class ResultInbox : private juce::AsyncUpdater
{
public:
    ResultInbox() = default;
    ~ResultInbox() override
    {
        cancelPendingUpdate();
        *alive = false;
    }

    /** Any thread. */
    void post (std::function<void()> call)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            calls.push_back (std::move (call));
        }

        triggerAsyncUpdate();
    }

    /** Message thread: makes the calls posted so far now rather than later. */
    void deliverNow() { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override
    {
        std::deque<std::function<void()>> taken;

        {
            const std::lock_guard<std::mutex> sl (lock);
            taken.swap (calls);
        }

        // A call may delete the receiver, and this inbox with it.
        const auto stillHere = alive;

        for (auto& call : taken)
        {
            if (!*stillHere)
                return;

            call();
        }
    }

    std::mutex lock;
    std::deque<std::function<void()>> calls;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ResultInbox)
};
