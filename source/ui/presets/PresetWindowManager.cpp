#include "ui/presets/PresetWindowManager.h"
#include "application/PreferencesData.h"
#include "menu/ApplicationMenuManager.h"
#include "ui/presets/PresetListComponent.h"
#include "ZundraImages.h"

namespace x47263_ui
{
namespace
{
x47263_preferences::PreferencesData& preferences() { return *x47263_preferences::PreferencesData::getInstance(); }
} // namespace

PresetWindowManager::~PresetWindowManager()
{
    cancelPendingUpdate();
    window.reset();
}

std::optional<juce::Rectangle<int>> PresetWindowManager::storedPlacement (int x, int y, int width, int height)
{
    if (x < 0 || y < 0)
        return std::nullopt;

    return juce::Rectangle<int> (x, y, std::max (100, width), std::max (100, height));
}

PresetWindow* PresetWindowManager::createWindow()
{
    if (window != nullptr)
        return window.get();

    window = std::make_unique<PresetWindow>();
    window->setContentOwned (new PresetListComponent(), true);

    const int x = preferences().getInt ("PresetWindowPositionX", -1);
    const int y = preferences().getInt ("PresetWindowPositionY", -1);
    // A size never stored (or stored as nonsense) is the list's own.
    const auto storedSize = [] (const char* key, int ownSize) {
        const int size = preferences().getInt (key, ownSize);
        return size > 0 ? size : ownSize;
    };
    const int width = storedSize ("PresetWindowWidth", window->getWidth());
    const int height = storedSize ("PresetWindowHeight", window->getHeight());

    if (const auto placement = storedPlacement (x, y, width, height))
    {
        window->setBounds (*placement);
        window->setLastKnownBounds (*placement);
    }
    else
    {
        window->centreWithSize (width, height);
    }

    window->setResizable (true, false);
    window->setResizeLimits (100, 100, 16384, 16384);
    // The shortcuts work here too: after a program is dragged from this window into the
    // table, this window still has the keyboard, and Ctrl+Z must undo the drop.
    window->addKeyListener (x47263_menu::ApplicationMenuManager::getInstance()->getCommandManager().getKeyMappings());
    window->addToDesktop();
    window->setIcon (juce::ImageCache::getFromMemory (ZundraImages::app_icon_png, ZundraImages::app_icon_pngSize));
    window->setVisible (true);

    preferences().setBool ("ShowPresetWindow", true);
    return window.get();
}

void PresetWindowManager::deleteWindow()
{
    cancelPendingUpdate();
    window.reset();
}

void PresetWindowManager::followPreference()
{
    if (! preferences().getBool ("ShowPresetWindow", false))
        deleteWindow();
    else if (window == nullptr)
        createWindow();
    else
        window->toFront (true);
}

void PresetWindowManager::handleAsyncUpdate()
{
    window.reset();
    preferences().setBool ("ShowPresetWindow", false);
}
} // namespace x47263_ui
