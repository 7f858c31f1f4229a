#pragma once

#include "foundation/AsyncNotifier.h"
#include <juce_events/juce_events.h>

namespace data
{
class DataChangeObserver
{
public:
    virtual void dataChanged() = 0;
    virtual ~DataChangeObserver() = default;
};

/** Tells the views that the library changed: every perform, undo, redo or clearing of
    the undo history ends in one dataChanged per observer. */
class DataChangeBroadcaster : public AsyncNotifier<DataChangeBroadcaster, DataChangeObserver>,
                              public juce::ChangeListener
{
public:
    DataChangeBroadcaster();
    ~DataChangeBroadcaster() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { triggerAsyncUpdate(); }

private:
    void notify (DataChangeObserver& o) override { o.dataChanged(); }
};
} // namespace data
