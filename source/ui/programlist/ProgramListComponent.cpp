/*
 * Shows the program table and turns clicks, drags and drops in it into selection changes and
 * program operations. The view supplies the rows, columns and cells. The selection is shared
 * through SelectedProgramStatus: selectedRowsChanged writes the table's rows there, and
 * selectedProgramStatusChanged copies them back silently. For a drop, isInterestedInDragSource
 * records the kind of drag for the row painting, the table tracks the pointer, and itemDropped
 * sends the item to the drop method for its kind. Copies and moves within the list, and preset
 * programs, go to the controller; files go through the application's load functions.
 */
#include "ui/programlist/ProgramListComponent.h"
#include "ui/programlist/ProgramListView.h"
#include "application/DocumentOperations.h"
#include "application/PreferencesData.h"
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/index/ProgramIndex.h"
#include "ui/dragdrop/ProgramListDrops.h"
#include "ui/programlist/ProgramListItemComponents.h"
#include "foundation/CTRVResource.h"
#include "ui/collection/MarkCommands.h"
#include "menu/CommandIDs.h"

const juce::Colour ProgramListComponent::insertionMarkerColour { 0xff333333 };
// The literal has no alpha byte and would be fully transparent by itself; withAlpha makes it 221
// of 255 opaque.
const juce::Colour ProgramListComponent::hoveredRowColour { juce::Colour (0x333333).withAlpha ((juce::uint8) 221) };

namespace
{
// Alt on this desktop: held while dragging list rows, it copies instead of moving.
bool isOptionKeyDown() { return juce::ModifierKeys::getCurrentModifiers().isAltDown(); }

// Descriptions come from other components; a path that is not absolute names no file.
juce::File fileFromPath (const juce::String& path) { return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File(); }
} // namespace

ProgramListComponent::ProgramListComponent (ui::ProgramListViewInterface& v, ui::ProgramListControllerInterface& c)
    : view (v), controller (c)
{
    // This component is both the table's model and its drop listener, so it must outlive the
    // table.
    table = std::make_unique<ui::DraggableTableListBox> ("ProgramList", this, this);

    auto& header = table->getHeader();

    // Column ids start at 1 because a table header does not accept 0. The first -1 sets no maximum
    // width, the last appends the column after those already added.
    for (int id = 1; id <= 7; ++id)
        header.addColumn (view.getColumnName (id), id, view.getColumnWidth (id), view.getColumnMinimumWidth (id), -1,
                          view.getColumnPropertyFlags (id), -1);

    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colours::white);
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (0xff111111));
    header.setColour (juce::TableHeaderComponent::highlightColourId, juce::Colour (0xff111111));
    header.setPopupMenuActive (false);
    table->setMultipleSelectionEnabled (true);
    addAndMakeVisible (*table);

    view.addListener (this);
    // setSize calls resized, which places the table, so the table must exist by now.
    setSize (600, 400);

    // Takes over the selection that already exists. Ranges exclude their end, so slot 3 is added
    // as 3 to 4. No notification is sent, since the rows come from the status itself.
    juce::SparseSet<int> rows;
    for (auto slot : ui::SelectedProgramStatus::getInstance()->getSelectedPrograms())
        rows.addRange ({ slot, slot + 1 });
    table->setSelectedRows (rows, juce::dontSendNotification);

    // Registered once the table exists, because the callbacks use it without a check.
    x47263_data::LibraryDocument::getInstance()->addObserver (this);
    ui::SelectedProgramStatus::getInstance()->addListener (this);
    ui::CollectionKeeper::getInstance()->addListener (this);
    setName ("Program List");

    setRowHeight (programListRowHeight());
    table->setHeaderHeight (28);
    table->setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
}

ProgramListComponent::~ProgramListComponent()
{
    // The singletons are asked for an existing instance, so that closing down does not create one
    // again just to leave it.
    if (auto* keeper = ui::CollectionKeeper::getExistingInstance())
        keeper->removeListener (this);
    if (auto* broadcaster = ui::SelectedProgramStatus::getExistingInstance())
        broadcaster->removeListener (this);
    if (auto* document = x47263_data::LibraryDocument::getExistingInstance())
        document->removeObserver (this);
    view.removeListener (this);
    // Goes after the listeners are removed, so no callback finds the table missing, and while this
    // component can still answer as its model.
    table.reset();
}

int ProgramListComponent::getNumRows() { return view.getNumRows(); }

void ProgramListComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected)
{
    view.paintRowBackground (g, row, width, height, rowIsSelected);

    if (table != nullptr && table->isDragging())
        paintDropFeedback (g, row, width, height);
}

void ProgramListComponent::paintDropFeedback (juce::Graphics& g, int row, int width, int height)
{
    // These drags land on a row. A drag from the list itself does so just while Alt is held; the
    // key is read at each paint, and the table's timer repaints when it changes.
    const bool fillsHoveredRow = dragKind == presetDataDrag || dragKind == treeViewProgramDrag || dragKind == treeViewProgramDataDrag
                              || dragKind == indexedProgramDrag
                              || (dragKind == programListDrag && isOptionKeyDown());

    const int hovered = table->getHoveredRow();

    if ((dragKind == treeViewFileItemDrag && hovered >= 0) || (fillsHoveredRow && row == hovered))
    {
        // A library file replaces every slot, so every row is marked.
        g.setColour (hoveredRowColour);
        g.fillRect (0, 0, width, height);
        return;
    }

    // What is left is a move within the list, which points at a gap between rows and not at a row.
    if (dragKind != programListDrag || fillsHoveredRow)
        return;

    const int index = table->getInsertionIndex();
    const int numRows = getNumRows();

    if (index < 0)
        return;

    // The gap after the last row is drawn at that row's bottom edge.
    if (row == index || (index == numRows && row == numRows - 1))
    {
        // With 10 rows, index 4 draws a two-pixel line at the top of row 4, and index 10 draws it
        // at height - 2 in row 9.
        g.setColour (insertionMarkerColour);
        g.fillRect (0, index == numRows ? height - 2 : 0, width, 2);
    }
}

// Draws nothing: a cell shows the row background and whatever component refreshComponentForCell
// returns for it.
void ProgramListComponent::paintCell (juce::Graphics& g, int, int, int, int, bool)
{
    g.setColour (juce::Colours::white);
}

juce::Component* ProgramListComponent::refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing)
{
    return view.refreshComponentForCell (row, columnId, isRowSelected, existing);
}

// Passes on the whole selection in ascending order, whichever row changed last. The status is set
// first, so it is up to date when the controller is told.
void ProgramListComponent::selectedRowsChanged (int)
{
    std::vector<int> selection;
    const auto rows = table->getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        selection.push_back (rows[i]);

    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms (selection);
    controller.selectionChanged();
}

// updateContent makes the table ask again for its row count and cell components; the repaint
// covers what is painted directly on the rows.
void ProgramListComponent::dataChanged()
{
    table->updateContent();
    table->repaint();
    controller.refreshCurrentProgram();
}

// Copies the programs in row order. A row index serves directly as the slot number in the
// document.
std::vector<x47263_data::ProgramData> ProgramListComponent::selectedPrograms() const
{
    std::vector<x47263_data::ProgramData> programs;
    const auto rows = table->getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        programs.push_back (x47263_data::LibraryDocument::getInstance()->getProgram (rows[i]));

    return programs;
}

std::vector<file::collection::Sound> ProgramListComponent::getSoundsToMark() { return ui::soundsOf (selectedPrograms()); }

// Refreshes the table as dataChanged does, but leaves the controller's current program alone.
void ProgramListComponent::collectionChanged()
{
    table->updateContent();
    table->repaint();
}

void ProgramListComponent::selectedProgramStatusChanged()
{
    juce::SparseSet<int> rows;

    for (auto slot : ui::SelectedProgramStatus::getInstance()->getSelectedPrograms())
        rows.addRange ({ slot, slot + 1 });

    // With a notification, selectedRowsChanged would write the same selection back to the status
    // it has just come from.
    table->setSelectedRows (rows, juce::dontSendNotification);
}

void ProgramListComponent::programListItemMouseDown (int slot, const juce::MouseEvent& e)
{
    // Cleared at each press, so that a release never acts on the flag of an earlier one.
    mouseDownOnSelectedRow = false;

    // The rows' cells never take the focus themselves: the arrows and the marking keys then
    // act on the rows clicked, also right after a dialog has closed.
    table->grabKeyboardFocus();

    // The menu of marks acts on the rows it was opened on: a row outside the selection
    // becomes the selection first.
    if (e.mods.isPopupMenu())
    {
        if (! table->isRowSelected (slot))
            table->selectRow (slot);

        showMarksMenu();
        return;
    }

    // A press on a selected row changes nothing yet, so that several rows can be dragged together.
    // With rows 2, 3 and 4 selected, dragging from 3 takes all three; a plain click leaves 3 alone
    // selected, once the button is released.
    if (table->isRowSelected (slot))
    {
        mouseDownOnSelectedRow = true;
        return;
    }

    table->selectRowsBasedOnModifierKeys (slot, e.mods, false);
}

void ProgramListComponent::showMarksMenu()
{
    ui::showMarksMenu (selectedPrograms(), this);
}

void ProgramListComponent::programListItemMouseUp (int slot, const juce::MouseEvent& e)
{
    // The menu was dealt with on the press; its release must not alter the selection it acts on.
    if (e.mods.isPopupMenu())
        return;

    // Completes the click that the press put off. A row that was unselected at the press has been
    // selected already.
    if (mouseDownOnSelectedRow)
        table->selectRowsBasedOnModifierKeys (slot, e.mods, true);
}

void ProgramListComponent::programListItemMouseDrag (int slot, const juce::MouseEvent& e)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // Drag events keep coming while the mouse moves, so one that arrives during a running drag
    // must not start another.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    auto* rowComponent = table->getComponentForRowNumber (slot);

    // The table has components just for rows in or near view, so a row scrolled away has none to
    // take a picture of.
    if (rowComponent == nullptr || ! hasMovedFarEnoughToDrag (e))
        return;

    const auto item = createDragItemForSelection();

    if (item.getNumItems() == 0)
        return;

    // The snapshot lines up with the row it was taken from, its top at the pointer.
    const juce::Point<int> imageOffset (-e.getEventRelativeTo (this).getPosition().x, 0);
    const juce::ScaledImage image (rowComponent->createComponentSnapshot (rowComponent->getLocalBounds()), 1.0);
    // The false keeps the drag within the application's own windows, and the last argument ties it
    // to the mouse or touch that began it.
    container->startDragging (item.toVar(), this, image, false, &imageOffset, &e.source);
}

bool ProgramListComponent::hasMovedFarEnoughToDrag (const juce::MouseEvent& e)
{
    const auto moved = e.getPosition() - e.getMouseDownPosition().roundToInt();
    // Adds the distances along both axes: 3 across and 2 down make 5 and start a drag, 4 straight
    // down does not. A slightly shaky click thus stays a click.
    return std::abs (moved.x) + std::abs (moved.y) >= 5;
}

// Holds the selected rows in ascending order. It is empty when nothing is selected, and
// programListItemMouseDrag then starts no drag.
ui::ProgramListDragItem ProgramListComponent::createDragItemForSelection() const
{
    ui::ProgramListDragItem item;
    const auto rows = table->getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        item.addItem (rows[i]);

    return item;
}

//==============================================================================
ProgramListComponent::DragKind ProgramListComponent::dragKindOf (const juce::var& description)
{
    using namespace ui::DragTypeName;
    const std::pair<const char*, DragKind> kinds[] = { { programList, programListDrag },
                                                       { presetData, presetDataDrag },
                                                       { treeViewFileItem, treeViewFileItemDrag },
                                                       { treeViewProgram, treeViewProgramDrag },
                                                       { treeViewProgramData, treeViewProgramDataDrag },
                                                       { indexedProgram, indexedProgramDrag } };

    // The first name that matches decides the kind; a description that matches none of them is
    // refused as noDrag.
    for (const auto& [name, kind] : kinds)
        if (ui::ProgramPaneDragItem::describes (description, name))
            return kind;

    return noDrag;
}

bool ProgramListComponent::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto kind = dragKindOf (details.description);

    // A preset file from the file browser carries its path, which names no preset program.
    if (kind == noDrag || (kind == presetDataDrag && ui::presetCodesOf (ui::ProgramPaneDragItem (details.description, {})).empty()))
        return false;

    // Kept for paintDropFeedback, which sees no drag details. A refused drag leaves the old value,
    // which does no harm to the painting since the table tracks accepted drags alone.
    dragKind = kind;
    return true;
}

void ProgramListComponent::itemDropped (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto kind = dragKindOf (details.description);
    const ui::ProgramPaneDragItem item (details.description, {});
    // The table has just updated both positions for the drop point and clears them once this
    // method returns, so they have to be read here.
    const int row = table->getHoveredRow();
    const int insertionIndex = table->getInsertionIndex();

    switch (kind)
    {
        case presetDataDrag:
            dropPresetPrograms (item, row);
            break;

        case programListDrag:
            // Alt counts as it is at the moment of the drop. A copy goes onto the hovered row, a
            // move into the gap.
            if (isOptionKeyDown())
                dropProgramCopies (item, row);
            else
                dropProgramMove (item, insertionIndex);
            break;

        case treeViewFileItemDrag:
            // The row just shows that the pointer was over the list; the file replaces the whole
            // library, not that slot.
            if (row >= 0)
                dropLibraryFile (item);
            break;

        case treeViewProgramDrag:
            dropProgramFiles (item, row);
            break;

        case treeViewProgramDataDrag:
            dropLibraryPrograms (item, row);
            break;

        case indexedProgramDrag:
            dropIndexedPrograms (item, row);
            break;

        case noDrag:
            break;
    }
}

void ProgramListComponent::dropPresetPrograms (const ui::ProgramPaneDragItem& item, int row)
{
    // The row is -1 when the drop was below the last row or to the right of the last column.
    if (row < 0)
        return;

    const ui::DragCopyPreset copy (getNumRows(), ui::presetCodesOf (item), row);

    if (copy.getTargetToCode().empty())
        return;

    // The programs are copied before their slots are selected, because selecting notifies the
    // controller, which should then find the new contents.
    controller.copyPresetPrograms (copy.getTargetToPresetProgram());
    selectSlots (copy.getTargets());
}

void ProgramListComponent::dropProgramCopies (const ui::ProgramPaneDragItem& item, int row)
{
    if (row < 0)
        return;

    // Works as dropPresetPrograms does, with slots of this list as the source. The item is read
    // against the current number of rows.
    const ui::DragCopyTarget copy (getNumRows(), ui::draggedSlotsOf (item, getNumRows()), row);

    if (copy.getTargetToSource().empty())
        return;

    controller.copyPrograms (copy.getTargetToSource());
    selectSlots (copy.getTargets());
}

void ProgramListComponent::dropProgramMove (const ui::ProgramPaneDragItem& item, int insertionIndex)
{
    // A gap runs from 0 to the number of rows, so the row count itself is valid here and means
    // after the last row.
    if (insertionIndex < 0)
        return;

    const ui::DragInsertOrder move (getNumRows(), ui::draggedSlotsOf (item, getNumRows()), insertionIndex);

    if (move.getDraggedRows().empty())
        return;

    controller.reorderPrograms (move.getOrder());

    // The selection follows the moved programs to their new places.
    selectSlots (move.getNewPositions());
}

void ProgramListComponent::dropLibraryFile (const ui::ProgramPaneDragItem& item)
{
    const ui::TreeViewDragItem files (item.toVar(), ui::DragTypeName::treeViewFileItem);
    // Uses the first path alone, since one library fills the whole list. A path that is not
    // absolute becomes an empty file, which fails the extension test below and is ignored without
    // a message.
    const auto file = fileFromPath (files.getPath (0));

    if (file.hasFileExtension (x47263_file::libraryFileExtension))
        x47263_application::openLibraryFileChecked (file);
}

void ProgramListComponent::dropProgramFiles (const ui::ProgramPaneDragItem& item, int row)
{
    if (row < 0)
        return;

    const ui::TreeViewDragItem files (item.toVar(), ui::DragTypeName::treeViewProgram);

    for (const auto& path : files.getPaths())
    {
        const auto file = fileFromPath (path);

        if (! file.hasFileExtension (x47263_file::programFileExtension))
            continue;

        // A file that fails is reported and the loop goes on with the next one, unlike
        // dropIndexedPrograms, which stops.
        if (const auto result = x47263_application::loadProgramFile (file, row); result != file::ReadErrorNoError)
            x47263_application::showReadError (result);
    }
}

void ProgramListComponent::dropLibraryPrograms (const ui::ProgramPaneDragItem& item, int row)
{
    if (row < 0)
        return;

    const ui::TreeViewDataDragItem programs (item.toVar());
    // The file is read into a library of its own, once for all the dragged programs. If reading
    // fails, the method returns before any program has been loaded into the list.
    x47263_data::LibraryData library;

    if (const auto result = x47263_file::LibraryFileReader (&library).read (fileFromPath (programs.getLibraryPath()));
        result != file::ReadErrorNoError)
    {
        x47263_application::showReadError (result);
        return;
    }

    for (const auto index : programs.getProgramIndexes())
        x47263_application::loadProgram (library.getProgram (index), row);
}

void ProgramListComponent::dropIndexedPrograms (const ui::ProgramPaneDragItem& item, int row)
{
    if (row < 0)
        return;

    // Read from the files again: the index only says where the programs are.
    for (const auto& entry : item.getItems())
    {
        // An entry holds the file path, the kind and the position, in that order; whoever builds
        // the drag item must keep to it.
        file::index::IndexedProgram program;
        program.file = fileFromPath (entry[0].toString());
        program.kind = entry[1].toString();
        program.position = (int) entry[2];

        if (const auto result = x47263_application::loadIndexedProgram (program, row); result != file::ReadErrorNoError)
        {
            x47263_application::showReadError (result);
            // Ends at the first failure; programs loaded from earlier entries stay.
            return;
        }
    }
}

void ProgramListComponent::selectSlots (const std::vector<int>& slots)
{
    juce::SparseSet<int> rows;

    for (const auto slot : slots)
        rows.addRange ({ slot, slot + 1 });

    // Unlike the silent updates from the status, this one notifies, so that selectedRowsChanged
    // passes the new selection to the status and the controller.
    table->setSelectedRows (rows, juce::sendNotification);
}

bool ProgramListComponent::editName (int slot)
{
    // A cell component exists just while its row is in or near view. The row is therefore scrolled
    // in and the content updated before the cell is asked for.
    table->scrollToEnsureRowIsOnscreen (slot);
    table->updateContent();

    auto* cell = dynamic_cast<ProgramListItemComponentWrapper*> (table->getCellComponent (x47263_ui::ProgramListView::nameColumn, slot));

    // The cell may be missing, of another type, or not on the screen, for example in a hidden
    // window. The caller then gets false and no editor opens.
    if (cell == nullptr || ! cell->isShowing())
        return false;

    cell->getLabel().showEditor();
    return true;
}

void ProgramListComponent::resized()
{
    table->setBounds (getLocalBounds());
}

void ProgramListComponent::setRowHeight (int height)
{
    // The drag tracking reads the row height from the table at each move, so a new height needs no
    // further update there.
    table->setRowHeight (height);
    table->repaint();
}
