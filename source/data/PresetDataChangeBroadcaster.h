#pragma once

#include "foundation/AsyncNotifier.h"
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
class PresetDataChangeBroadcaster : public AsyncNotifier<PresetDataChangeBroadcaster, PresetDataChangeBroadcasterObserver>
{
private:
    void notify (PresetDataChangeBroadcasterObserver& o) override { o.presetDataChanged(); }
};
} // namespace data
