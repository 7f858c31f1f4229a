#pragma once

#include "foundation/Singleton.h"
#include "tools/JIGControlComponent.h"
#include "ui/window/WindowKeys.h"

namespace x47263_ui
{
/** The inspection window: a fixed-size window around a JIGControlComponent. */
class JIGControlWindow : public juce::DocumentWindow
{
public:
    JIGControlWindow();
    void closeButtonPressed() override;

    JIGControlComponent* getComponent() const { return dynamic_cast<JIGControlComponent*> (getContentComponent()); }

private:
    ui::WindowCloseKeys closeKeys { *this };
};

/** Owner of the inspection window; closing the window deletes it on the next turn of the
    loop, and the preferences remember whether it is open. */
class JIGControlWindowManager : public Singleton<JIGControlWindowManager>,
                                public juce::AsyncUpdater,
                                public juce::DeletedAtShutdown
{
public:
    ~JIGControlWindowManager() override;

    /** Brings an open window to the front, or opens one. */
    void openWindow();
    void handleAsyncUpdate() override;

    JIGControlWindow* getWindow() const noexcept { return window.get(); }

private:
    std::unique_ptr<JIGControlWindow> window;
};
} // namespace x47263_ui
