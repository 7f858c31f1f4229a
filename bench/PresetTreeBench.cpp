// The preset window with 64 presets of 500 programs each: how long a rebuild of the tree takes,
// and the longest stretches the message thread is busy while the list is laid out, painted and
// scrolled. Scrolling with every preset open is measured as single jumps: the framework's tree
// finds the rows to show by walking every row above them, each step costing time in proportion
// to the rows before it, so a page-by-page scroll through all 32,064 rows would run for hours.
// Prints the figures; run it on a display (Xvfb will do).
#include "application/PreferencesActions.h"
#include "data/DataCenter.h"
#include "ui/presets/PresetListComponent.h"
#include "MessageThreadHeartbeat.h"
#include "support/InertApplication.h"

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

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new testing_support::InertApplication ("Preset tree benchmark"); };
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

        rebuild.print ("rebuildTree (64 x 500 items)");

        Heartbeat afterRebuild;
        int rebuildRound = 0;
        afterRebuild.step = [&] {
            if (rebuildRound % 50 == 0)
                list->presetDataChanged();
            return ++rebuildRound < 20 * 50;
        };
        afterRebuild.run();
        afterRebuild.gaps.print ("message-thread gaps, rebuild + layout + paint");

        auto* viewport = tree.getViewport();

        const auto openPresets = [&] (int count) {
            for (int p = 0; p < numPresets; ++p)
                tree.getRootItem()->getSubItem (p)->setOpen (p < count);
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
                window->getPeer()->performAnyPendingRepaintsNow();
                return y < bottom;
            };
            scroll.run();
            const auto what = "message-thread gaps, paging down, " + juce::String (open) + " open (" + juce::String (open * 501) + " rows)";
            scroll.gaps.print (what.toRawUTF8());
        }

        // 3. Every preset open (32,064 rows): one jump from the top to a point of the list,
        //    painted, for a few points.
        {
            const int bottom = openPresets (numPresets);

            for (const double fraction : { 0.01, 0.05, 0.1, 0.25, 0.5, 1.0 })
            {
                viewport->setViewPosition (0, 0);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                Figures jump;
                const auto t = now();
                viewport->setViewPosition (0, juce::roundToInt (bottom * fraction));
                window->getPeer()->performAnyPendingRepaintsNow();
                jump.values.push_back (now() - t);
                const auto what = "all 64 open: jump to " + juce::String (fraction * 100.0, 0) + " % of the list";
                jump.print (what.toRawUTF8());
            }
        }

        // 4. A rebuild while every preset is open (all 32,064 items go, then come back closed).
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
        rebuildOpen.print ("rebuildTree with every preset open, and paint");

        window.reset();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
