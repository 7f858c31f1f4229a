/*
 * Lists the snapshots in the history folder and tells for each in how many slots it differs from
 * the next older one that can be read. All snapshots are loaded first, because each row looks
 * ahead in the list to its older neighbour. The two vectors run parallel to entries, so one index
 * finds a snapshot, its read error and its file.
 */
#include "foundation/ApplicationFolders.h"
#include "cli/Subcommand.h"
#include "file/FileErrors.h"
#include "file/SnapshotHistory.h"
#include <optional>
#include <ostream>

namespace zdrtool
{
int runHistory (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    if (! parseArguments (arguments, "history", {}, err))
        return exitUsage;

    const file::SnapshotHistory history (application::ApplicationFolders::getHistoryFolder());
    const auto entries = history.list();

    if (entries.empty())
    {
        out << "no snapshots in " << history.getFolder().getFullPathName() << std::endl;
        return 0;
    }

    // Each snapshot is read once: as itself, then as the one before the next newer.
    std::vector<std::optional<file::Snapshot>> snapshots (entries.size());
    // Kept beside the snapshots because an empty optional tells only that reading failed, not why.
    std::vector<int> readErrors (entries.size());

    for (size_t i = 0; i < entries.size(); ++i)
    {
        file::Snapshot snapshot;
        readErrors[i] = file::SnapshotHistory::read (entries[i].file, snapshot);

        if (readErrors[i] == file::ReadErrorNoError)
            snapshots[i] = std::move (snapshot);
    }

    out << "Date                 Kind          Differ  Path\n";

    for (size_t i = 0; i < entries.size(); ++i)
    {
        juce::String differ;

        if (! snapshots[i].has_value())
        {
            // A pipe or device named like a snapshot is never opened.
            differ = readErrors[i] == file::ReadErrorNotRegularFile ? "special" : "damaged";
        }
        else
        {
            // Against the next older snapshot that reads; the oldest differs in all it holds.
            auto older = std::find_if (snapshots.begin() + (long) i + 1, snapshots.end(), [] (const auto& s) { return s.has_value(); });
            // If entries 0 and 2 read but 1 is damaged, entry 0 is compared with entry 2. For the
            // last readable entry the search reaches end(), and its own slot count is shown
            // instead.
            differ = juce::String (older != snapshots.end() ? file::SnapshotHistory::differingSlots (*snapshots[i], **older).size()
                                                            : snapshots[i]->slots.size());
        }

        // An entry without a kind gets "-" for its date as well, so its time is not shown.
        const auto date = entries[i].kind.isNotEmpty() ? entries[i].time.formatted ("%Y-%m-%d %H:%M:%S") : juce::String ("-");
        const auto kind = entries[i].kind.isNotEmpty() ? entries[i].kind : juce::String ("-");
        out << date.paddedRight (' ', 21) << kind.paddedRight (' ', 14) << differ.paddedRight (' ', 8) << entries[i].file.getFullPathName() << "\n";
    }

    out << std::flush;
    return 0;
}
} // namespace zdrtool
