/*
 * Puts a seven-column table on screen and passes its questions on: the view supplies columns, row
 * count, backgrounds and cell components, and the controller is told when the selection or the
 * data changed. The selection lives in two places, the table's rows and SelectedProgramStatus, and
 * is copied both ways. selectedRowsChanged carries rows to the status; the way back is silent, so
 * the two copies do not keep answering one another. Listeners added in the constructor are taken
 * off in the destructor.
 */
#include "ui/ProgramListComponent.h"
#include "application/PreferencesData.h"

ProgramListComponent::ProgramListComponent (ui::ProgramListViewInterface& v, ui::ProgramListControllerInterface& c)
    : view (v), controller (c)
{
    table = std::make_unique<ui::DraggableTableListBox> ("ProgramList", this, this);
    table->startTimer (100);

    auto& header = table->getHeader();

    // Column ids start at 1 because JUCE reserves 0. The first -1 sets no maximum width, the last
    // one appends the column, so the order starts as 1 to 7.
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
    setSize (600, 400);

    juce::SparseSet<int> rows;
    for (auto slot : ui::SelectedProgramStatus::getInstance()->getSelectedPrograms())
        rows.addRange ({ slot, slot + 1 });
    table->setSelectedRows (rows, juce::dontSendNotification);

    data::DataChangeBroadcaster::getInstance()->addListener (this);
    ui::SelectedProgramStatus::getInstance()->addListener (this);
    setName ("Program List");

    setRowHeight (x47263_preferences::PreferencesData::getInstance()->getInt ("ProgramListHeight", 25));
    table->setHeaderHeight (28);
    table->setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
}

ProgramListComponent::~ProgramListComponent()
{
    // At shutdown the singleton may be gone already, and getExistingInstance, unlike getInstance,
    // does not create a new one.
    if (auto* broadcaster = ui::SelectedProgramStatus::getExistingInstance())
        broadcaster->removeListener (this);
    if (auto* broadcaster = data::DataChangeBroadcaster::getExistingInstance())
        broadcaster->removeListener (this);
    view.removeListener (this);
    // The table holds this object as its model and listener, so it goes while this object is still
    // whole.
    table.reset();
}

int ProgramListComponent::getNumRows() { return view.getNumRows(); }

void ProgramListComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected)
{
    view.paintRowBackground (g, row, width, height, rowIsSelected);
}

void ProgramListComponent::paintCell (juce::Graphics& g, int, int, int, int, bool)
{
    g.setColour (juce::Colours::white);
}

juce::Component* ProgramListComponent::refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing)
{
    // JUCE's contract for existing passes to the view: hand it back updated, or delete it and
    // return another component or null.
    return view.refreshComponentForCell (row, columnId, isRowSelected, existing);
}

void ProgramListComponent::selectedRowsChanged (int)
{
    std::vector<int> selection;
    const auto rows = table->getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        selection.push_back (rows[i]);

    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms (selection);
    controller.selectionChanged();
}

void ProgramListComponent::dataChanged()
{
    table->updateContent();
    table->repaint();
    controller.refreshCurrentProgram();
}

void ProgramListComponent::selectedProgramStatusChanged()
{
    juce::SparseSet<int> rows;

    for (auto slot : ui::SelectedProgramStatus::getInstance()->getSelectedPrograms())
        rows.addRange ({ slot, slot + 1 });

    // Without notification: a notified change would come back through selectedRowsChanged and
    // write to the status again.
    table->setSelectedRows (rows, juce::dontSendNotification);
}

void ProgramListComponent::programListItemMouseDown (int slot, const juce::MouseEvent& e)
{
    mouseDownOnSelectedRow = false;

    if (table->isRowSelected (slot))
    {
        // A press on a selected row changes nothing yet, so a selection of several rows stays
        // whole while the button is down; programListItemMouseUp then applies the modifiers held
        // at the release.
        mouseDownOnSelectedRow = true;
        return;
    }

    table->selectRowsBasedOnModifierKeys (slot, e.mods, false);
}

void ProgramListComponent::programListItemMouseUp (int slot, const juce::MouseEvent& e)
{
    if (mouseDownOnSelectedRow)
        table->selectRowsBasedOnModifierKeys (slot, e.mods, true);
}

void ProgramListComponent::programListItemMouseDrag (int, const juce::MouseEvent&)
{
}

void ProgramListComponent::resized()
{
    table->setBounds (getLocalBounds());
}

void ProgramListComponent::setRowHeight (int height)
{
    table->setRowHeight (height);
    table->repaint();
}
