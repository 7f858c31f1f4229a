#include "ui/window/MainWindowManager.h"
#include "ZundraImages.h"
#include "application/PreferencesData.h"
#include "menu/ApplicationMenuManager.h"
#include "ui/platform/DesktopScale.h"
#include "ui/window/MainComponent.h"

namespace x47263_ui
{
MainWindowManager::~MainWindowManager()
{
    if (window != nullptr)
        window->setLookAndFeel (nullptr);

    backgroundThrottle.reset();
    window.reset();
}

std::optional<juce::Rectangle<int>> MainWindowManager::storedPlacement (int x, int y)
{
    if (x < 0 || y < 0)
        return std::nullopt;

    return juce::Rectangle<int> (x, y, MainAppWindow::windowWidth, MainAppWindow::windowHeight);
}

MainAppWindow* MainWindowManager::createWindow()
{
    if (window != nullptr)
        return window.get();

    // Every window at the desktop's scale and the user's zoom, from the first frame on.
    ui::applyWindowScale (x47263_preferences::PreferencesData::getInstance()->getInt ("WindowZoom", 100));
    window = std::make_unique<MainAppWindow>();
    window->setContentOwned (new MainComponent(), false);

    auto* menus = x47263_menu::ApplicationMenuManager::getInstance();

    if (auto* model = menus->getMenuBarModel())
        window->setMenuBar (model, 20);

    window->addKeyListener (menus->getCommandManager().getKeyMappings());

    // The one fixed size from the first frame on, with or without a stored position (a size
    // stored by an older version is not used), and fixed before the window is shown so that
    // a window manager never sees another.
    constexpr int width = MainAppWindow::windowWidth, height = MainAppWindow::windowHeight;
    window->setResizeLimits (width, height, width, height);

    auto* preferences = x47263_preferences::PreferencesData::getInstance();

    if (const auto placement = storedPlacement (preferences->getInt ("MainWindowPositionX", -1),
                                                preferences->getInt ("MainWindowPositionY", -1)))
        window->setBounds (ui::WindowPlacement::onScreen (*placement));
    else
        window->centreWithSize (width, height);

    window->setResizable (false, false);
    window->updateTitle();
    window->setUsingNativeTitleBar (true);
    window->addToDesktop();
    window->setIcon (juce::ImageCache::getFromMemory (ZundraImages::app_icon_png, ZundraImages::app_icon_pngSize));
    window->setVisible (true);

    // Also brings the tooltip window while the program is in front.
    backgroundThrottle = std::make_unique<BackgroundThrottle>();

    x47263_data::LibraryDocument::getInstance()->addEditStatusListener (window.get());
    x47263_data::LibraryDocument::getInstance()->addFileListener (window.get());
    window->setLookAndFeel (&lookAndFeel);
    return window.get();
}

void MainWindowManager::deleteWindow()
{
    backgroundThrottle.reset();
    window.reset();
}
} // namespace x47263_ui
