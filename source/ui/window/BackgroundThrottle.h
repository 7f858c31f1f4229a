#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

namespace x47263_ui
{
/** While none of the program's windows has the keyboard focus, the windows look for repaints
    only a few times a second and the tooltip window is gone, and with it the framework's
    timers that follow the pointer for it (one of which asks the X server where the pointer is
    ten times a second). Back in front, both return. A program beside the synth for hours
    then stays asleep. Parts of the windows that cost something merely by existing sleep too. */
class BackgroundThrottle : private juce::FocusChangeListener
{
public:
    BackgroundThrottle();
    ~BackgroundThrottle() override;

    struct Sleeper
    {
        virtual ~Sleeper() = default;
        virtual void programInFrontChanged (bool inFront) = 0;
    };

    /** A sleeper is told of each change from then on, and at once if the program is in the
        background. Without a throttle (a test's windows) nobody sleeps. */
    static void addSleeper (Sleeper&);
    static void removeSleeper (Sleeper&);

    /** Repaints per second in the background: soon enough for a status that changes. Not a
        whole number of milliseconds of a common display's period: the framework restarts the
        timer only when the new rate differs from the old period counted in milliseconds. */
    static constexpr int backgroundRepaintRate = 12;

private:
    void globalFocusChanged (juce::Component*) override;

    std::optional<bool> inFront;
};
} // namespace x47263_ui
