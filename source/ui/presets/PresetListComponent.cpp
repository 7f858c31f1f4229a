/*
 * Shows presets and their programs in a flat list box drawn as a tree, with the row model
 * translating between row numbers and preset and program indexes. The open/close box, a double
 * click, return and the left and right keys all lead to setPresetOpen, which changes the model
 * first, then the list, then carries the selection over. A selection made by the user arrives in
 * selectedRowsChanged, which may change the current program. The rowsMoving flag and lastSelection
 * keep the list's own adjustments from passing for such a choice.
 */
#include "ui/presets/PresetListComponent.h"
#include "application/PreferencesData.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "ui/dragdrop/PresetDataDragItem.h"
#include "ui/style/FontLibrary.h"

namespace
{
const juce::Colour backgroundColour (0xff111111);
const juce::Colour linesColour (0x80ffffff);
const juce::Colour textColour (0xffd3d3d3);
const juce::Colour selectedRowColour (0xff333333);

x47263_data::PresetLibrary& presetList() { return x47263_data::DataCenter::getInstance()->getPresetLibrary(); }

/** Makes a preset program the current one, unless it already is. */
void chooseProgram (int preset, int program)
{
    using x47263_data::CurrentProgramData;
    auto* current = CurrentProgramData::getInstance();

    if (current->getSource() == CurrentProgramData::preset && current->getPresetIndex() == preset && current->getProgramIndex() == program)
        return;

    current->setCurrentProgram (CurrentProgramData::preset, preset, program);
    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({});
}
} // namespace

//==============================================================================
/** Lies over a row and takes the clicks on a preset row's open/close box; every other click
    falls through to the row beneath, which selects and drags. */
class PresetListComponent::OpenCloseBox : public juce::Component
{
public:
    explicit OpenCloseBox (PresetListComponent& list) : owner (list) { setInterceptsMouseClicks (true, false); }

    // Must run whenever the list gives this box another row, because hitTest and mouseDown rely on
    // the values kept here.
    void showRow (int row)
    {
        rowNumber = row;
        isPresetRow = owner.rows.getRow (row).isPreset();
    }

    // On a preset row x from 0 to 23 belongs to the box and 24 onwards to the row; on a program
    // row the whole width falls through.
    bool hitTest (int x, int) override { return isPresetRow && x < indent; }
    void mouseDown (const juce::MouseEvent&) override { owner.togglePreset (rowNumber); }

    // Keeps the overlay out of the accessibility tree, so a screen reader meets the row itself.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override { return createIgnoredAccessibilityHandler (*this); }

private:
    PresetListComponent& owner;
    int rowNumber = -1;
    bool isPresetRow = false;
};

//==============================================================================
PresetListComponent::RowList::RowList (PresetListComponent& list) : juce::ListBox ("Preset List"), owner (list) {}

bool PresetListComponent::RowList::keyPressed (const juce::KeyPress& key)
{
    if (owner.keyPressedInList (key))
        return true;

    // Only the key code is compared, so Shift with an arrow still reaches the list box and extends
    // the selection. Keys not named here, such as Ctrl+A, which the list box would use itself, are
    // returned as unhandled.
    for (const int code : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey,
                            juce::KeyPress::homeKey, juce::KeyPress::endKey, juce::KeyPress::returnKey })
        if (key.isKeyCode (code))
            return juce::ListBox::keyPressed (key);

    return false;
}

//==============================================================================
PresetListComponent::PresetListComponent()
{
    list.setLookAndFeel (&lookAndFeel);
    list.setMultipleSelectionEnabled (true);
    list.setColour (juce::ListBox::backgroundColourId, backgroundColour);
    list.setModel (this);
    addAndMakeVisible (list);

    rebuildList();

    data::PresetDataChangeBroadcaster::getInstance()->addListener (this);
    application::PreferencesDataChangeBroadcaster::getInstance()->addListener (this);
    setSize (250, 500);
}

PresetListComponent::~PresetListComponent()
{
    // The broadcaster may be gone by the time this component is destroyed; then there is nothing
    // to leave.
    if (auto* broadcaster = data::PresetDataChangeBroadcaster::getExistingInstance())
        broadcaster->removeListener (this);
    if (auto* broadcaster = application::PreferencesDataChangeBroadcaster::getExistingInstance())
        broadcaster->removeListener (this);

    list.setModel (nullptr);
    list.setLookAndFeel (nullptr);
}

void PresetListComponent::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }

void PresetListComponent::resized() { list.setBounds (getLocalBounds()); }

void PresetListComponent::presetDataChanged() { rebuildList(); }

void PresetListComponent::preferencesDataChanged() { rebuildList(); }

void PresetListComponent::rebuildList()
{
    // The model comes first, because updateContent asks getNumRows for the new count.
    rows.reset (PresetRowModel::programCountsOf (presetList()));

    {
        // Deselecting calls selectedRowsChanged; the flag keeps that from choosing a program and
        // is restored at the end of the block.
        const juce::ScopedValueSetter<bool> moving (rowsMoving, true);
        list.deselectAllRows();
        list.setRowHeight (x47263_preferences::PreferencesData::getInstance()->getInt ("ProgramListHeight", 25));
        list.updateContent();
    }

    // With this empty, picking the same row number as before the rebuild counts as a new
    // selection.
    lastSelection.clear();
    // Rows that keep their index may show another preset now.
    list.repaint();
}

void PresetListComponent::setPresetOpen (int preset, bool shouldBeOpen)
{
    // Selection and anchor are row numbers of the old layout, so they must be read before setOpen
    // shifts the rows. With three programs open under preset 0, closing it moves preset 1 from row
    // 4 to row 1.
    const auto selection = list.getSelectedRows();
    const int anchor = list.getLastRowSelected();
    const auto change = rows.setOpen (preset, shouldBeOpen);

    // No rows came or went, so selection and drawing can stay as they are.
    if (change.count == 0)
        return;

    {
        // The same rows stay selected, at their new places; the anchor of Shift moves with them.
        const juce::ScopedValueSetter<bool> moving (rowsMoving, true);
        list.updateContent();
        auto selected = PresetRowModel::moved (selection, change);
        const int newAnchor = PresetRowModel::moved (anchor, change);

        // The list box ignores selectRow for a row that is already selected. The anchor is
        // therefore left out of the set and selected last, by itself, which makes it the last
        // selected row again. A negative anchor has no place in the new layout.
        if (newAnchor >= 0)
            selected.removeRange ({ newAnchor, newAnchor + 1 });

        list.setSelectedRows (selected, juce::dontSendNotification);

        if (newAnchor >= 0)
            list.selectRow (newAnchor, true, false);
    }

    // Kept in the new row numbers, since the next selection change is compared with it.
    lastSelection = list.getSelectedRows();
    list.repaint();
}

void PresetListComponent::togglePreset (int row)
{
    const auto target = rows.getRow (row);

    // A double click or return on a program row ends here without effect.
    if (target.isPreset())
        setPresetOpen (target.preset, ! rows.isOpen (target.preset));
}

juce::var PresetListComponent::makeDragDescription (const PresetRowModel& model, const juce::SparseSet<int>& rowIndexes)
{
    const auto programs = model.programsAmong (rowIndexes);

    // The list box starts no drag for a void description, so preset rows cannot be dragged on
    // their own.
    if (programs.empty())
        return {};

    ui::PresetDataDragItem item;

    for (const auto& row : programs)
        item.addProgram (row.preset, row.program);

    return item.toVar();
}

//==============================================================================
int PresetListComponent::getNumRows() { return rows.getNumRows(); }

void PresetListComponent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto row = rows.getRow (rowNumber);

    if (row.preset < 0)
        return;

    const int textX = row.isPreset() ? indent : 2 * indent;

    if (rowIsSelected)
    {
        g.setColour (selectedRowColour);
        // The highlight starts where the text column does, leaving the tree lines on the plain
        // background.
        g.fillRect (textX, 0, width - textX, height);
    }

    g.setFont (ui::FontLibrary::getInstance()->getFont ("PresetListItemProgram"));
    g.setColour (textColour);
    g.drawText (rows.textOf (presetList(), rowNumber), textX + 5, 0, width - textX - 5, height, juce::Justification::centredLeft, true);

    // The lines of a tree: one down through the presets' boxes, and under an open preset one
    // down to each of its programs.
    const float middle = (float) height * 0.5f;
    // With an indent of 24 the presets' line runs at x = 12 and the programs' line at x = 36. A
    // line that ends at a row stops at half height, which makes the corner under the last preset
    // or program.
    const float presetLineX = (float) indent * 0.5f;
    const bool lastPreset = row.preset == rows.getNumPresets() - 1;
    g.setColour (linesColour);

    if (row.isPreset())
    {
        g.drawLine (presetLineX, 0.0f, presetLineX, lastPreset ? middle : (float) height);
        g.drawLine (presetLineX, middle, (float) indent, middle);
        // Drawn after the lines, so the box lies on top of their crossing.
        lookAndFeel.drawTreeviewPlusMinusBox (g, juce::Rectangle<int> (0, 0, indent, height).toFloat(), backgroundColour,
                                              rows.isOpen (row.preset), false);
    }
    else
    {
        const float programLineX = (float) indent * 1.5f;
        const bool lastProgram = row.program == rows.getNumPrograms (row.preset) - 1;

        if (! lastPreset)
            g.drawLine (presetLineX, 0.0f, presetLineX, (float) height);

        g.drawLine (programLineX, 0.0f, programLineX, lastProgram ? middle : (float) height);
        g.drawLine (programLineX, middle, (float) textX, middle);
    }
}

juce::Component* PresetListComponent::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    // The list box hands over the row's old component and takes whatever is returned. A box is
    // reused for its new row; anything else must be deleted here, and a null pointer passes
    // through both steps harmlessly.
    auto* box = dynamic_cast<OpenCloseBox*> (existing);

    if (box == nullptr)
    {
        delete existing;
        box = new OpenCloseBox (*this);
    }

    box->showRow (rowNumber);
    return box;
}

void PresetListComponent::selectedRowsChanged (int lastRowSelected)
{
    const auto selection = list.getSelectedRows();
    // Going from {2} to {2, 5} with 5 reported last makes 5 new; taking 5 out again makes nothing
    // new.
    const bool newlySelected = lastRowSelected >= 0 && selection.contains (lastRowSelected) && ! lastSelection.contains (lastRowSelected);
    // Recorded before the early return, so changes made while rows move are remembered too.
    lastSelection = selection;

    // A program row the user has just selected becomes the current program; moving rows or
    // deselecting sends nothing.
    if (rowsMoving || ! newlySelected)
        return;

    const auto row = rows.getRow (lastRowSelected);

    // Selecting a preset row leaves the current program alone.
    if (row.isProgram())
        chooseProgram (row.preset, row.program);
}

void PresetListComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { togglePreset (row); }

void PresetListComponent::returnKeyPressed (int lastRowSelected) { togglePreset (lastRowSelected); }

juce::var PresetListComponent::getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe)
{
    return makeDragDescription (rows, rowsToDescribe);
}

juce::String PresetListComponent::getNameForRow (int rowNumber) { return rows.textOf (presetList(), rowNumber); }

bool PresetListComponent::keyPressedInList (const juce::KeyPress& key)
{
    // The comparison includes modifiers, so Ctrl with an arrow is not taken here.
    const bool left = key == juce::KeyPress::leftKey;

    if (! left && key != juce::KeyPress::rightKey)
        return false;

    // Without a last selected row the first selected one serves; with no selection this is -1 and
    // the key is swallowed below.
    const int current = list.getLastRowSelected() >= 0 ? list.getLastRowSelected() : list.getSelectedRow (0);
    const auto row = rows.getRow (current);

    if (row.preset < 0)
        return true;

    // With preset 0 open over rows 1 to 3, left on row 2 goes up to row 0 and a second left closes
    // the preset. Right on row 0 then opens it, and right again steps to row 1. On a program,
    // right goes down one row, even into the next preset, and stays put on the last row.
    if (left && row.isPreset())
        setPresetOpen (row.preset, false);
    else if (left)
        list.selectRow (rows.indexOf ({ row.preset, -1 }));
    else if (row.isPreset() && ! rows.isOpen (row.preset))
        setPresetOpen (row.preset, true);
    else
        list.selectRow (std::min (current + 1, rows.getNumRows() - 1));

    return true;
}
