// The preset window with 64 presets of 500 programs each: how long a rebuild of the tree takes,
// and the longest stretch the message thread is busy while the list is scrolled from top to
// bottom with every preset open. Prints the figures; run it on a display (Xvfb will do).
#include "application/PreferencesActions.h"
#include "application/PreferencesData.h"
#include "data/DataCenter.h"
#include "ui/FontLibrary.h"
#include "ui/PresetListComponent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace
{
constexpr int numPresets = 64;

double now() { return juce::Time::getMillisecondCounterHiRes(); }

struct Figures
{
    std::vector<double> values;

    void print (const char* what) const
    {
        auto sorted = values;
        std::sort (sorted.begin(), sorted.end());
        const auto mean = std::accumulate (sorted.begin(), sorted.end(), 0.0) / (double) sorted.size();
        std::printf ("%-52s n=%-6zu median %7.2f ms  mean %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, sorted.size(),
                     sorted[sorted.size() / 2], mean, sorted[std::min (sorted.size() - 1, sorted.size() * 99 / 100)], sorted.back());
    }
};

/** Ticks every millisecond on the message thread; a long gap between two ticks is time the
    thread spent on something else (layout, painting). Each tick may also do one step of work. */
class Heartbeat : private juce::Timer
{
public:
    std::function<bool()> step; ///< returns false when there is nothing more to do
    Figures gaps;

    void run()
    {
        last = 0;
        finished = false;
        startTimer (1);

        while (! finished)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

private:
    void timerCallback() override
    {
        const auto t = now();

        if (last > 0)
            gaps.values.push_back (t - last);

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

class BenchApplication : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "Preset tree benchmark"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
};

void fillPresets()
{
    auto& presets = x47263_data::DataCenter::getInstance()->getPresetLibrary();
    presets.clear();

    for (int p = 0; p < numPresets; ++p)
    {
        x47263_data::PresetData preset;
        preset.getInformation().DataID = "BENCH-" + juce::String (p);
        preset.getInformation().Name = "Benchmark preset " + juce::String (p + 1);
        preset.getInformation().NumOfProg = x47263_data::numPresetPrograms;

        for (int i = 0; i < x47263_data::numPresetPrograms; ++i)
        {
            const auto name = "P" + juce::String (p) + " Sound " + juce::String (i);
            preset.getProgram (i).setNameBytes ({ name.toRawUTF8(), (size_t) name.length() });
        }

        presets.addPreset (std::move (preset));
    }
}
} // namespace

int main()
{
    char home[] = "/tmp/zundra-bench-home-XXXXXX";
    if (const char* folder = ::mkdtemp (home))
    {
        ::setenv ("HOME", folder, 1);
        ::setenv ("XDG_CONFIG_HOME", (juce::String (folder) + "/.config").toRawUTF8(), 1);
    }

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new BenchApplication(); };
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<juce::JUCEApplicationBase> app (juce::JUCEApplicationBase::createInstance());

        x47263_preferences::PreferencesData::getInstance()->addStartupDefaults();
        auto* fonts = ui::FontLibrary::getInstance();
        fonts->setTypefaceName (ui::FontLibrary::chooseTypeface (juce::Font::findAllTypefaceNames(), false));
        fonts->setDefaultFont (fonts->makeFont (16.0f));
        fonts->registerNamedFonts();
        x47263_preferences::applyProgramListHeight();
        fillPresets();

        auto window = std::make_unique<juce::DocumentWindow> ("Presets", juce::Colours::white, juce::DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar (true);
        auto* list = new PresetListComponent();
        window->setContentOwned (list, true);
        window->setBounds (0, 0, 300, 700);
        window->setVisible (true);
        auto& tree = list->getTree();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        // 1. The rebuild itself, then the message thread's longest gap while the rebuilt tree
        //    is laid out and painted (the way a preset change reaches the window).
        Figures rebuild;
        for (int i = 0; i < 20; ++i)
        {
            const auto t = now();
            list->rebuildTree();
            rebuild.values.push_back (now() - t);
        }

        Heartbeat afterRebuild;
        int rebuildRound = 0;
        afterRebuild.step = [&] {
            if (rebuildRound % 50 == 0)
                list->presetDataChanged();
            return ++rebuildRound < 20 * 50;
        };
        afterRebuild.run();

        // 2. Every preset opened (32,064 rows), as one step.
        Figures openAll;
        {
            const auto t = now();
            for (int p = 0; p < numPresets; ++p)
                tree.getRootItem()->getSubItem (p)->setOpen (true);
            window->getPeer()->performAnyPendingRepaintsNow();
            openAll.values.push_back (now() - t);
        }

        // 3. Scrolling from top to bottom, a page and a wheel notch (3 rows) at a time, each
        //    step painted before the next.
        auto* viewport = tree.getViewport();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        const int bottom = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();

        const auto scrollWith = [&] (int stepSize) {
            Heartbeat scroll;
            viewport->setViewPosition (0, 0);
            scroll.step = [&] {
                const int y = std::min (bottom, viewport->getViewPositionY() + stepSize);
                viewport->setViewPosition (0, y);
                window->getPeer()->performAnyPendingRepaintsNow();
                return y < bottom;
            };
            scroll.run();
            return scroll.gaps;
        };

        const auto pageGaps = scrollWith (viewport->getViewHeight());
        const auto wheelGaps = scrollWith (3 * 25);

        // 4. Jumping straight to the bottom and back (dragging the scroll bar's thumb).
        Heartbeat jump;
        int jumps = 0;
        jump.step = [&] {
            viewport->setViewPosition (0, jumps % 2 == 0 ? bottom : 0);
            window->getPeer()->performAnyPendingRepaintsNow();
            return ++jumps < 40;
        };
        jump.run();

        // 5. A rebuild while every preset is open (all 32,064 items go, then come back closed).
        Figures rebuildOpen;
        for (int i = 0; i < 5; ++i)
        {
            for (int p = 0; p < numPresets; ++p)
                tree.getRootItem()->getSubItem (p)->setOpen (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            const auto t = now();
            list->rebuildTree();
            window->getPeer()->performAnyPendingRepaintsNow();
            rebuildOpen.values.push_back (now() - t);
        }

        std::printf ("%d presets x %d programs, %d rows open, content %d px high, rows %d px\n", numPresets,
                     x47263_data::numPresetPrograms, numPresets * (x47263_data::numPresetPrograms + 1),
                     viewport->getViewedComponent()->getHeight(), tree.getRootItem()->getSubItem (0)->getItemHeight());
        rebuild.print ("rebuildTree (64 x 500 items)");
        rebuildOpen.print ("rebuildTree with every preset open, and paint");
        afterRebuild.gaps.print ("message-thread gaps, rebuild + layout + paint");
        openAll.print ("open all 64 presets and paint");
        pageGaps.print ("message-thread gaps, scrolling a page per step");
        wheelGaps.print ("message-thread gaps, scrolling 3 rows per step");
        jump.gaps.print ("message-thread gaps, jumping top <-> bottom");

        window.reset();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
