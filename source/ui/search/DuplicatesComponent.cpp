/*
 * Shows the duplicates found by the program index in a list inside a single shared window. The
 * component asks the index keeper for groups, and the answer arrives in a callback that flattens
 * them into rows, a heading followed by its copies. Painting, clicking, dragging and marking all
 * work from those rows and have to tell headings from copies. If indexing was still under way at
 * the time of asking, the component asks again once it is done. The window is held in one static
 * pointer, which is empty whenever no window is open.
 */
#include "ui/search/DuplicatesComponent.h"
#include "menu/ApplicationMenuManager.h"
#include "ui/search/IndexedProgramActions.h"
#include "foundation/CTRVResource.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
const juce::Colour background (0xff161616), rowEven (0xff101010), rowOdd (0xff202020), headingRow (0xff2a3138), selectedRow (0xff3d4a57),
    text (0xfff0f8ff), dimText (0xffa0a8b0), differsText (0xffffb347);

// Shared by paint and resized, so that the summary line and the list below it never overlap.
constexpr int summaryHeight = 28;

// The only owner of the window. Opening, closing and shutdown all go through this pointer.
std::unique_ptr<DuplicatesWindow>& openWindow()
{
    static std::unique_ptr<DuplicatesWindow> window;
    return window;
}

/** The window goes before the message manager does. */
struct WindowCleanUp : juce::DeletedAtShutdown
{
    // Does nothing if the window was closed before the application ends.
    ~WindowCleanUp() override { openWindow().reset(); }
};
} // namespace

DuplicatesComponent::DuplicatesComponent()
{
    setName ("Duplicates");
    list.setRowHeight (22);
    list.setColour (juce::ListBox::backgroundColourId, background);
    list.setMultipleSelectionEnabled (true);
    addAndMakeVisible (list);
    // Registered before the first refresh, so that the end of an indexing pass already running is
    // not missed.
    ProgramIndexKeeper::getInstance()->addListener (this);
    setSize (preferredWidth, preferredHeight);
    refresh();
}

DuplicatesComponent::~DuplicatesComponent()
{
    // Asks only for an existing keeper, so that closing the window during shutdown does not create
    // a new one.
    if (auto* keeper = ProgramIndexKeeper::getExistingInstance())
        keeper->removeListener (this);
}

void DuplicatesComponent::refresh()
{
    // The window may be closed before the answer comes; the weak reference is then null and the
    // answer is dropped.
    juce::WeakReference<DuplicatesComponent> self (this);
    // Noted before asking, so that programIndexChanged can tell whether this answer came from an
    // unfinished index.
    indexWasUpToDate = ProgramIndexKeeper::getInstance()->getProgress().upToDate;

    ProgramIndexKeeper::getInstance()->findDuplicates ([self] (const std::vector<file::index::DuplicateGroup>& groups) {
        auto* owner = self.get();

        if (owner == nullptr)
            return;

        // The old rows stay on show until the new answer is here, then rows and counts are
        // replaced together.
        owner->rows.clear();
        owner->sameSoundGroups = owner->sameNameGroups = 0;

        // Copies of one sound first: they are what a tidy-up is after.
        for (const bool sameSound : { true, false })
        {
            // Each group adds one row more than it has copies. Sound groups of 3 and 2 copies and
            // a name group of 2 give 4 + 3 + 3 = 10 rows, with counts of 2 and 1.
            for (const auto& group : groups)
            {
                if (group.sameSound != sameSound)
                    continue;

                ++(sameSound ? owner->sameSoundGroups : owner->sameNameGroups);
                Row heading;
                heading.heading = true;
                heading.sameSound = sameSound;
                heading.copies = (int) group.copies.size();

                // The heading borrows its first copy so that it has a name to show. Its program
                // field can thus be filled, and code that acts on rows must test the heading flag
                // instead.
                if (! group.copies.empty())
                    heading.program = group.copies.front();

                owner->rows.push_back (heading);

                for (const auto& copy : group.copies)
                    owner->rows.push_back ({ false, sameSound, 0, copy });
            }
        }

        owner->answered = true;
        // updateContent tells the list about the new row count; the repaint is for rows whose
        // content changed while the count did not.
        owner->list.updateContent();
        owner->list.repaint();
        owner->repaint();
    });
}

// The refresh notes the index as up to date, which closes the condition, so later changes do not
// ask again by themselves. The repaint keeps the progress text in the summary current.
void DuplicatesComponent::programIndexChanged()
{
    // Once, when the pass that was under way when the window asked ends.
    if (! indexWasUpToDate && ProgramIndexKeeper::getInstance()->getProgress().upToDate)
        refresh();

    repaint();
}

void DuplicatesComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (text);
    g.setFont (FontLibrary::getInstance()->makeFont (14.0f));

    auto summary = ! answered ? localised ("DuplicatesLooking")
                              : localised ("DuplicatesSummary")
                                    .replace ("%1", juce::String (sameSoundGroups))
                                    .replace ("%2", juce::String (sameNameGroups));

    if (const auto indexing = ProgramIndexKeeper::getInstance()->describeProgress(); indexing.isNotEmpty())
        summary << " - " << indexing;

    g.drawText (summary, getLocalBounds().removeFromTop (summaryHeight).reduced (10, 0), juce::Justification::centredLeft, true);
}

void DuplicatesComponent::resized()
{
    // At the preferred 560 by 520 the list gets 544 by 484, starting at (8, 28).
    list.setBounds (getLocalBounds().withTrimmedTop (summaryHeight).reduced (8, 0).withTrimmedBottom (8));
}

void DuplicatesComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask to paint rows past the end of the data to fill its height, so the index
    // is checked first.
    if (row < 0 || row >= (int) rows.size())
        return;

    const auto& entry = rows[(size_t) row];
    auto* fonts = FontLibrary::getInstance();
    auto area = juce::Rectangle<int> (8, 0, width - 16, height);

    // Headings are painted without regard to selection, since no action applies to them. Groups
    // that share only a name get the warning colour.
    if (entry.heading)
    {
        g.fillAll (headingRow);
        g.setColour (entry.sameSound ? text : differsText);
        g.setFont (fonts->makeFont (13.0f));
        const auto* key = entry.sameSound ? textKey ("DuplicatesSameSound") : textKey ("DuplicatesSameName");
        g.drawText (localised (key).replace ("%1", juce::String (entry.copies)).replace ("%2", entry.program.name), area,
                    juce::Justification::centredLeft, true);
        return;
    }

    g.fillAll (selected ? selectedRow : (row % 2 == 0 ? rowEven : rowOdd));
    // Copies are indented below their heading, and the name takes a third of what is left. For a
    // row 544 wide that is 528 - 14 = 514, so 171 for the name and 343 for the place.
    area.removeFromLeft (14);
    g.setColour (text);
    g.setFont (fonts->makeFont (13.0f));
    g.drawText (entry.program.name, area.removeFromLeft (area.getWidth() / 3), juce::Justification::centredLeft, true);
    g.setColour (dimText);
    // The file and the place first: a long folder is what the row cuts short.
    g.drawText (IndexedProgramActions::placeOf (entry.program) + "    "
                    + entry.program.file.getParentDirectory().getFullPathName(),
                area, juce::Justification::centredLeft, true);
}

void DuplicatesComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].heading)
        IndexedProgramActions::perform (IndexedProgramActions::loadItem, rows[(size_t) row].program);
}

void DuplicatesComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Loading, comparing and showing act on the row clicked, while the marking items act on the
    // whole selection.
    if (e.mods.isPopupMenu() && row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].heading)
        IndexedProgramActions::showMenu (rows[(size_t) row].program, list.getComponentForRowNumber (row),
                                         IndexedProgramActions::rowsToMark (selectedPrograms()));
}

// A selection can span headings, and may refer to rows that a newer answer has removed, so both
// are filtered out. The result can be empty.
std::vector<file::index::IndexedProgram> DuplicatesComponent::selectedPrograms() const
{
    std::vector<file::index::IndexedProgram> selected;
    const auto chosen = list.getSelectedRows();

    for (int i = 0; i < chosen.size(); ++i)
        if (const auto row = chosen[i]; row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].heading)
            selected.push_back (rows[(size_t) row].program);

    return selected;
}

std::vector<file::collection::Sound> DuplicatesComponent::getSoundsToMark() { return IndexedProgramActions::rowsToMark (selectedPrograms()).sounds; }

juce::var DuplicatesComponent::getDragSourceDescription (const juce::SparseSet<int>& selected)
{
    IndexedProgramDragItem item;

    for (int i = 0; i < selected.size(); ++i)
        if (const auto row = selected[i]; row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].heading)
            item.addProgram (rows[(size_t) row].program.file, rows[(size_t) row].program.kind, rows[(size_t) row].program.position);

    // An empty var makes the list box start no drag, which is the case when only headings are
    // selected. The item carries file, kind and position, not the program data itself.
    return item.getNumItems() > 0 ? item.toVar() : juce::var();
}

//==============================================================================
DuplicatesWindow::DuplicatesWindow()
    : juce::DocumentWindow (localised ("DuplicatesWindowTitle"), juce::Colour (0xff0a0a0a), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    // The window takes ownership and fits itself to the content, whose constructor has already set
    // the preferred size; the centring below relies on that size.
    setContentOwned (new DuplicatesComponent(), true);
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    // The main window's keys here too, the marking keys among them.
    addKeyListener (x47263_menu::ApplicationMenuManager::getInstance()->getCommandManager().getKeyMappings());
}

void DuplicatesWindow::closeButtonPressed()
{
    // Deleted after this call has returned.
    if (auto* owned = openWindow().release())
        juce::MessageManager::callAsync ([owned] { delete owned; });
}

void DuplicatesWindow::show()
{
    // Created once, on the first call. JUCE deletes it at shutdown, so nothing here may delete it.
    static WindowCleanUp* cleanUp = new WindowCleanUp();
    juce::ignoreUnused (cleanUp);

    if (auto* window = openWindow().get())
    {
        if (auto* content = dynamic_cast<DuplicatesComponent*> (window->getContentComponent()))
            content->refresh();

        window->toFront (true);
        return;
    }

    openWindow() = std::make_unique<DuplicatesWindow>();
    openWindow()->setVisible (true);
}

// Null when the window is closed or was never opened; the caller does not own it.
DuplicatesWindow* DuplicatesWindow::getOpenWindow() { return openWindow().get(); }
} // namespace ui
