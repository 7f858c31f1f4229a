/*
 * Builds the main window once, places it from the preferences and connects it to the menus,
 * shortcuts, tooltips and status notices. The window pointer decides everything: createWindow
 * returns an existing window untouched and builds one only when it is null.
 */
#include "ui/MainWindowManager.h"
#include "application/PreferencesData.h"
#include "menu/ApplicationMenuManager.h"
#include "ui/MainComponent.h"
#include "ui/TooltipWindowManager.h"
#include "ZundraImages.h"

namespace x47263_ui
{
MainWindowManager::~MainWindowManager()
{
    // The window refers to lookAndFeel, so it is detached while both still exist.
    if (window != nullptr)
        window->setLookAndFeel (nullptr);

    window.reset();
}

std::optional<juce::Rectangle<int>> MainWindowManager::storedPlacement (int x, int y)
{
    // Either coordinate below zero counts as no stored position, which covers the default of -1;
    // 0, 0 is a valid place.
    if (x < 0 || y < 0)
        return std::nullopt;

    return juce::Rectangle<int> (x, y, MainAppWindow::windowWidth, MainAppWindow::windowHeight);
}

MainAppWindow* MainWindowManager::createWindow()
{
    if (window != nullptr)
        return window.get();

    window = std::make_unique<MainAppWindow>();
    window->setContentOwned (new MainComponent(), true);

    auto* preferences = x47263_preferences::PreferencesData::getInstance();
    const int x = preferences->getInt ("MainWindowPositionX", -1);
    const int y = preferences->getInt ("MainWindowPositionY", -1);
    // Used only when the window is centred; a stored position comes with the fixed windowHeight.
    const int height = preferences->getInt ("MainWindowHeight", window->getHeight());

    if (const auto placement = storedPlacement (x, y))
    {
        // Equal minimum and maximum pin the size, and are set first so that older limits cannot
        // alter the bounds that follow.
        window->setResizeLimits (placement->getWidth(), placement->getHeight(), placement->getWidth(), placement->getHeight());
        window->setBounds (*placement);
        window->setLastKnownBounds (*placement);
    }
    else
    {
        window->centreWithSize (window->getWidth(), height);
    }

    auto* menus = x47263_menu::ApplicationMenuManager::getInstance();

    if (auto* model = menus->getMenuBarModel())
        window->setMenuBar (model, 20);

    // Lets the command manager's shortcuts work while this window has the keyboard.
    window->addKeyListener (menus->getCommandManager().getKeyMappings());

    window->updateTitle();
    window->setUsingNativeTitleBar (true);
    window->setVisible (true);
    window->setResizable (false, false);
    window->setIcon (juce::ImageCache::getFromMemory (ZundraImages::app_icon_png, ZundraImages::app_icon_pngSize));

    TooltipWindowManager::getInstance()->createWindow();

    application::DataEditStatus::getInstance()->addListener (window.get());
    application::LastSavedFileStatus::getInstance()->addListener (window.get());
    window->setLookAndFeel (&lookAndFeel);
    return window.get();
}

// Leaves the pointer null, so the next createWindow builds a new window.
void MainWindowManager::deleteWindow()
{
    window.reset();
}
} // namespace x47263_ui
