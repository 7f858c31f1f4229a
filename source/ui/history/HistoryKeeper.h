#pragma once

#include "foundation/AsyncNotifier.h"
#include "foundation/ModalDialogState.h"
#include "foundation/ResultInbox.h"
#include "file/SnapshotWriter.h"

namespace ui
{
/** A snapshot's kind in the user's language ("received", "before write"); another text as it is. */
juce::String snapshotKindText (const juce::String& kind);

/** "2026-12-16 10:42:07 received" for a snapshot's file, the file's name for any other file. */
juce::String describeSnapshotFile (const juce::File& file);

class HistoryListener
{
public:
    virtual ~HistoryListener() = default;

    /** Message thread: the history folder got a new snapshot. */
    virtual void historyChanged() = 0;
};

/** The window's history: receptions and what writes replace go to the snapshot writer, a
    failure shows one warning per run once no other dialog is open, and listeners hear of
    each new snapshot. */
class HistoryKeeper : public AsyncNotifier<HistoryKeeper, HistoryListener>
{
public:
    HistoryKeeper();
    ~HistoryKeeper() override;

    /** Any thread; copies the library. */
    void keep (const x47263_data::LibraryData& library, const std::vector<int>& slots, const char* kind);

    /** A communication thread, before a write: keeps what the write replaces and waits until it
        is on disk. When it cannot be kept the user is asked "Write anyway?", the answer given
        by default being no; false means do not write. */
    bool keepBeforeWrite (const x47263_data::LibraryData& replaced, const std::vector<int>& slots);

    const file::SnapshotHistory& getHistory() const { return writer->getHistory(); }

private:
    void notify (HistoryListener& l) override { l.historyChanged(); }
    void warn (const juce::File& folder);

    RunWhenNoModalDialog warning;
    ResultInbox warnings;
    std::unique_ptr<file::SnapshotWriter> writer;
};
} // namespace ui
