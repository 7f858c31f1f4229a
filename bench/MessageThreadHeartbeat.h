// What the window benchmarks share: a set of timings printed as median, mean, p99 and maximum,
// and a heartbeat on the message thread whose gaps are the time the thread was busy elsewhere.
#pragma once

#include "application/PreferencesData.h"
#include "ui/style/FontLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace bench
{
inline double now() { return juce::Time::getMillisecondCounterHiRes(); }

/** The preferences' defaults and the fonts as the program sets them up at start-up, so that
    rows are measured and drawn as a user sees them. */
inline void setUpLikeTheProgram()
{
    x47263_preferences::PreferencesData::getInstance()->addStartupDefaults();
    auto* fonts = ui::FontLibrary::getInstance();
    fonts->setTypefaceName (ui::FontLibrary::chooseTypeface (juce::Font::findAllTypefaceNames(), false));
    fonts->setDefaultFont (fonts->makeFont (16.0f));
    fonts->registerNamedFonts();
}

struct Figures
{
    std::vector<double> values;

    void print (const char* what) const
    {
        if (values.empty())
            return;

        auto sorted = values;
        std::sort (sorted.begin(), sorted.end());
        const auto mean = std::accumulate (sorted.begin(), sorted.end(), 0.0) / (double) sorted.size();
        const auto at = [&sorted] (size_t percent) { return sorted[std::min (sorted.size() - 1, sorted.size() * percent / 100)]; };
        std::printf ("%-52s n=%-6zu median %7.2f ms  mean %7.2f ms  p95 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, sorted.size(),
                     sorted[sorted.size() / 2], mean, at (95), at (99), sorted.back());
        std::fflush (stdout);
    }
};

/** Ticks every millisecond on the message thread; a long gap between two ticks is time the
    thread spent on something else (reading, layout, painting). Each tick runs one step and,
    given a peer, paints what is pending. */
class Heartbeat : private juce::Timer
{
public:
    std::function<bool()> step; ///< false once there is nothing more to do or wait for
    juce::ComponentPeer* peer = nullptr;
    Figures gaps;

    /** Runs until the step says it is done; returns the milliseconds that took. */
    double run()
    {
        const auto start = now();
        last = 0;
        finished = false;
        startTimer (1);

        while (! finished)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        return now() - start;
    }

private:
    void timerCallback() override
    {
        const auto t = now();

        if (last > 0)
            gaps.values.push_back (t - last);

        if (peer != nullptr)
            peer->performAnyPendingRepaintsNow();

        if (! step())
        {
            stopTimer();
            finished = true;
        }

        last = now();
    }

    double last = 0;
    bool finished = false;
};
} // namespace bench
