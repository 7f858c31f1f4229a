#pragma once

#include "data/LibraryDocument.h"
#include "ui/platform/X11WindowSizeHints.h"
#include "ui/style/DefaultLookAndFeel.h"
#include "ui/window/WindowPlacement.h"
#include "ui/window/WindowKeys.h"

/** The librarian's one document window: fixed size, its title following the library file
    and its modified state, its position remembered between runs. */
class MainAppWindow : public juce::DocumentWindow,
                      public application::DataEditStatusListener,
                      public application::LastSavedFileStatusListener
{
public:
    static constexpr int windowWidth = 940;
    static constexpr int windowHeight = 511;

    MainAppWindow();
    ~MainAppWindow() override;

    void dataEditStatusChanged (const bool& modified) override;
    void lastSavedFileChanged (const juce::String& path) override;

    void updateTitle();

    /** Title for an application name, a remembered path (empty: untitled) and the modified flag. */
    static juce::String makeTitle (const juce::String& path, bool modified);

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    ui::WindowCloseKeys closeKeys { *this, false };
    ui::WindowPlacement placement;
    x47263_ui::DefaultLookAndFeel lookAndFeel;
    ui::FixedWindowSize fixedSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
