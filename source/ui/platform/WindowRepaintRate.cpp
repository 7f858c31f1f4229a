// The framework's own display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/platform/WindowRepaintRate.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
void setWindowRepaintRate (std::optional<int> timesPerSecond)
{
    // The framework hands the displays out read-only; their rates are its own data, which
    // it only reads for these timers.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());

    if (timesPerSecond.has_value())
        for (auto& display : displays.displays)
            display.verticalFrequencyHz = (double) *timesPerSecond;
    else
        displays.refresh();

    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* connection = system != nullptr ? system->getDisplay() : nullptr;

    if (connection == nullptr)
        return;

    // A configure notice with no change in it: each window reads its bounds and its rate again.
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        const auto window = (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle();
        XEvent event {};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.display = connection;
        event.xconfigure.event = window;
        event.xconfigure.window = window;
        x11->xSendEvent (connection, window, False, StructureNotifyMask, &event);
    }

    x11->xFlush (connection);
}
} // namespace ui
