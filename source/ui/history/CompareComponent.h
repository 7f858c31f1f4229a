#pragma once

#include "data/LibraryDocument.h"
#include "data/ProgramComparison.h"
#include "ui/collection/MarkableView.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "ui/window/WindowKeys.h"

namespace ui
{
/** An earlier state of the library (a snapshot or any library file) beside the current one:
    the 14 slots with their names then and now and whether the sound differs; the chosen slot's
    two programs field by field with the other bytes that differ; check boxes and "Restore
    Selected", which copies the checked programs into the table as one undo step. A slot row
    dragged onto the table carries the earlier program, as from the file browser. */
class CompareComponent : public juce::Component,
                         public juce::DragAndDropContainer,
                         public MarkableView,
                         private juce::TableListBoxModel,
                         private data::DataChangeObserver
{
public:
    /** then: the earlier library; file: where it came from (for drags and the title). */
    CompareComponent (const x47263_data::LibraryData& then, const juce::File& file);
    ~CompareComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Copies the checked slots' earlier programs into the library as one undo step; false
        when none is checked. */
    bool restoreChecked();

    void setChecked (int slot, bool shouldBeChecked);
    std::vector<int> getCheckedSlots() const;

    juce::TableListBox& getTable() noexcept { return table; }
    juce::TextButton& getRestoreButton() noexcept { return restoreButton; }

    static constexpr int preferredWidth = 640, preferredHeight = 560;

    /** Shows a slot's two programs, with the slot's row selected and checked. */
    void showSlot (int slot);

    /** The selected slots' earlier programs: the marking keys and the row menu act on them. */
    std::vector<x47263_data::ProgramData> selectedEarlierPrograms() const;
    std::vector<file::collection::Sound> getSoundsToMark() override;

    /** Rows drag as the file's own slots only when the earlier library is the file's. */
    bool rowsAreTheFilesSlots = true;

private:
    enum Column
    {
        checkColumn = 1,
        slotColumn,
        thenColumn,
        nowColumn,
        differsColumn
    };

    int getNumRows() override { return x47263_data::numLibrarySlots; }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void dataChanged() override;

    const x47263_data::ProgramData& nowProgram (int slot) const;

    const x47263_data::LibraryData then;
    const juce::File file;
    std::array<bool, x47263_data::numLibrarySlots> checked {};
    juce::TableListBox table { "Slots", this };
    juce::TextButton restoreButton;
    juce::Rectangle<int> detailArea;
    int shownSlot = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareComponent)
};

/** The compare window: one per file, closed by its close button. */
class CompareWindow : public juce::DocumentWindow
{
public:
    CompareWindow (const x47263_data::LibraryData& then, const juce::File& file, const juce::String& place = {});
    void closeButtonPressed() override;

    /** Opens (or brings to the front) the window for a library file; shows the read error when
        it does not read. Message thread. */
    static void showFor (const juce::File& file);

    /** One program from a file (place: where in it, "A3" or "12") against a slot of the
        current library: the slot's row shows the two side by side. Message thread. */
    static void showProgramAgainstSlot (const x47263_data::ProgramData& program, const juce::File& file, const juce::String& place,
                                        int slot);

private:
    ui::WindowCloseKeys closeKeys { *this };
};
} // namespace ui
