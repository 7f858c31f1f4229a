#pragma once

#include "application/foundation/ListenerHolder.h"
#include "application/foundation/Singleton.h"
#include <juce_events/juce_events.h>

namespace application
{
class PreferencesDataChangeBroadcasterObserver
{
public:
    virtual void preferencesDataChanged() = 0;
    virtual ~PreferencesDataChangeBroadcasterObserver() = default;
};

/** Announces preference changes that views must follow, such as the list row height. */
class PreferencesDataChangeBroadcaster : public Singleton<PreferencesDataChangeBroadcaster>,
                                         public ListenerHolder<PreferencesDataChangeBroadcasterObserver>,
                                         public juce::AsyncUpdater,
                                         public juce::DeletedAtShutdown,
                                         public juce::ChangeListener
{
public:
    ~PreferencesDataChangeBroadcaster() override { cancelPendingUpdate(); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { triggerAsyncUpdate(); }

    void handleAsyncUpdate() override
    {
        callListeners ([] (PreferencesDataChangeBroadcasterObserver& o) { o.preferencesDataChanged(); });
    }
};
} // namespace application
