// The framework's own connection to the X server, so that these hints reach the server after
// the ones the framework has queued for the window, not before them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/platform/X11WindowSizeHints.h"

namespace ui
{
void keepWindowSizeFixed (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

    if (peer == nullptr || peer->getNativeHandle() == nullptr || system == nullptr || system->getDisplay() == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = system->getDisplay();
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto bounds = (peer->getBounds().toDouble() * peer->getPlatformScaleFactor()).toNearestInt();

    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (auto* hints = x11->xAllocSizeHints())
    {
        // What the framework writes when it places the window, and the limits it then drops.
        hints->flags = USPosition | USSize | PMinSize | PMaxSize;
        hints->x = bounds.getX();
        hints->y = bounds.getY();
        hints->width = hints->min_width = hints->max_width = bounds.getWidth();
        hints->height = hints->min_height = hints->max_height = bounds.getHeight();
        x11->xSetWMNormalHints (display, handle, hints);
        x11->xFree (hints);
    }

    x11->xFlush (display);
}

void FixedWindowSize::windowPainted (juce::Component& window)
{
    if (std::exchange (applied, true))
        return;

    // After this pass of drawing, in which the framework placed the window once more.
    juce::MessageManager::callAsync ([safeWindow = juce::Component::SafePointer<juce::Component> (&window)] {
        if (safeWindow != nullptr)
            keepWindowSizeFixed (*safeWindow);
    });
}
} // namespace ui
