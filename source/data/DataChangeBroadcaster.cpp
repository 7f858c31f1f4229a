#include "data/DataChangeBroadcaster.h"
#include "application/foundation/ApplicationUndoManager.h"

namespace data
{
DataChangeBroadcaster::DataChangeBroadcaster()
{
    application::ApplicationUndoManager::getInstance()->addChangeListener (this);
}

DataChangeBroadcaster::~DataChangeBroadcaster()
{
    if (auto* broadcaster = application::ApplicationUndoManager::getExistingInstance())
        broadcaster->removeChangeListener (this);
    cancelPendingUpdate();
}

void DataChangeBroadcaster::changeListenerCallback (juce::ChangeBroadcaster*)
{
    triggerAsyncUpdate();
}

void DataChangeBroadcaster::handleAsyncUpdate()
{
    callListeners ([] (DataChangeObserver& o) { o.dataChanged(); });
}
} // namespace data
