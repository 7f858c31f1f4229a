/*
 * Supplies the program table with its columns, cell texts and cell components. A constant table
 * describes the columns, and the document is read afresh each time a cell text is asked for.
 * Refreshing a cell reuses or creates its wrapper, fills it for the given row and registers this
 * view for its mouse events. Those events come back with the wrapper as their source, and the slot
 * stored in it is what the view's listeners are told.
 */
#include "ui/programlist/ProgramListView.h"
#include "foundation/CTRVResource.h"
#include "application/PreferencesData.h"
#include "ui/collection/CollectionKeeper.h"
#include "ui/style/FontLibrary.h"

namespace x47263_ui
{
namespace
{
// What is fixed about a column: the key of its header text, its starting width, the name of its
// cells' font, and the kind that decides whether its cells can be edited.
struct Column
{
    const char* headerKey;
    int width;
    const char* fontName;
    int kind;
};

// The order must follow ColumnIds, since an entry is found by its id less one: nameColumn is 2 and
// finds columns[1], 160 wide. A new column needs its entry here, its id in the enum, and the count
// of 7 raised in columnFor and getNumColumns.
const Column columns[] = {
    { textKey ("ProgramListColumnSlot"), 48, "ProgramListSlot", ProgramListItemComponentWrapper::otherCell },
    { textKey ("ProgramListColumnProgramName"), 160, "ProgramListName", ProgramListItemComponentWrapper::nameCell },
    { textKey ("ProgramListColumnProgramVCO1Mode"), 70, "ProgramListVco1", ProgramListItemComponentWrapper::otherCell },
    { textKey ("ProgramListColumnProgramVCO2Mode"), 70, "ProgramListVco2", ProgramListItemComponentWrapper::otherCell },
    { textKey ("ProgramListColumnProgramScale"), 70, "ProgramListScale", ProgramListItemComponentWrapper::otherCell },
    { textKey ("ProgramListColumnProgramRepeat"), 70, "ProgramListRepeat", ProgramListItemComponentWrapper::otherCell },
    { textKey ("ProgramListColumnProgramAuthor"), 90, "ProgramListAuthor", ProgramListItemComponentWrapper::authorCell },
};

// Ids start at 1, so 0 and anything above 7 give null, and callers must check for that.
const Column* columnFor (int columnId)
{
    return columnId >= 1 && columnId <= 7 ? &columns[columnId - 1] : nullptr;
}
} // namespace

ProgramListView::ProgramListView (x47263_data::LibraryDocument& doc) : document (doc) {}

juce::String ProgramListView::getColumnName (int columnId)
{
    const auto* column = columnFor (columnId);
    return column != nullptr ? localised (column->headerKey) : juce::String();
}

int ProgramListView::getColumnWidth (int columnId)
{
    const auto* column = columnFor (columnId);
    return column != nullptr ? column->width : 70;
}

// The slot and repeat columns have fixed minimums; the others are measured over the text of every
// slot, so the result changes with the document. A widest text of 71.3 pixels gives 77 after the
// margin of 5 and rounding up, and a column of empty texts gives 25.
int ProgramListView::getColumnMinimumWidth (int columnId)
{
    if (columnId == slotColumn)
        return 25;

    if (columnId == repeatColumn)
        return 30;

    const auto font = ProgramListItemLabel().getFont();
    float widest = 20.0f;

    for (int slot = 0; slot < getNumRows(); ++slot)
        widest = juce::jmax (widest, font.getStringWidthFloat (getCellText (slot, columnId)));

    return (int) std::ceil (widest + 5.0f);
}

// One translucent grey serves both cases: it covers a selected row, and otherwise draws a line
// along the bottom pixel row.
void ProgramListView::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    g.setColour (juce::Colour (0x44aaaaaa));

    if (rowIsSelected)
        g.fillAll();
    else
        g.drawLine (0.0f, (float) height - 1.0f, (float) width, (float) height - 1.0f, 1.0f);
}

juce::String ProgramListView::getCellText (int slot, int columnId) const
{
    // The program is fetched before the column is looked at, so the slot must be a valid one even
    // for the slot name or an unknown column.
    const auto& program = document.getProgram (slot);

    switch (columnId)
    {
        case slotColumn: return x47263_data::LibraryData::getSlotName (slot);
        case nameColumn: return program.getName();
        case vco1Column: return program.getVco1ModeText();
        case vco2Column: return program.getVco2ModeText();
        case scaleColumn: return program.getScaleText();
        case repeatColumn: return program.getRepeatText();
        case authorColumn: return program.getInformation().Programmer;
        default: return {};
    }
}

// The table passes in the component it last had for a cell, perhaps one that served another row,
// and owns the one returned. Everything that depends on the row or column is therefore set again
// here. A component of another type is deleted, because the table drops its pointer to it once a
// different one is returned.
juce::Component* ProgramListView::refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing)
{
    auto* wrapper = dynamic_cast<ProgramListItemComponentWrapper*> (existing);

    if (wrapper == nullptr)
    {
        delete existing;
        wrapper = new ProgramListItemComponentWrapper (document);
        wrapper->setSize (220, programListRowHeight());
    }

    // A refresh that lands while the user types in this cell (one that an earlier edit or a
    // transfer queued) must not take the editor away: setting the text or taking the label
    // out would throw the typing away.
    if (wrapper->getLabel().isBeingEdited() && wrapper->slot == row)
        return wrapper;

    // A reused wrapper still holds the registration from its last refresh, so it is taken off here
    // and put back at the end.
    wrapper->removeItemMouseListener (this);
    auto& label = wrapper->getLabel();
    wrapper->slot = label.slot = row;
    wrapper->rowSelected = label.rowSelected = isRowSelected;
    label.setColour (juce::Label::textColourId, ProgramListItemLabel::textColourFor (isRowSelected));

    wrapper->removeAllChildren();
    wrapper->addAndMakeVisible (label);

    const auto* column = columnFor (columnId);
    wrapper->cellKind = column != nullptr ? column->kind : ProgramListItemComponentWrapper::otherCell;

    if (column != nullptr)
        label.setFont (ui::FontLibrary::getInstance()->getFont (column->fontName));

    // The signs start out empty and are set for every column, which clears those a reused wrapper
    // showed before.
    ProgramListItemComponentWrapper::MarkSigns signs;

    if (columnId == slotColumn)
    {
        // Marks are looked up by the program's binary and not by slot number, so two slots with
        // the same binary show the same signs.
        const auto marks = ui::CollectionKeeper::getInstance()->marksOf (document.getProgram (row).getBinary());
        signs.favourite = marks.favourite;
        signs.hidden = marks.hidden;

        for (const auto& tag : marks.tags)
            signs.tagColours.push_back (ui::CollectionKeeper::getInstance()->colourOf (tag));

        // This replaces the selection colour set above, so a slot name keeps its bank colour in a
        // selected row: slots 0 to 6 orange-red, from 7 on cyan. A hidden program's name is dimmed
        // to 45%.
        label.setColour (juce::Label::textColourId, marks.hidden ? slotColour (row).withMultipliedAlpha (0.45f) : slotColour (row));
    }

    wrapper->setMarkSigns (signs);

    // No notification, or the label's listeners would take a refresh for an edit by the user.
    label.setText (getCellText (row, columnId), juce::dontSendNotification);

    const bool editable = wrapper->cellKind != ProgramListItemComponentWrapper::otherCell;
    // A single click never opens the editor, a double click does in the name and author cells, and
    // losing the focus discards what was typed.
    label.setEditable (false, editable, true);
    label.setSize (220, programListRowHeight());

    wrapper->addItemMouseListener (this);
    return wrapper;
}

void ProgramListView::itemMouseDown (juce::Component* source, const juce::MouseEvent& e)
{
    // The slot is read from the wrapper when the event arrives, so a reused cell reports the row
    // it shows now. Sources of any other type are ignored.
    if (auto* wrapper = dynamic_cast<ProgramListItemComponentWrapper*> (source))
        callListeners ([&] (ui::ProgramListViewListener& l) { l.programListItemMouseDown (wrapper->slot, e); });
}

void ProgramListView::itemMouseUp (juce::Component* source, const juce::MouseEvent& e)
{
    if (auto* wrapper = dynamic_cast<ProgramListItemComponentWrapper*> (source))
        callListeners ([&] (ui::ProgramListViewListener& l) { l.programListItemMouseUp (wrapper->slot, e); });
}

void ProgramListView::itemMouseDrag (juce::Component* source, const juce::MouseEvent& e)
{
    if (auto* wrapper = dynamic_cast<ProgramListItemComponentWrapper*> (source))
        callListeners ([&] (ui::ProgramListViewListener& l) { l.programListItemMouseDrag (wrapper->slot, e); });
}
} // namespace x47263_ui
