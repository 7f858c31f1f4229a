/*
 * Shows the snapshots of a folder and works out, row by row, how many programs each one changed. A
 * refresh lists the folder in a pool job and posts the entries back through the inbox. Painting a
 * row looks up its count; when there is none yet, it queues one job that reads the files, and the
 * posted result stores the number and repaints. The jobs work on copies of what they need, so the
 * entries, counts and pending paths change only in the posted results and in the component's own
 * calls.
 */
#include "ui/history/HistoryListComponent.h"
#include "foundation/BackgroundJobs.h"
#include "foundation/CTRVResource.h"
#include "application/DocumentOperations.h"
#include "foundation/ModalDialogState.h"
#include "file/FileErrors.h"
#include "file/platform/DesktopTrash.h"
#include "ui/history/CompareComponent.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
// Both are negative so that neither can be mistaken for a real count; a number is shown only when
// it is 0 or more.
constexpr int unknownCount = -1, damagedCount = -2;

/** How many programs of a snapshot differ from the readable one before it; reads at most a few files. */
int countDifferences (const std::vector<file::SnapshotEntry>& entries, size_t row)
{
    file::Snapshot newer;

    if (file::SnapshotHistory::read (entries[row].file, newer) != file::ReadErrorNoError)
        return damagedCount;

    // Damaged older files are passed over: with row 0 readable, row 1 damaged and row 2 readable,
    // row 0 is counted against row 2.
    for (auto older = row + 1; older < entries.size(); ++older)
    {
        file::Snapshot before;

        if (file::SnapshotHistory::read (entries[older].file, before) == file::ReadErrorNoError)
            return (int) file::SnapshotHistory::differingSlots (newer, before).size();
    }

    // With nothing readable before it, each slot the snapshot holds counts as differing: an oldest
    // snapshot of 5 slots gives 5.
    return (int) newer.slots.size();
}
} // namespace

HistoryListComponent::HistoryListComponent (file::SnapshotHistory h) : history (std::move (h))
{
    setName ("History");
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff161616));
    list.setRowHeight (20);
    addAndMakeVisible (list);

    // Listening starts before the first listing, so a snapshot that arrives while that listing
    // runs brings on another one.
    HistoryKeeper::getInstance()->addListener (this);
    refresh();
}

HistoryListComponent::~HistoryListComponent()
{
    if (auto* keeper = HistoryKeeper::getExistingInstance())
        keeper->removeListener (this);

    // The pool may have gone first at shutdown, after finishing every job.
    if (auto* jobs = BackgroundJobs::getExistingInstance())
        jobs->cancel (this);
}

void HistoryListComponent::resized()
{
    list.setBounds (getLocalBounds());
}

void HistoryListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));
}

void HistoryListComponent::refresh()
{
    // When two refreshes overlap, the result carrying ticket 1 finds the generation at 2 and is
    // dropped, so an older listing cannot replace a newer one.
    const auto ticket = ++generation;

    BackgroundJobs::getInstance()->add (this, [this, ticket, folder = history.getFolder()] {
        auto listed = file::SnapshotHistory (folder).list();

        results.post ([this, ticket, listed = std::move (listed)]() mutable {
            if (ticket != generation)
                return;

            entries = std::move (listed);
            list.updateContent();
            list.repaint();
        });
    });
}

int HistoryListComponent::getDifferingCount (int row) const
{
    if (row < 0 || row >= (int) entries.size())
        return unknownCount;

    const auto found = counts.find (entries[(size_t) row].file.getFullPathName());
    return found != counts.end() ? found->second : unknownCount;
}

void HistoryListComponent::requestCount (int row)
{
    // The row must be valid; painting, the one caller, has checked it.
    const auto path = entries[(size_t) row].file.getFullPathName();

    // A row may be painted many times while its job runs; the path stays in the set until the
    // result arrives, so just one job is queued.
    if (! pending.insert (path).second)
        return;

    // A few neighbours are enough to count against; the whole list is not copied per row.
    std::vector<file::SnapshotEntry> window (entries.begin() + row, entries.begin() + std::min<size_t> (entries.size(), (size_t) row + 8));
    // The window starts at the row itself, hence index 0 in the job, followed by at most seven
    // older snapshots. With 10 entries, row 5 gets entries 5 to 9.
    BackgroundJobs::getInstance()->add (this, [this, path, window = std::move (window)] {
        const auto count = countDifferences (window, 0);

        results.post ([this, path, count] {
            // A damaged result is stored too, so later repaints do not read the file again.
            counts[path] = count;
            pending.erase (path);
            list.repaint();
        });
    });
}

void HistoryListComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) entries.size())
        return;

    g.fillAll (selected ? juce::Colour (0xff3d4a57) : (row % 2 == 0 ? juce::Colour (0xff101010) : juce::Colour (0xff202020)));

    const auto& entry = entries[(size_t) row];
    const auto count = getDifferingCount (row);

    if (count == unknownCount)
        requestCount (row);

    g.setFont (FontLibrary::getInstance()->makeFont ((float) height * 0.62f));
    g.setColour (juce::Colour (0xfff0f8ff));
    auto area = juce::Rectangle<int> (4, 0, width - 8, height);

    const auto date = entry.kind.isNotEmpty() ? entry.time.formatted ("%Y-%m-%d %H:%M:%S") : entry.file.getFileNameWithoutExtension();
    // In a narrow pane the date gives way: at width 200 the area is 192 and the date gets 96
    // instead of 136. The count then takes 44 from the right, which leaves 52 for the kind, less
    // its margins.
    g.drawText (date, area.removeFromLeft (juce::jmin (136, area.getWidth() / 2)), juce::Justification::centredLeft, true);

    const auto countText = count == damagedCount ? localised ("HistoryDamaged") : count >= 0 ? juce::String (count) : juce::String();
    g.drawText (countText, area.removeFromRight (44), juce::Justification::centredRight, true);
    g.drawText (snapshotKindText (entry.kind), area.reduced (4, 0), juce::Justification::centredLeft, true);
}

juce::String HistoryListComponent::getTooltipForRow (int row)
{
    // Looks the count up without requesting it, so the tooltip stays empty until the job started
    // by painting has answered.
    const auto count = getDifferingCount (row);

    if (count == damagedCount)
        return localised ("HistoryDamaged");

    return count >= 0 ? localised ("HistoryDifferingTooltip").replace ("%s", juce::String (count)) : juce::String();
}

void HistoryListComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    perform (openItem, row);
}

void HistoryListComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    menu.addItem (openItem, localised ("HistoryOpenCopy"));
    menu.addItem (compareItem, localised ("HistoryCompareWithCurrent"));
    menu.addSeparator();
    menu.addItem (trashItem, localised ("HistoryMoveToTrash"));

    // The menu answers later, when the component may be gone; a raw pointer would then dangle.
    juce::WeakReference<HistoryListComponent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (list.getComponentForRowNumber (row)),
                        [self, row] (int chosen)
                        {
                            // A menu closed without a choice gives 0, which is why the items are
                            // numbered from 1.
                            if (auto* owner = self.get(); owner != nullptr && chosen > 0)
                                owner->perform ((MenuItem) chosen, row);
                        });
}

void HistoryListComponent::perform (MenuItem item, int row)
{
    // The row menu calls this some time after it opened, when the list may have become shorter or
    // a dialog may have come up.
    if (row < 0 || row >= (int) entries.size() || ModalDialogState::getInstance()->isModalDialogOpen())
        return;

    const auto snapshot = entries[(size_t) row].file;

    switch (item)
    {
        case openItem: x47263_application::openLibraryFileAsCopyChecked (snapshot); break;
        case compareItem: CompareWindow::showFor (snapshot); break;
        case trashItem:
            if (file::moveToDesktopTrash (snapshot))
                refresh();
            break;
    }
}
} // namespace ui
