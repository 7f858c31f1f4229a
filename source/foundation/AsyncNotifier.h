#pragma once

#include "foundation/ListenerHolder.h"
#include "foundation/Singleton.h"
#include <juce_events/juce_events.h>

/** An application-wide notifier: one instance, observers in the order they came, and every
    change since the last delivery reaching each observer as one call, later, on the message
    thread. The derived class says what that call is. */
template <typename Derived, typename Listener>
class AsyncNotifier : public Singleton<Derived>,
                      public ListenerHolder<Listener>,
                      public juce::AsyncUpdater,
                      public juce::DeletedAtShutdown
{
public:
    ~AsyncNotifier() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        this->callListeners ([this] (Listener& l) { notify (l); });
    }

protected:
    virtual void notify (Listener&) = 0;
};
