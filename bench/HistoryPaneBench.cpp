// The history tab over 10,000 snapshots: the time from creating the list to its rows (listed from
// the file names on a worker thread), then paging through the list while the "programs that
// differ" counts fill in on the worker, with the longest stretches the message thread is busy.
// Prints the figures; run it on a display (Xvfb will do).
#include "MessageThreadHeartbeat.h"
#include "file/SnapshotHistory.h"
#include "support/InertApplication.h"
#include "ui/history/HistoryListComponent.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
constexpr int snapshotCount = 10000;

/** Ten real snapshots that differ, the rest hard links to them under later names. */
void makeHistory (const file::SnapshotHistory& history)
{
    auto when = juce::Time (2026, 0, 1, 0, 0, 0, 0, true);
    std::vector<juce::File> originals;

    for (int i = 0; i < 10; ++i)
    {
        x47263_data::LibraryData library;
        library.getProgram (i).getBinary()[0] = (uint8_t) (i + 1);
        juce::File written;
        history.add (library, {}, file::SnapshotKind::received, when, &written);
        originals.push_back (written);
        when += juce::RelativeTime::minutes (1);
    }

    for (int i = (int) originals.size(); i < snapshotCount; ++i)
    {
        when += juce::RelativeTime::minutes (37);
        const auto name = history.getFolder().getChildFile (file::SnapshotHistory::fileNameFor (when, file::SnapshotKind::received));
        ::link (originals[(size_t) i % originals.size()].getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8());
    }
}
} // namespace

int main()
{
    char dataTemplate[] = "/tmp/zundra-bench-history-XXXXXX";
    const char* folder = ::mkdtemp (dataTemplate);

    if (folder == nullptr)
        return 1;

    const file::SnapshotHistory history (juce::File (folder).getChildFile ("history"));
    history.getFolder().createDirectory();

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new testing_support::InertApplication ("History benchmark"); };
    {
        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<juce::JUCEApplicationBase> app (juce::JUCEApplicationBase::createInstance());
        bench::setUpLikeTheProgram();

        const auto made = bench::now();
        makeHistory (history);
        std::printf ("history folder: %d snapshots made in %.0f ms\n", snapshotCount, bench::now() - made);

        auto window = std::make_unique<juce::DocumentWindow> ("History", juce::Colours::black, juce::DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar (true);
        window->setBounds (0, 0, 282, 700);
        window->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        // 1. From creating the list (which starts listing the folder) to its rows.
        const auto created = bench::now();
        auto* pane = new ui::HistoryListComponent (history);
        window->setContentOwned (pane, false);

        bench::Heartbeat listed;
        listed.peer = window->getPeer();
        listed.step = [&] { return pane->getEntries().size() < (size_t) snapshotCount; };
        listed.run();
        std::printf ("%-50s %7.2f ms\n", "time to the listed rows", bench::now() - created);
        listed.gaps.print ("message-thread gaps until then");

        // 2. Page down through the first 2,000 rows, each page waiting for its counts.
        auto& list = pane->getList();
        const int rowsPerPage = list.getNumRowsOnScreen();
        int top = 0;
        bench::Heartbeat paging;
        paging.peer = window->getPeer();
        paging.step = [&] {
            for (int row = top; row < top + rowsPerPage; ++row)
                if (pane->getDifferingCount (row) == -1)
                    return true; // still filling in

            top += rowsPerPage;
            list.scrollToEnsureRowIsOnscreen (top + rowsPerPage - 1);
            return top < 2000;
        };
        const auto pagingTime = paging.run();
        std::printf ("%-50s %7.2f ms (%d rows a page)\n", "2,000 rows paged through, counts filled in", pagingTime, rowsPerPage);
        paging.gaps.print ("message-thread gaps while paging");

        window = nullptr;
    }

    juce::File (folder).deleteRecursively();
    return 0;
}
