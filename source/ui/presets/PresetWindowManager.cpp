#include "ui/presets/PresetWindowManager.h"
#include "ZundraImages.h"
#include "application/PreferencesData.h"
#include "menu/ApplicationMenuManager.h"
#include "ui/presets/PresetListComponent.h"
#include "ui/window/MainWindowManager.h"

namespace x47263_ui
{
namespace
{
x47263_preferences::PreferencesData& preferences() { return *x47263_preferences::PreferencesData::getInstance(); }

/** Beside the main window, where the preset window hides none of the table; none when the
    main window is not on the screen. */
std::optional<juce::Rectangle<int>> placementBesideMainWindow (int width, int height)
{
    auto* manager = MainWindowManager::getExistingInstance();
    auto* main = manager != nullptr ? manager->getWindow() : nullptr;
    auto* peer = main != nullptr && main->isVisible() ? main->getPeer() : nullptr;

    if (peer == nullptr)
        return std::nullopt;

    const auto mainBounds = main->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (mainBounds);

    if (display == nullptr)
        return std::nullopt;

    // The window manager's frame is the main window's: this one has none yet.
    juce::BorderSize<int> frame;

    if (const auto known = peer->getFrameSizeIfPresent())
        frame = *known;

    return PresetWindowManager::placementBeside (mainBounds, frame, display->userArea, width, height);
}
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

    return juce::Rectangle<int> (x, y, std::max (minimumSize, width), std::max (minimumSize, height));
}

juce::Rectangle<int> PresetWindowManager::placementBeside (juce::Rectangle<int> mainWindow, juce::BorderSize<int> frame,
                                                           juce::Rectangle<int> userArea, int width, int height)
{
    // The room for the inside of a window once its frame is on the screen.
    const auto room = frame.subtractedFrom (userArea);
    int w = std::max (1, std::min (width, room.getWidth()));
    const int h = std::max (1, std::min (height, room.getHeight()));

    const auto outerMain = frame.addedTo (mainWindow);
    const int rightX = outerMain.getRight() + frame.getLeft();
    const int roomRight = room.getRight() - rightX;
    const int roomLeft = outerMain.getX() - frame.getRight() - room.getX();
    bool onTheRight = true;

    if (w > roomRight)
    {
        if (w <= roomLeft)
        {
            onTheRight = false;
        }
        else
        {
            // Neither side has room for the whole width: the wider side, with the window
            // narrowed to it so that it stays off the table, unless that is too narrow to use.
            onTheRight = roomRight >= roomLeft;
            const int side = onTheRight ? roomRight : roomLeft;

            if (side >= minimumSize)
                w = side;
        }
    }

    const int x = onTheRight ? rightX : outerMain.getX() - frame.getRight() - w;
    return { juce::jlimit (room.getX(), room.getRight() - w, x), juce::jlimit (room.getY(), room.getBottom() - h, mainWindow.getY()), w, h };
}

PresetWindow* PresetWindowManager::createWindow()
{
    if (window != nullptr)
        return window.get();

    window = std::make_unique<PresetWindow>();
    window->setContentOwned (new PresetListComponent(), true);
    // Deleted on the next pass of the message loop, not from inside its own callback.
    window->onClose = [this] { triggerAsyncUpdate(); };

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
        window->setBounds (ui::WindowPlacement::onScreen (*placement));
    }
    else if (const auto beside = placementBesideMainWindow (width, height))
    {
        window->setBounds (*beside);
    }
    else
    {
        window->centreWithSize (width, height);
    }

    window->setResizable (true, false);
    window->setResizeLimits (minimumSize, minimumSize, 16384, 16384);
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
