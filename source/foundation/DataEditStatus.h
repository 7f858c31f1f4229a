/*
 * Holds one flag and tells listeners when it flips. The new value is stored before the update is
 * triggered, and notify passes on the flag as it stands at delivery.
 */
#pragma once

#include "foundation/AsyncNotifier.h"
#include <juce_events/juce_events.h>

namespace application
{
class DataEditStatusListener
{
public:
    virtual void dataEditStatusChanged (const bool& modified) = 0;
    virtual ~DataEditStatusListener() = default;
};

/** Whether the library holds changes that were not saved. */
class DataEditStatus : public Notifier<DataEditStatusListener>
{
public:
    bool isModified() const noexcept { return modified; }

    void setModified (bool shouldBeModified)
    {
        // Setting the same value again triggers nothing, so repeated edits cause no further
        // notifications.
        if (modified == shouldBeModified)
            return;

        modified = shouldBeModified;
        triggerAsyncUpdate();
    }

private:
    void notify (DataEditStatusListener& l) override { l.dataEditStatusChanged (modified); }


    bool modified = false;
};
} // namespace application
