#pragma once

#include "foundation/ListenerHolder.h"
#include "foundation/Singleton.h"
#include <juce_events/juce_events.h>

/** Observers in the order they came, and every change since the last delivery reaching each
    observer as one call, later, on the message thread. The derived class says what that call
    is. */
template <typename Listener>
class Notifier : public ListenerHolder<Listener>,
                 public juce::AsyncUpdater
{
public:
    ~Notifier() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        this->callListeners ([this] (Listener& l) { notify (l); });
    }

protected:
    virtual void notify (Listener&) = 0;
};

/** An application-wide notifier: one instance, owned until the shutdown clean-up. */
template <typename Derived, typename Listener>
class AsyncNotifier : public Singleton<Derived>,
                      public Notifier<Listener>,
                      public juce::DeletedAtShutdown
{
};
