#pragma once

#include "foundation/Singleton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "ui/window/WindowKeys.h"

/** The debug window's plain white content. */
class DebugMainComponent : public juce::Component
{
public:
    DebugMainComponent() { setSize (600, 400); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

namespace x47263_debug
{
class DebugWindow : public juce::DocumentWindow
{
public:
    DebugWindow();
    void closeButtonPressed() override;

private:
    ui::WindowCloseKeys closeKeys { *this };
};

/** Owner of the debug window; closing the window deletes it on the next turn of the loop. */
class DebugWindowManager : public Singleton<DebugWindowManager>,
                           public juce::DeletedAtShutdown,
                           public juce::AsyncUpdater
{
public:
    ~DebugWindowManager() override;

    /** Opens the window when none is open; an open window is left where it is. */
    void openWindow();
    void handleAsyncUpdate() override;

    DebugWindow* getWindow() const noexcept { return window.get(); }

private:
    std::unique_ptr<DebugWindow> window;
};
} // namespace x47263_debug
