/*
 * Declares the model behind the program table: a fixed grid of one row per library slot and seven
 * columns. The table asks it for sizes, texts and cell components, and mouse events from the cells
 * return to it through the item listener interface.
 */
#pragma once

#include "data/LibraryDocument.h"
#include "ui/programlist/ProgramListInterfaces.h"
#include "ui/programlist/ProgramListItemComponents.h"

namespace x47263_ui
{
/** The seven columns of the program table and the cells that show them. */
class ProgramListView : public ui::ProgramListViewInterface,
                        public ProgramListItemMouseListener
{
public:
    // These values are the table's column ids and, less one, the positions in the column table of
    // the source file, so they must stay consecutive from 1.
    enum ColumnIds
    {
        slotColumn = 1,
        nameColumn,
        vco1Column,
        vco2Column,
        scaleColumn,
        repeatColumn,
        authorColumn
    };

    explicit ProgramListView (x47263_data::LibraryDocument& document);

    int getNumRows() override { return x47263_data::numLibrarySlots; }
    int getNumColumns() override { return 7; }
    juce::String getColumnName (int columnId) override;
    int getColumnWidth (int columnId) override;
    int getColumnMinimumWidth (int columnId) override;
    // Neither sortable nor draggable is set, so rows stay in slot order and columns in place.
    int getColumnPropertyFlags (int) override { return juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable; }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing) override;

    void itemMouseDown (juce::Component*, const juce::MouseEvent&) override;
    void itemMouseUp (juce::Component*, const juce::MouseEvent&) override;
    void itemMouseDrag (juce::Component*, const juce::MouseEvent&) override;

    /** What a cell shows for a slot. */
    juce::String getCellText (int slot, int columnId) const;

    /** Orange-red for the A bank, cyan for the B bank. */
    static juce::Colour slotColour (int slot) { return juce::Colour (slot < 7 ? 0xffff4500 : 0xff00ffff); }

private:
    // Held by reference, so the document must outlive the view.
    x47263_data::LibraryDocument& document;
};
} // namespace x47263_ui
