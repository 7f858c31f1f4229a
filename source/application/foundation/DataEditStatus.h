/*
 * Keeps one modified flag for the program and tells listeners when it changes. The setter only
 * stores the value; listeners are called later from the message loop.
 */
#pragma once

#include "application/foundation/ListenerHolder.h"
#include "application/foundation/Singleton.h"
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
class DataEditStatus : public Singleton<DataEditStatus>,
                       public ListenerHolder<DataEditStatusListener>,
                       public juce::AsyncUpdater,
                       public juce::DeletedAtShutdown
{
public:
    ~DataEditStatus() override { cancelPendingUpdate(); }

    bool isModified() const noexcept { return modified; }

    void setModified (bool shouldBeModified)
    {
        if (modified == shouldBeModified)
            return;

        modified = shouldBeModified;
        // Changes made before the message loop runs merge into one call: false to true and back to
        // false delivers a single false.
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        callListeners ([this] (DataEditStatusListener& l) { l.dataEditStatusChanged (modified); });
    }

private:
    bool modified = false;
};
} // namespace application
