#pragma once

#include "foundation/SelectedProgramStatus.h"
#include "data/LibraryDocument.h"
#include "ui/collection/CollectionKeeper.h"
#include "ui/collection/MarkableView.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/programlist/DraggableTableListBox.h"
#include "ui/programlist/ProgramListInterfaces.h"

/** The table of the library's 14 slots. */
class ProgramListComponent : public juce::Component,
                             public juce::TableListBoxModel,
                             public data::DataChangeObserver,
                             public ui::DraggableTableListBoxListener,
                             public ui::SelectedProgramStatusObserver,
                             public ui::ProgramListViewListener,
                             public ui::MarkableView,
                             public ui::CollectionListener
{
public:
    ProgramListComponent (ui::ProgramListViewInterface& view, ui::ProgramListControllerInterface& controller);
    ~ProgramListComponent() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void dataChanged() override;
    void selectedProgramStatusChanged() override;

    /** The sounds of the selected slots. */
    std::vector<file::collection::Sound> getSoundsToMark() override;
    /** The programs of the selected slots, in table order. */
    std::vector<x47263_data::ProgramData> selectedPrograms() const;
    void collectionChanged() override;

    void programListItemMouseDown (int slot, const juce::MouseEvent&) override;
    void programListItemMouseUp (int slot, const juce::MouseEvent&) override;
    void programListItemMouseDrag (int slot, const juce::MouseEvent&) override;

    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&) override;

    /** What is being dragged, by the type name of its description. */
    enum DragKind
    {
        noDrag = 0,
        programListDrag = 1,
        presetDataDrag = 2,
        treeViewFileItemDrag = 3,
        treeViewProgramDrag = 4,
        treeViewProgramDataDrag = 5,
        indexedProgramDrag = 6
    };

    static DragKind dragKindOf (const juce::var& description);
    DragKind getDragKind() const noexcept { return dragKind; }

    /** A drag starts only once the mouse has moved 5 pixels (horizontal plus vertical) from
        where it was pressed. */
    static bool hasMovedFarEnoughToDrag (const juce::MouseEvent&);

    /** The selected slots, in row order, as a drag description. */
    ui::ProgramListDragItem createDragItemForSelection() const;

    static const juce::Colour insertionMarkerColour;
    static const juce::Colour hoveredRowColour;

    void resized() override;

    /** Opens the name cell of a slot for typing; false when the slot has no row on screen. */
    bool editName (int slot);

    /** Applies a row height (from the preferences) and repaints. */
    void setRowHeight (int height);

    ui::DraggableTableListBox& getTable() noexcept { return *table; }

private:
    void showMarksMenu();
    void paintDropFeedback (juce::Graphics&, int row, int width, int height);
    void dropPresetPrograms (const ui::ProgramPaneDragItem&, int row);
    void dropProgramCopies (const ui::ProgramPaneDragItem&, int row);
    void dropProgramMove (const ui::ProgramPaneDragItem&, int insertionIndex);
    void dropLibraryFile (const ui::ProgramPaneDragItem&);
    void dropProgramFiles (const ui::ProgramPaneDragItem&, int row);
    void dropLibraryPrograms (const ui::ProgramPaneDragItem&, int row);
    void dropIndexedPrograms (const ui::ProgramPaneDragItem&, int row);
    void selectSlots (const std::vector<int>& slots);

    ui::ProgramListViewInterface& view;
    ui::ProgramListControllerInterface& controller;
    std::unique_ptr<ui::DraggableTableListBox> table;
    bool mouseDownOnSelectedRow = false;
    DragKind dragKind = noDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramListComponent)
};
