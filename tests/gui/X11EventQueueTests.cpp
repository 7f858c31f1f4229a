// The framework's own display connection, as the program's watch uses it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/TestSupport.h"
#include "ui/platform/X11EventQueueWatch.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct KeyCounter : juce::Component
{
    bool keyPressed (const juce::KeyPress&) override
    {
        ++presses;
        return true;
    }

    int presses = 0;
};

/** Sends a key press to the window from another connection, then makes a round trip on the
    framework's connection, which reads the event into Xlib's queue before the framework's
    loop sees the socket. Nothing else arrives after it. */
void sendKeyPressThatIsReadAhead (juce::Component& window, bool byPointerQuery)
{
    auto* x11 = juce::X11Symbols::getInstance();
    auto* ours = juce::XWindowSystem::getInstance()->getDisplay();
    auto* other = x11->xOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);

    XEvent event {};
    event.xkey.type = 2; // KeyPress, a name the framework's header takes back
    event.xkey.display = other;
    event.xkey.window = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    event.xkey.root = x11->xDefaultRootWindow (other);
    event.xkey.keycode = x11->xKeysymToKeycode (other, XK_a);
    event.xkey.same_screen = True;
    x11->xSendEvent (other, event.xkey.window, False, KeyPressMask, &event);
    x11->xSync (other, False);
    x11->xCloseDisplay (other);

    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (byPointerQuery)
    {
        // What the framework's pointer poll does ten times a second.
        ::Window root, child;
        int rootX, rootY, x, y;
        unsigned int mask;
        x11->xQueryPointer (ours, event.xkey.window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    }
    else
    {
        x11->xSync (ours, False);
    }
}
} // namespace

// Without the watch the key waited in Xlib's queue until the next event, here for ever.
TEST (X11EventQueue, AKeyPressReadAheadByARoundTripStillArrives)
{
    KeyCounter window;
    window.setSize (200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    testing_support::pumpMessages (300); // mapped, exposed, and quiet again

    ui::X11EventQueueWatch watch;

    for (const bool byPointerQuery : { false, true })
    {
        window.presses = 0;
        sendKeyPressThatIsReadAhead (window, byPointerQuery);

        for (int i = 0; i < 50 && window.presses == 0; ++i)
            testing_support::pumpMessages (20);

        EXPECT_EQ (window.presses, 1) << (byPointerQuery ? "after a pointer query" : "after a sync");
    }
}
