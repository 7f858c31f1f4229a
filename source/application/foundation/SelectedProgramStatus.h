/*
 * Holds the current slot selection and announces it asynchronously. Observers get no data with the
 * call; they read the list back from getSelectedPrograms.
 */
#pragma once

#include "application/foundation/ListenerHolder.h"
#include "application/foundation/Singleton.h"
#include <juce_events/juce_events.h>
#include <vector>

namespace ui
{
class SelectedProgramStatusObserver
{
public:
    virtual ~SelectedProgramStatusObserver() = default;
    virtual void selectedProgramStatusChanged() = 0;
};

/** The library slots selected in the program list (the first slot at start). */
class SelectedProgramStatus : public ListenerHolder<SelectedProgramStatusObserver>,
                              public Singleton<SelectedProgramStatus>,
                              public juce::AsyncUpdater,
                              public juce::DeletedAtShutdown
{
public:
    ~SelectedProgramStatus() override { cancelPendingUpdate(); }

    // The reference follows later selections, so copy the list if it must outlast the next
    // setSelectedPrograms.
    const std::vector<int>& getSelectedPrograms() const noexcept { return selectedPrograms; }

    /** Always notifies, even when the list is unchanged. */
    void setSelectedPrograms (std::vector<int> newSelection)
    {
        selectedPrograms = std::move (newSelection);
        // Two selections set before the message loop runs give one notification, and observers
        // then see the second.
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        callListeners ([] (SelectedProgramStatusObserver& o) { o.selectedProgramStatusChanged(); });
    }

private:
    // Slots count from 0.
    std::vector<int> selectedPrograms { 0 };
};
} // namespace ui
