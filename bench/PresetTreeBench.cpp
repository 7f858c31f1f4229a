// The preset window with 64 presets of 500 programs each: how long a rebuild of the list takes,
// and how long the message thread is busy while the list is laid out, painted and scrolled. With
// every preset open (32,064 rows) it times single jumps (to the middle, to the end), a walk
// through the whole list a page at a time, and opening and closing presets. Every step is timed
// from the scroll to the end of its painting.
// Prints the figures; run it on a display (Xvfb will do).
#include "MessageThreadHeartbeat.h"
#include "application/PreferencesActions.h"
#include "data/DataCenter.h"
#include "support/InertApplication.h"
#include "ui/presets/PresetListComponent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace
{
constexpr int numPresets = 64;

using bench::Figures;
using bench::Heartbeat;
using bench::now;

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

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new testing_support::InertApplication ("Preset list benchmark"); };
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<juce::JUCEApplicationBase> app (juce::JUCEApplicationBase::createInstance());

        bench::setUpLikeTheProgram();
        x47263_preferences::applyProgramListHeight();
        fillPresets();

        auto window = std::make_unique<juce::DocumentWindow> ("Presets", juce::Colours::white, juce::DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar (true);
        auto* list = new PresetListComponent();
        window->setContentOwned (list, true);
        window->setBounds (0, 0, 300, 700);
        window->setVisible (true);
        auto* viewport = list->getList().getViewport();
        auto* peer = window->getPeer();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        const auto paintNow = [&] { peer->performAnyPendingRepaintsNow(); };
        const auto timed = [&] (Figures& figures, const std::function<void()>& action) {
            const auto t = now();
            action();
            paintNow();
            figures.values.push_back (now() - t);
        };

        // 1. The rebuild itself, then the message thread's longest gap while the rebuilt list
        //    is laid out and painted (the way a preset change reaches the window).
        Figures rebuild;
        for (int i = 0; i < 20; ++i)
        {
            const auto t = now();
            list->rebuildList();
            rebuild.values.push_back (now() - t);
        }

        rebuild.print ("rebuildList (64 presets, closed)");

        Heartbeat afterRebuild;
        int rebuildRound = 0;
        afterRebuild.step = [&] {
            if (rebuildRound % 50 == 0)
                list->presetDataChanged();
            return ++rebuildRound < 20 * 50;
        };
        afterRebuild.run();
        afterRebuild.gaps.print ("message-thread gaps, rebuild + layout + paint");

        const auto openPresets = [&] (int count) {
            for (int p = 0; p < numPresets; ++p)
                list->setPresetOpen (p, p < count);
            viewport->setViewPosition (0, 0);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            return viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
        };

        // 2. Scrolling from top to bottom a page at a time, each step painted before the next,
        //    with 1, 2 and 8 presets open.
        for (const int open : { 1, 2, 8 })
        {
            const int bottom = openPresets (open);
            Heartbeat scroll;
            scroll.step = [&] {
                const int y = std::min (bottom, viewport->getViewPositionY() + viewport->getViewHeight());
                viewport->setViewPosition (0, y);
                paintNow();
                return y < bottom;
            };
            scroll.run();
            const auto what = "message-thread gaps, paging down, " + juce::String (open) + " open (" + juce::String (open * 501) + " rows)";
            scroll.gaps.print (what.toRawUTF8());
        }

        // 3. Opening and closing single presets while the others are open.
        {
            openPresets (numPresets);
            Figures closeOpen;

            for (int p = 0; p < numPresets; ++p)
            {
                timed (closeOpen, [&] { list->setPresetOpen (p, false); });
                timed (closeOpen, [&] { list->setPresetOpen (p, true); });
            }

            closeOpen.print ("all 64 open: close or open one preset");
        }

        // 4. Every preset open (32,064 rows): jumps from the top, and a walk through the whole
        //    list a page at a time, each step painted.
        {
            const int bottom = openPresets (numPresets);
            const auto jumpFromTop = [&] (double fraction, int times, const char* what) {
                Figures jump;
                for (int i = 0; i < times; ++i)
                {
                    viewport->setViewPosition (0, 0);
                    paintNow();
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
                    timed (jump, [&] { viewport->setViewPosition (0, juce::roundToInt (bottom * fraction)); });
                }
                jump.print (what);
            };

            jumpFromTop (0.5, 50, "all 64 open: jump to the middle");
            jumpFromTop (1.0, 50, "all 64 open: jump to the end");

            for (const double fraction : { 0.01, 0.05, 0.1, 0.25 })
            {
                const auto what = "all 64 open: jump to " + juce::String (fraction * 100.0, 0) + " % of the list";
                jumpFromTop (fraction, 10, what.toRawUTF8());
            }

            Figures pages;
            viewport->setViewPosition (0, 0);
            paintNow();

            for (int y = 0; y < bottom;)
            {
                y = std::min (bottom, y + viewport->getViewHeight());
                timed (pages, [&] { viewport->setViewPosition (0, y); });
            }

            pages.print ("all 64 open: page by page to the end");

            Figures pagesUp;
            for (int y = bottom; y > 0;)
            {
                y = std::max (0, y - viewport->getViewHeight());
                timed (pagesUp, [&] { viewport->setViewPosition (0, y); });
            }

            pagesUp.print ("all 64 open: page by page back to the top");
        }

        // 5. A rebuild while every preset is open (all 32,064 rows go, the presets come back closed).
        Figures rebuildOpen;
        for (int i = 0; i < 5; ++i)
        {
            openPresets (numPresets);
            viewport->setViewPosition (0, viewport->getViewedComponent()->getHeight() / 2);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            timed (rebuildOpen, [&] { list->rebuildList(); });
        }
        rebuildOpen.print ("rebuildList with every preset open, and paint");

        window.reset();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
