#pragma once

#include "application/foundation/Singleton.h"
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

    /** Where the window goes: stored bounds (each side at least 100), or none (centred with
        the given size) when either stored coordinate is negative. */
    static std::optional<juce::Rectangle<int>> storedPlacement (int x, int y, int width, int height);

private:
    std::unique_ptr<PresetWindow> window;
};
} // namespace x47263_ui
