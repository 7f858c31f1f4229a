#pragma once

#include "foundation/Singleton.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace x47263_ui
{
/** Owner of the program's one tooltip window. */
class TooltipWindowManager : public Singleton<TooltipWindowManager>,
                             public juce::DeletedAtShutdown
{
public:
    static constexpr int tooltipDelayMs = 700;

    /** Creates the window when there is none. */
    void createWindow()
    {
        if (window == nullptr)
            window = std::make_unique<juce::TooltipWindow> (nullptr, tooltipDelayMs);
    }

    void deleteWindow() { window.reset(); }
    juce::TooltipWindow* getWindow() const noexcept { return window.get(); }

private:
    std::unique_ptr<juce::TooltipWindow> window;
};
} // namespace x47263_ui
