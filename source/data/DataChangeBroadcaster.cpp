/*
 * Registers with the application's undo manager for its own lifetime, so that history changes
 * reach the observers as dataChanged.
 */
#include "data/DataChangeBroadcaster.h"
#include "foundation/ApplicationUndoManager.h"

namespace data
{
DataChangeBroadcaster::DataChangeBroadcaster()
{
    application::ApplicationUndoManager::getInstance()->addChangeListener (this);
}

DataChangeBroadcaster::~DataChangeBroadcaster()
{
    // Asks only for an existing manager, since it may be gone by shutdown.
    if (auto* broadcaster = application::ApplicationUndoManager::getExistingInstance())
        broadcaster->removeChangeListener (this);
}
} // namespace data
