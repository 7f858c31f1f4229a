#pragma once

#include "foundation/Singleton.h"
#include "ui/presets/PresetWindow.h"
#include <optional>

namespace x47263_ui
{
/** Owner of the preset window, which exists while the preference "ShowPresetWindow" is true. */
class PresetWindowManager : public Singleton<PresetWindowManager>,
                            public juce::AsyncUpdater,
                            public juce::DeletedAtShutdown
{
public:
    ~PresetWindowManager() override;

    PresetWindow* getWindow() const noexcept { return window.get(); }

    /** Creates, places and shows the window with its preset list, and records
        "ShowPresetWindow" as true. An existing window is kept. */
    PresetWindow* createWindow();

    /** Deletes the window (at shutdown); the preference stays as it is. */
    void deleteWindow();

    /** Opens or closes the window so that it matches "ShowPresetWindow". */
    void followPreference();

    /** The user closed the window: it goes, and so does the preference. */
    void handleAsyncUpdate() override;

    /** The least width and height the window takes. */
    static constexpr int minimumSize = 100;

    /** Where the window goes: stored bounds (each side at least minimumSize), or none when
        either stored coordinate is negative. */
    static std::optional<juce::Rectangle<int>> storedPlacement (int x, int y, int width, int height);

    /** Where the window goes when no place is stored: right of the main window, or left of it
        when the right has no room, level with its top. When neither side has room for its
        width, it goes to the wider side, narrowed to fit there if that leaves it at least
        minimumSize wide. Always inside the screen's user area, made smaller when it does not
        fit there. Bounds are those inside the window manager's frames; `frame` is one's size. */
    static juce::Rectangle<int> placementBeside (juce::Rectangle<int> mainWindow, juce::BorderSize<int> frame,
                                                 juce::Rectangle<int> userArea, int width, int height);

private:
    std::unique_ptr<PresetWindow> window;
};
} // namespace x47263_ui
