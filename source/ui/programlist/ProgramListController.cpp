/*
 * Keeps the current program in step with the table's selection and turns drops onto the table into
 * edits of the library document. The selection and the current program live in two shared
 * instances, so the selection must be updated before the current program is worked out from it. A
 * drop gathers its pairs of slot and program first, then passes them to the document in a single
 * call under its own transaction name.
 */
#include "ui/programlist/ProgramListController.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/EditActions.h"
#include <algorithm>

namespace x47263_ui
{
using x47263_data::CurrentProgramData;

ProgramListController::ProgramListController (x47263_data::LibraryDocument& doc) : document (doc) {}

// Exactly one selected slot makes a current program; an empty or multiple selection leaves none.
// Nothing is set when the outcome already holds.
void ProgramListController::selectionChanged()
{
    const auto& selection = ui::SelectedProgramStatus::getInstance()->getSelectedPrograms();
    auto* current = CurrentProgramData::getInstance();

    if (selection.size() == 1)
    {
        if (current->getSource() != CurrentProgramData::library || current->getProgramIndex() != selection.front())
            current->setCurrentProgram (CurrentProgramData::library, -1, selection.front());
    }
    else if (current->getSource() != CurrentProgramData::none)
    {
        current->setCurrentProgram (CurrentProgramData::none, -1, -1);
    }
}

void ProgramListController::refreshCurrentProgram()
{
    auto* current = CurrentProgramData::getInstance();

    // Clearing first makes the set below happen even for the slot that is already current, which
    // selectionChanged would skip.
    if (current->getSource() != CurrentProgramData::none)
        current->setCurrentProgram (CurrentProgramData::none, -1, -1);

    const auto& selection = ui::SelectedProgramStatus::getInstance()->getSelectedPrograms();

    if (selection.size() == 1)
        current->setCurrentProgram (CurrentProgramData::library, -1, selection.front());
}

void ProgramListController::reorderPrograms (const std::vector<int>& newOrder)
{
    // Entries beyond the library's slots are ignored, and a shorter order leaves the remaining
    // slots alone.
    const int count = std::min ((int) newOrder.size(), x47263_data::numLibrarySlots);
    std::vector<int> moved;

    // The order 1, 2, 0, 3 gives slots 0, 1 and 2; slot 0 then takes the program from slot 1.
    for (int slot = 0; slot < count; ++slot)
        if (newOrder[(size_t) slot] != slot)
            moved.push_back (slot);

    // An order that keeps every slot in place is no edit: no step to undo, no modified flag.
    if (moved.empty())
        return;

    x47263_data::LibraryDocument::SlotPrograms programs;

    for (const auto slot : moved)
        programs.emplace_back (slot, document.getProgram (newOrder[(size_t) slot]));

    document.setPrograms (x47263_action::TransactionName::dragInsert, programs);
}

void ProgramListController::copyPrograms (const std::map<int, int>& targetToSource)
{
    if (targetToSource.empty())
        return;

    // Sources are all read before anything changes, so overlapping blocks copy cleanly.
    x47263_data::LibraryDocument::SlotPrograms programs;

    // The map's key is the target, so no slot is written twice, while one source may fill several
    // targets.
    for (const auto& [target, source] : targetToSource)
        programs.emplace_back (target, document.getProgram (source));

    document.setPrograms (x47263_action::TransactionName::dragCopy, programs);
}

void ProgramListController::copyPresetPrograms (const std::map<int, std::pair<int, int>>& targetToPresetProgram)
{
    if (targetToPresetProgram.empty())
        return;

    auto* centre = x47263_data::DataCenter::getInstance();
    x47263_data::LibraryDocument::SlotPrograms programs;

    for (const auto& [target, presetProgram] : targetToPresetProgram)
        programs.emplace_back (target, centre->getPresetProgram (presetProgram.first, presetProgram.second));

    document.setPrograms (x47263_action::TransactionName::dragCopyPreset, programs);
}
} // namespace x47263_ui
