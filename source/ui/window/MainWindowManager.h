#pragma once

#include "foundation/Singleton.h"
#include "ui/style/DefaultLookAndFeel.h"
#include "ui/window/BackgroundThrottle.h"
#include "ui/window/MainAppWindow.h"

namespace x47263_ui
{
/** Owner of the main window. */
class MainWindowManager : public Singleton<MainWindowManager>,
                          public juce::DeletedAtShutdown
{
public:
    ~MainWindowManager() override;

    MainAppWindow* getWindow() const noexcept { return window.get(); }

    /** Creates, places and shows the main window with its content, menu bar, title and icon. */
    MainAppWindow* createWindow();

    void deleteWindow();

    /** Where the window goes: the stored position with the fixed size, or centred (null)
        when either stored coordinate is negative. */
    static std::optional<juce::Rectangle<int>> storedPlacement (int x, int y);

private:
    std::unique_ptr<MainAppWindow> window;
    std::unique_ptr<BackgroundThrottle> backgroundThrottle;
    DefaultLookAndFeel lookAndFeel;
};
} // namespace x47263_ui
