#include "ui/history/HistoryKeeper.h"
#include "application/CTRVResource.h"
#include "application/foundation/ApplicationFolders.h"
#include "ui/dialogs/DialogWindows.h"

namespace ui
{
HistoryKeeper::HistoryKeeper()
{
    juce::WeakReference<HistoryKeeper> self (this);

    // Both calls come from the writer's thread.
    writer = std::make_unique<file::SnapshotWriter> (
        file::SnapshotHistory (application::ApplicationFolders::getHistoryFolder()),
        [self] (const juce::File& folder)
        {
            juce::MessageManager::callAsync ([self, folder]
            {
                if (auto* keeper = self.get())
                    keeper->warn (folder);
            });
        });

    writer->onWritten = [this] (const juce::File& written)
    {
        if (written != juce::File())
            triggerAsyncUpdate();
    };
}

HistoryKeeper::~HistoryKeeper()
{
    writer.reset(); // finishes what is queued
}

void HistoryKeeper::keep (const x47263_data::LibraryData& library, const std::vector<int>& slots, const char* kind)
{
    writer->keep (library, slots, kind);
}

void HistoryKeeper::warn (const juce::File& folder)
{
    warning.run ([folder] { showAlert (localised ("CommonErrorDialogTitle"), localised ("HistoryWriteWarning").replace ("%s", folder.getFullPathName())); });
}
} // namespace ui
