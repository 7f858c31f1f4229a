#pragma once

#include "ui/window/WindowPlacement.h"
#include <functional>
#include "ui/window/WindowKeys.h"

namespace x47263_ui
{
/** The window that lists the presets. Closing it is handed to its owner through onClose, and
    the owner deletes it later; its last bounds go to the preferences when it is deleted. */
class PresetWindow : public juce::DocumentWindow
{
public:
    PresetWindow();
    ~PresetWindow() override;

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;

    /** Called when the user closes the window; the window must not be deleted inside it. */
    std::function<void()> onClose;

private:
    ui::WindowCloseKeys closeKeys { *this };
    ui::WindowPlacement placement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetWindow)
};
} // namespace x47263_ui
