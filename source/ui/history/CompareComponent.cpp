/*
 * Holds a fixed copy of an earlier library and compares it with the live document, slot by slot.
 * The table and the detail area below it read both sides whenever they paint, so a document change
 * needs only a repaint. Check marks choose what is restored, while the row selection chooses what
 * is shown, marked or dragged; the two are independent. The windows are owned by one list in this
 * namespace: the two static show functions add to it, and closing a window or shutting down takes
 * windows out.
 */
#include "ui/history/CompareComponent.h"
#include "foundation/CTRVResource.h"
#include "application/DocumentOperations.h"
#include "data/EditActions.h"
#include "data/LibraryDocument.h"
#include "file/FileErrors.h"
#include "file/SnapshotHistory.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/collection/MarkCommands.h"
#include "ui/history/HistoryKeeper.h"
#include "menu/ApplicationMenuManager.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
const juce::Colour background (0xff161616), rowEven (0xff101010), rowOdd (0xff202020), selectedRow (0xff3d4a57), text (0xfff0f8ff),
    differsText (0xffffb347);

// The table's own column names for the compared fields, in ProgramComparison's order.
const char* const fieldKeys[] = { textKey ("ProgramListColumnProgramName"), textKey ("ProgramListColumnProgramVCO1Mode"),
                                  textKey ("ProgramListColumnProgramVCO2Mode"), textKey ("ProgramListColumnProgramScale"),
                                  textKey ("ProgramListColumnProgramRepeat"), textKey ("ProgramListColumnProgramAuthor") };

juce::Font font (float height) { return FontLibrary::getInstance()->makeFont (height); }

// The list is the sole owner of the open windows. Being a static inside the function, it is built
// on first use.
std::vector<std::unique_ptr<CompareWindow>>& openWindows()
{
    static std::vector<std::unique_ptr<CompareWindow>> windows;
    return windows;
}

/** The open windows go before the message manager does. */
struct WindowsCleanUp : juce::DeletedAtShutdown
{
    ~WindowsCleanUp() override { openWindows().clear(); }
};

void showAndKeep (std::unique_ptr<CompareWindow> window)
{
    // Created with the first window and once only. JUCE deletes it at shutdown, which empties the
    // list while components can still be destroyed properly.
    static WindowsCleanUp* cleanUp = new WindowsCleanUp();
    juce::ignoreUnused (cleanUp);

    window->setVisible (true);
    openWindows().push_back (std::move (window));
}
} // namespace

// The earlier library is held by value and const, so later edits and restores change only the
// "now" side.
CompareComponent::CompareComponent (const x47263_data::LibraryData& earlier, const juce::File& source) : then (earlier), file (source)
{
    setName ("Compare");
    auto& header = table.getHeader();
    header.addColumn ({}, checkColumn, 28, 28, 28, juce::TableHeaderComponent::notResizableOrSortable);
    header.addColumn (localised ("ProgramListColumnSlot"), slotColumn, 48, 40, 80, juce::TableHeaderComponent::notSortable);
    header.addColumn (localised ("CompareColumnThen"), thenColumn, 200, 80, 400, juce::TableHeaderComponent::notSortable);
    header.addColumn (localised ("CompareColumnNow"), nowColumn, 200, 80, 400, juce::TableHeaderComponent::notSortable);
    header.addColumn (localised ("CompareColumnSound"), differsColumn, 120, 60, 200, juce::TableHeaderComponent::notSortable);
    table.setRowHeight (22);
    table.setHeaderHeight (24);
    table.setColour (juce::ListBox::backgroundColourId, background);
    table.setMultipleSelectionEnabled (true);
    addAndMakeVisible (table);

    restoreButton.setButtonText (localised ("CompareRestoreSelected"));
    restoreButton.setEnabled (false);
    restoreButton.onClick = [this] { restoreChecked(); };
    addAndMakeVisible (restoreButton);

    x47263_data::LibraryDocument::getInstance()->addObserver (this);
    // Selecting the first row goes through selectedRowsChanged, so table and detail area start on
    // the same slot.
    table.selectRow (0);
    setSize (preferredWidth, preferredHeight);
}

CompareComponent::~CompareComponent()
{
    // The document may already be gone at shutdown; then there is nothing to unregister from, and
    // it must not be created again here.
    if (auto* document = x47263_data::LibraryDocument::getExistingInstance())
        document->removeObserver (this);
}

const x47263_data::ProgramData& CompareComponent::nowProgram (int slot) const
{
    return x47263_data::LibraryDocument::getInstance()->getProgram (slot);
}

void CompareComponent::resized()
{
    auto area = getLocalBounds().reduced (8);
    restoreButton.setBounds (area.removeFromBottom (28).removeFromRight (200));
    area.removeFromBottom (8);
    // Header, 14 rows and a 2 pixel border: 24 + 22 * 14 + 2 = 334, enough to show all slots
    // without scrolling. The 24 and 22 must match the header and row heights set in the
    // constructor.
    table.setBounds (area.removeFromTop (24 + 22 * x47263_data::numLibrarySlots + 2));
    area.removeFromTop (8);
    detailArea = area;
}

void CompareComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));

    // The chosen slot, field by field, then the bytes the fields do not show.
    const auto comparison = x47263_data::ProgramComparison::of (then.getProgram (shownSlot), nowProgram (shownSlot));
    auto area = detailArea;
    const int rowHeight = 20;
    // Then and now share equally what the labels leave: at the preferred width the area is 624
    // wide, so each value gets (624 - 90) / 2 = 267.
    const int labelWidth = 90, valueWidth = (area.getWidth() - labelWidth) / 2;

    g.setFont (font (14.0f));
    g.setColour (text);
    auto heading = area.removeFromTop (rowHeight);
    g.drawText (x47263_data::LibraryData::getSlotName (shownSlot), heading.removeFromLeft (labelWidth), juce::Justification::centredLeft);
    g.drawText (localised ("CompareColumnThen"), heading.removeFromLeft (valueWidth), juce::Justification::centredLeft);
    g.drawText (localised ("CompareColumnNow"), heading, juce::Justification::centredLeft);

    // The same index picks the label from fieldKeys, so a field added to ProgramComparison needs a
    // key at the same place there.
    for (size_t i = 0; i < comparison.fields.size(); ++i)
    {
        const auto& field = comparison.fields[i];
        auto row = area.removeFromTop (rowHeight);
        g.setColour (field.differs() ? differsText : text);
        g.drawText (localised (fieldKeys[i]), row.removeFromLeft (labelWidth), juce::Justification::centredLeft);
        g.drawText (field.before, row.removeFromLeft (valueWidth), juce::Justification::centredLeft);
        g.drawText (field.after, row, juce::Justification::centredLeft);
    }

    // Differing bytes are listed by offset: 3 and 17 become "3, 17" in place of the text's %s.
    juce::StringArray offsets;

    for (auto offset : comparison.otherBytes)
        offsets.add (juce::String (offset));

    g.setColour (comparison.otherBytes.empty() ? text : differsText);
    g.drawFittedText (offsets.isEmpty() ? localised ("CompareNoOtherBytes") : localised ("CompareOtherBytes").replace ("%s", offsets.joinIntoString (", ")),
                      area.removeFromTop (rowHeight * 2), juce::Justification::topLeft, 2);
}

void CompareComponent::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll (selected ? selectedRow : (row % 2 == 0 ? rowEven : rowOdd));
}

void CompareComponent::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // The binaries decide, not the names, so two programs of the same name can still be shown as
    // different.
    const bool differs = then.getProgram (row).getBinary() != nowProgram (row).getBinary();
    juce::String cell;

    switch (column)
    {
        case slotColumn: cell = x47263_data::LibraryData::getSlotName (row); break;
        case thenColumn: cell = then.getProgram (row).getName(); break;
        case nowColumn: cell = nowProgram (row).getName(); break;
        case differsColumn: cell = localised (differs ? "CompareDiffers" : "CompareSame"); break;
        // The check column has nothing to paint, as its cell is filled by the toggle button from
        // refreshComponentForCell.
        default: return;
    }

    g.setColour (column == differsColumn && differs ? differsText : text);
    g.setFont (font ((float) height * 0.62f));
    g.drawText (cell, 4, 0, width - 8, height, juce::Justification::centredLeft);
}

// The table hands over the cell's existing component, which must be either returned or deleted
// here. Anything that does not fit the column is deleted, or it would leak.
juce::Component* CompareComponent::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    if (column != checkColumn)
    {
        delete existing;
        return nullptr;
    }

    auto* box = dynamic_cast<juce::ToggleButton*> (existing);

    if (box == nullptr)
    {
        delete existing;
        box = new juce::ToggleButton();
    }

    // The table reuses boxes for other rows while scrolling, so title, state and click handler are
    // set on each call and not just for a new box. The state is set without notification, as this
    // is no click by the user.
    box->setTitle (x47263_data::LibraryData::getSlotName (row));
    box->setToggleState (checked[(size_t) row], juce::dontSendNotification);
    box->onClick = [this, box, row] { setChecked (row, box->getToggleState()); };
    return box;
}

// The slot is used as an index unchecked and must be from 0 to 13. Updating the table's content
// runs refreshComponentForCell again, so a mark set from code shows in its box too.
void CompareComponent::setChecked (int slot, bool shouldBeChecked)
{
    checked[(size_t) slot] = shouldBeChecked;
    restoreButton.setEnabled (! getCheckedSlots().empty());
    table.updateContent();
    table.repaint();
}

// Slots come in ascending order whatever the order of checking: 5 checked before 2 still gives 2,
// 5.
std::vector<int> CompareComponent::getCheckedSlots() const
{
    std::vector<int> slots;

    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        if (checked[(size_t) slot])
            slots.push_back (slot);

    return slots;
}

bool CompareComponent::restoreChecked()
{
    const auto slots = getCheckedSlots();

    if (slots.empty())
        return false;

    x47263_data::LibraryDocument::SlotPrograms programs;

    for (auto slot : slots)
        programs.emplace_back (slot, then.getProgram (slot));

    // All programs go in one call, which makes the restore a single undo step; a call for each
    // slot would split it. The check marks stay as they are.
    return x47263_data::LibraryDocument::getInstance()->setPrograms (x47263_action::TransactionName::restorePrograms, programs);
}

void CompareComponent::selectedRowsChanged (int lastRowSelected)
{
    // JUCE passes -1 when the selection becomes empty; the detail area then keeps the last slot,
    // so shownSlot is always a valid index.
    if (lastRowSelected >= 0)
    {
        shownSlot = lastRowSelected;
        repaint (detailArea);
    }
}

void CompareComponent::showSlot (int slot)
{
    setChecked (slot, true);
    table.selectRow (slot);
}

// The description is the file's path followed by the slot numbers: rows 0 and 4 give path, 0, 4.
// It carries no program data, so it is right only while the rows match the file's slots; otherwise
// the empty value keeps JUCE from starting a drag.
juce::var CompareComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (! rowsAreTheFilesSlots)
        return {};

    TreeViewDataDragItem item;
    item.addItem (file.getFullPathName());

    for (int i = 0; i < rows.size(); ++i)
        item.addItem (rows[i]);

    return item.toVar();
}

void CompareComponent::dataChanged()
{
    table.repaint();
    repaint (detailArea);
}

//==============================================================================
std::vector<x47263_data::ProgramData> CompareComponent::selectedEarlierPrograms() const
{
    std::vector<x47263_data::ProgramData> programs;
    const auto rows = table.getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], x47263_data::numLibrarySlots))
            programs.push_back (then.getProgram (rows[i]));

    return programs;
}

std::vector<file::collection::Sound> CompareComponent::getSoundsToMark() { return soundsOf (selectedEarlierPrograms()); }

void CompareComponent::cellClicked (int row, int, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || ! juce::isPositiveAndBelow (row, x47263_data::numLibrarySlots))
        return;

    // A right click inside a selection keeps it, so the menu acts on all its rows. With rows 1 to
    // 3 selected, a click on 2 acts on the three, a click on 7 on row 7 alone.
    if (! table.isRowSelected (row))
        table.selectRow (row);

    showMarksMenu (selectedEarlierPrograms(), this);
}

CompareWindow::CompareWindow (const x47263_data::LibraryData& then, const juce::File& file, const juce::String& place)
    : juce::DocumentWindow (localised ("CompareWindowTitle").replace ("%s", (describeSnapshotFile (file) + " " + place).trim()),
                            juce::Colour (0xff0a0a0a), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    // The window takes ownership of the content and sizes itself to it, so this comes before
    // centring, which reads that size.
    setContentOwned (new CompareComponent (then, file), true);
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    // The main window's keys here too, the marking keys among them.
    addKeyListener (x47263_menu::ApplicationMenuManager::getInstance()->getCommandManager().getKeyMappings());
}

void CompareWindow::closeButtonPressed()
{
    auto& windows = openWindows();
    const auto it = std::find_if (windows.begin(), windows.end(), [this] (auto& w) { return w.get() == this; });

    // Deleted after this call has returned.
    if (it != windows.end())
    {
        // Releasing first matters: erasing an entry that still owned the window would delete it in
        // the middle of its own method. Once out of the list, it can no longer be found by showFor
        // either.
        auto* owned = it->release();
        windows.erase (it);
        juce::MessageManager::callAsync ([owned] { delete owned; });
    }
}

void CompareWindow::showFor (const juce::File& file)
{
    for (auto& window : openWindows())
    {
        // The full path stored as a property identifies a window, so the same file is not read
        // again while its window is open.
        if (window->getProperties()["file"] == file.getFullPathName())
        {
            window->toFront (true);
            return;
        }
    }

    file::Snapshot snapshot;

    // Reading comes before the window is made, so a file that fails to read leaves nothing open
    // but the error.
    if (const auto result = file::SnapshotHistory::read (file, snapshot); result != file::ReadErrorNoError)
    {
        x47263_application::showReadError (result);
        return;
    }

    auto window = std::make_unique<CompareWindow> (snapshot.library, file);
    window->getProperties().set ("file", file.getFullPathName());
    showAndKeep (std::move (window));
}

void CompareWindow::showProgramAgainstSlot (const x47263_data::ProgramData& program, const juce::File& file, const juce::String& place,
                                            int slot)
{
    if (slot < 0 || slot >= x47263_data::numLibrarySlots)
        return;

    // The current library with the program in the slot: every other row is the same then and now.
    auto then = x47263_data::LibraryDocument::getInstance()->getLibrary();
    then.getProgram (slot) = program;

    // No "file" property: a window of one program is never the one showFor brings to the front.
    auto window = std::make_unique<CompareWindow> (then, file, place);

    if (auto* content = dynamic_cast<CompareComponent*> (window->getContentComponent()))
    {
        // The rows hold the current library with one program replaced, so their numbers say
        // nothing about slots in the file, and dragging is turned off.
        content->rowsAreTheFilesSlots = false;
        // The slot is also checked, so the restore button can put this program into the library at
        // once.
        content->showSlot (slot);
    }

    showAndKeep (std::move (window));
}
} // namespace ui
