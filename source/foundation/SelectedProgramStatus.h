#pragma once

#include "foundation/AsyncNotifier.h"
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
class SelectedProgramStatus : public AsyncNotifier<SelectedProgramStatus, SelectedProgramStatusObserver>
{
public:
    const std::vector<int>& getSelectedPrograms() const noexcept { return selectedPrograms; }

    /** Always notifies, even when the list is unchanged. */
    void setSelectedPrograms (std::vector<int> newSelection)
    {
        selectedPrograms = std::move (newSelection);
        triggerAsyncUpdate();
    }

private:
    void notify (SelectedProgramStatusObserver& o) override { o.selectedProgramStatusChanged(); }


    std::vector<int> selectedPrograms { 0 };
};
} // namespace ui
