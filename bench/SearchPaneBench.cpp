// The window's search over a large home folder: the index's first pass as the program runs it
// (the updater on its own thread, progress on the message thread) with the longest stretches
// the message thread is busy, then keystrokes in the search field to their results shown (the
// query on the search thread, the rows laid out and painted). Takes the folder that
// zundra_index_bench --tree DIR made. Run it on a display (Xvfb will do).
//
//   zundra_search_pane_bench DIR
#include "MessageThreadHeartbeat.h"
#include "application/SearchFolderPreferences.h"
#include "support/InertApplication.h"
#include "ui/search/ProgramSearchComponent.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
/** What a user types: growing words, some of them Japanese, and single letters. */
const char* const typed[] = { "bass", "warm pad", "deep", "glass", "lead", "moon", "seq", "ice", "live set", "fire",
                              u8"ベース", u8"深いベース", u8"鈴木", "ann", "b", "z" };
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || ! juce::File::isAbsolutePath (argv[1]) || ! juce::File (argv[1]).isDirectory())
    {
        std::fprintf (stderr, "usage: zundra_search_pane_bench DIR (made by zundra_index_bench --tree DIR)\n");
        return 2;
    }

    char scratchTemplate[] = "/tmp/zundra-bench-search-XXXXXX";
    const char* scratch = ::mkdtemp (scratchTemplate);

    if (scratch == nullptr)
        return 1;

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new testing_support::InertApplication ("Search benchmark"); };
    {
        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<juce::JUCEApplicationBase> app (juce::JUCEApplicationBase::createInstance());
        bench::setUpLikeTheProgram();
        x47263_preferences::setFoldersToSearch ({ juce::File (argv[1]) });

        auto window = std::make_unique<juce::DocumentWindow> ("Search", juce::Colours::black, juce::DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar (true);
        window->setBounds (0, 0, 282, 700);
        window->setVisible (true);
        auto* pane = new ui::ProgramSearchComponent();
        window->setContentOwned (pane, false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        // 1. The first pass, as the window runs it.
        auto* keeper = ui::ProgramIndexKeeper::getInstance();
        keeper->setDatabaseFile (juce::File (scratch).getChildFile ("index.sqlite"));
        const auto started = bench::now();
        keeper->start();

        bench::Heartbeat cold;
        cold.peer = window->getPeer();
        cold.step = [&] { return ! keeper->getProgress().upToDate; };
        cold.run();
        const auto progress = keeper->getProgress();
        std::printf ("%-52s %9.0f ms (%d files, %d unreadable)\n", "first pass, window open", bench::now() - started, progress.filesTotal,
                     progress.unreadable);
        cold.gaps.print ("message-thread gaps during the first pass");

        // 2. Each word typed a letter at a time; each keystroke waits for its own results.
        bench::Figures keystrokes;
        int total = 0;

        for (const auto* word : typed)
        {
            const auto text = juce::String (juce::CharPointer_UTF8 (word));

            for (int length = 1; length <= text.length(); ++length)
            {
                const auto partial = text.substring (0, length);
                const auto pressed = bench::now();
                pane->getField().setText (partial, true);

                // One more tick after the answer arrived paints it.
                bool arrived = false;
                bench::Heartbeat answered;
                answered.peer = window->getPeer();
                answered.step = [&] {
                    if (arrived)
                        return false;

                    arrived = pane->getAnsweredText() == partial.trim();
                    return true;
                };
                answered.run();
                keystrokes.values.push_back (bench::now() - pressed);
                total += pane->getResults().total;
            }
        }

        keystrokes.print ("keystroke to its results painted");
        std::printf ("(%d matches counted over the keystrokes)\n", total);

        pane->getField().setText ({}, true);
        window = nullptr;
        delete keeper;
    }

    juce::File (scratch).deleteRecursively();
    return 0;
}
