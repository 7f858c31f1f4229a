#pragma once

#include "foundation/AsyncNotifier.h"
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
class PreferencesDataChangeBroadcaster : public AsyncNotifier<PreferencesDataChangeBroadcaster, PreferencesDataChangeBroadcasterObserver>,
                                         public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { triggerAsyncUpdate(); }

private:
    void notify (PreferencesDataChangeBroadcasterObserver& o) override { o.preferencesDataChanged(); }
};
} // namespace application
