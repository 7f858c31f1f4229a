// The framework's own display connection, as the program's watch uses it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/TestSupport.h"
#include "ui/platform/X11EventQueueWatch.h"

#include <dlfcn.h>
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

namespace
{
/** Records, for every key press it handles, whether the watch called it a repeat. */
struct RepeatRecorder : juce::Component
{
    RepeatRecorder() { setWantsKeyboardFocus (true); }

    bool keyPressed (const juce::KeyPress&) override
    {
        repeats.push_back (ui::X11EventQueueWatch::isHandlingAutoRepeatedKeyPress());
        return true;
    }

    std::vector<bool> repeats;
};

/** Presses or releases a key at the server, as a keyboard does (XTEST, which xdotool uses
    for the focused window): the server repeats a key held this way. */
class ServerKeyboard
{
public:
    ServerKeyboard()
    {
        library = dlopen ("libXtst.so.6", RTLD_NOW);
        if (library != nullptr)
            fakeKeyEvent = reinterpret_cast<FakeKeyEvent> (dlsym (library, "XTestFakeKeyEvent"));
        display = juce::X11Symbols::getInstance()->xOpenDisplay (nullptr);
    }

    ~ServerKeyboard()
    {
        if (display != nullptr)
            juce::X11Symbols::getInstance()->xCloseDisplay (display);
        if (library != nullptr)
            dlclose (library);
    }

    bool usable() const { return fakeKeyEvent != nullptr && display != nullptr; }

    void key (KeySym symbol, bool down)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        fakeKeyEvent (display, x11->xKeysymToKeycode (display, symbol), down ? True : False, 0);
        x11->xSync (display, False);
    }

    ::Display* display = nullptr;

private:
    using FakeKeyEvent = int (*) (::Display*, unsigned int, Bool, unsigned long);
    void* library = nullptr;
    FakeKeyEvent fakeKeyEvent = nullptr;
};
} // namespace

// A key held at the server (or pressed there and released only by an event sent to another
// window, as xdotool key --window does once a dialog has the focus) comes as a press and then
// the server's repeats: only those repeats count as repeats; a press of its own, a tap and a
// synthetic press never do.
TEST (X11EventQueue, OnlyTheServersRepeatsOfAHeldKeyAreRepeats)
{
    RepeatRecorder window;
    window.setSize (200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    testing_support::pumpMessages (300);

    // Once the framework has loaded Xlib, with the first window.
    ServerKeyboard keyboard;
    ASSERT_TRUE (keyboard.usable()) << "XTEST is not there";

    ui::X11EventQueueWatch watch;
    window.toFront (true);
    window.grabKeyboardFocus();
    testing_support::pumpMessages (200);

    auto pumpUntil = [&] (size_t presses) {
        for (int i = 0; i < 250 && window.repeats.size() < presses; ++i)
            testing_support::pumpMessages (20);
    };

    // Held until the server has repeated it a few times (it starts after about half a second).
    keyboard.key (XK_b, true);
    pumpUntil (4);
    keyboard.key (XK_b, false);
    testing_support::pumpMessages (200);
    ASSERT_GE (window.repeats.size(), 4u);
    EXPECT_FALSE (window.repeats[0]);
    for (size_t i = 1; i < window.repeats.size(); ++i)
        EXPECT_TRUE (window.repeats[i]) << "press " << i;

    // Taps, each a press of its own.
    window.repeats.clear();
    for (int i = 0; i < 3; ++i)
    {
        keyboard.key (XK_b, true);
        keyboard.key (XK_b, false);
        pumpUntil ((size_t) i + 1);
    }
    EXPECT_EQ (window.repeats, std::vector<bool> (3, false));

    // A press sent by another program.
    window.repeats.clear();
    sendKeyPressThatIsReadAhead (window, false);
    pumpUntil (1);
    EXPECT_EQ (window.repeats, std::vector<bool> { false });
}
