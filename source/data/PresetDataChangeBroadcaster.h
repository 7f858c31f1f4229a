#pragma once

#include "application/foundation/ListenerHolder.h"
#include "application/foundation/Singleton.h"
#include <juce_events/juce_events.h>

namespace data
{
class PresetDataChangeBroadcasterObserver
{
public:
    virtual ~PresetDataChangeBroadcasterObserver() = default;
    virtual void presetDataChanged() = 0;
};

/** Announces that the preset list of the data centre was rebuilt. */
class PresetDataChangeBroadcaster : public Singleton<PresetDataChangeBroadcaster>,
                                    public ListenerHolder<PresetDataChangeBroadcasterObserver>,
                                    public juce::AsyncUpdater,
                                    public juce::DeletedAtShutdown
{
public:
    ~PresetDataChangeBroadcaster() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        callListeners ([] (PresetDataChangeBroadcasterObserver& o) { o.presetDataChanged(); });
    }
};
} // namespace data
