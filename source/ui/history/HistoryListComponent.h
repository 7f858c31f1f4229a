#pragma once

#include "file/SnapshotHistory.h"
#include "foundation/ResultInbox.h"
#include "ui/history/HistoryKeeper.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <set>

namespace ui
{
/** The history tab of the left pane: newest first, each row with its date, kind and how many
    programs differ from the snapshot before it. The list comes from the file names in a job on
    the shared pool; the counts are filled in by more jobs as rows come into view, and both come
    back through the list's inbox. The list takes its jobs back when it goes. Double-click opens
    a snapshot as an untitled, modified copy; the row's menu compares it with the current
    library or moves it to the desktop's trash. */
class HistoryListComponent : public juce::Component,
                             private juce::ListBoxModel,
                             private HistoryListener
{
public:
    explicit HistoryListComponent (file::SnapshotHistory history);
    ~HistoryListComponent() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    /** Lists the folder again, in the background. */
    void refresh();

    juce::ListBox& getList() noexcept { return list; }
    const std::vector<file::SnapshotEntry>& getEntries() const noexcept { return entries; }

    /** The row's count: -1 while unknown, -2 for a damaged file. */
    int getDifferingCount (int row) const;

    enum MenuItem
    {
        openItem = 1,
        compareItem,
        trashItem
    };

    /** What the row menu does. */
    void perform (MenuItem item, int row);

private:
    int getNumRows() override { return (int) entries.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::String getTooltipForRow (int row) override;
    void historyChanged() override { refresh(); }

    void requestCount (int row);

    const file::SnapshotHistory history;
    juce::ListBox list { "History", this };
    std::vector<file::SnapshotEntry> entries;
    std::map<juce::String, int> counts; // by path: the rows move when a snapshot is added
    std::set<juce::String> pending;
    int generation = 0;
    ResultInbox results;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HistoryListComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryListComponent)
};
} // namespace ui
