/*
 * Passes library states to a background snapshot writer and brings its results back to the user
 * interface. An ordinary snapshot is queued without an answer, while the one before a write is
 * waited for, since its failure may stop that write. The writer's callbacks use this object, so
 * the writer has to end first.
 */
#include "ui/history/HistoryKeeper.h"
#include "foundation/CTRVResource.h"
#include "foundation/ApplicationFolders.h"
#include "ui/dialogs/AlertDialogComponent.h"
#include "ui/dialogs/DialogWindows.h"
#include "ui/dialogs/ModalDialogWindow.h"

namespace ui
{
juce::String snapshotKindText (const juce::String& kind)
{
    if (kind == file::SnapshotKind::received)
        return localised ("HistoryKindReceived");

    if (kind == file::SnapshotKind::beforeWrite)
        return localised ("HistoryKindBeforeWrite");

    // An unknown kind is shown as it stands.
    return kind;
}

juce::String describeSnapshotFile (const juce::File& file)
{
    juce::Time when;
    juce::String kind;

    // A library file not named as a snapshot is described by its plain name.
    if (! file::SnapshotHistory::parseFileName (file.getFileName(), when, kind))
        return file.getFileNameWithoutExtension();

    return when.formatted ("%Y-%m-%d %H:%M:%S ") + snapshotKindText (kind);
}

HistoryKeeper::HistoryKeeper()
{
    // Both calls come from the writer's thread, which ends before the inbox goes.
    writer =
        std::make_unique<file::SnapshotWriter> (file::SnapshotHistory (application::ApplicationFolders::getHistoryFolder()),
                                                [this] (const juce::File& folder) { warnings.post ([this, folder] { warn (folder); }); });

    writer->onWritten = [this] (const juce::File& written)
    {
        // An empty file means nothing was written. The async update moves the news to the message
        // thread, and several snapshots in quick succession may share one update.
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

// True means the write may go on: any outcome but a failure, or the user's consent after one.
bool HistoryKeeper::keepBeforeWrite (const x47263_data::LibraryData& replaced, const std::vector<int>& slots)
{
    if (writer->keepAndWait (replaced, slots, file::SnapshotKind::beforeWrite) != file::SnapshotHistory::Outcome::failed)
        return true;

    // Asked inside the progress dialog, whose modal bracket is open already; closing the
    // question does not write.
    bool writeAnyway = false;
    // This blocks until the question is answered, which keeps the pointer to the local answer
    // valid. The message thread must not be waiting for the caller, or neither could go on.
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* answer) -> void*
        {
            AlertDialogComponent question (AlertDialogComponent::okCancel, localised ("HistoryBackupWriteAnyway"));
            question.setChoiceTexts (localised ("HistoryBackupWriteAnywayButton"), {});
            *static_cast<bool*> (answer) = runModalDialog (question, "CommonErrorDialogTitle") == 1;
            return nullptr;
        },
        &writeAnyway);

    return writeAnyway;
}

void HistoryKeeper::warn (const juce::File& folder)
{
    warning.run ([folder] { showAlert (localised ("CommonErrorDialogTitle"), localised ("HistoryWriteWarning").replace ("%s", folder.getFullPathName())); });
}
} // namespace ui
