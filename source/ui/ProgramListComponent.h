/*
 * Couples a table to the two things that can change under it, the library's data and the shared
 * selection, by being the table's model and the observer of both. Data changes arrive in
 * dataChanged, selection changes in selectedProgramStatusChanged, and clicks on cells in the
 * programListItem methods. What the rows look like and what a selection leads to lie behind the
 * two interfaces given to the constructor.
 */
#pragma once

#include "data/DataChangeBroadcaster.h"
#include "ui/DraggableTableListBox.h"
#include "ui/ProgramListInterfaces.h"
#include "ui/SelectedProgramStatus.h"

/** The table of the library's 14 slots. */
class ProgramListComponent : public juce::Component,
                             public juce::TableListBoxModel,
                             public data::DataChangeObserver,
                             public ui::DraggableTableListBoxListener,
                             public ui::SelectedProgramStatusObserver,
                             public ui::ProgramListViewListener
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

    void programListItemMouseDown (int slot, const juce::MouseEvent&) override;
    void programListItemMouseUp (int slot, const juce::MouseEvent&) override;
    void programListItemMouseDrag (int slot, const juce::MouseEvent&) override;

    void resized() override;

    /** Applies a row height (from the preferences) and repaints. */
    void setRowHeight (int height);

    ui::DraggableTableListBox& getTable() noexcept { return *table; }

private:
    /* Both are references to objects owned elsewhere; the view must outlive this component, whose
       destructor still calls it. */
    ui::ProgramListViewInterface& view;
    ui::ProgramListControllerInterface& controller;
    std::unique_ptr<ui::DraggableTableListBox> table;
    /* Set by the press and read by the release: true when the press landed on a row that was
       selected already. */
    bool mouseDownOnSelectedRow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramListComponent)
};
