/*
 * Carries out the undoable edits of the library by swapping whole values: a perform saves the old
 * content and stores the new, and an undo puts the old content back. The name, author and
 * initialise edits differ only in how they prepare the new program; SetProgramDataAction does the
 * rest for them.
 */
#include "data/EditActions.h"

namespace x47263_action
{
namespace
{
// Undo only ever clears the flag. After two edits of an unmodified library, undoing the second
// leaves it set because that edit found it set; undoing the first clears it.
void restoreModifiedFlag (application::DataEditStatus& status, bool wasModified)
{
    if (! wasModified)
        status.setModified (false);
}
} // namespace

bool SetLibraryDataAction::perform()
{
    // The old content and flag are taken before either is overwritten. A redo runs this again and
    // captures them afresh.
    previousData = edited.library;
    wasModified = edited.status.isModified();
    edited.library = newData;
    edited.status.setModified (true);
    return true;
}

bool SetLibraryDataAction::undo()
{
    edited.library = previousData;
    restoreModifiedFlag (edited.status, wasModified);
    return true;
}

bool SetProgramDataAction::perform()
{
    // This is a reference into the library, so the assignment below changes the slot itself.
    auto& program = edited.library.getProgram (slot);
    previousData = program;
    wasModified = edited.status.isModified();
    program = newData;
    edited.status.setModified (true);
    return true;
}

bool SetProgramDataAction::undo()
{
    edited.library.getProgram (slot) = previousData;
    restoreModifiedFlag (edited.status, wasModified);
    return true;
}

namespace
{
/** The slot's program as it is now, with one change. */
template <typename Change>
x47263_data::ProgramData changed (const EditTarget& target, int slot, Change&& change)
{
    // Works on a copy, so the slot stays unchanged until perform. The copy is taken when the
    // action is constructed, so an edit made between construction and perform would be
    // overwritten.
    auto program = target.library.getProgram (slot);
    change (program);
    return program;
}
} // namespace

// The last argument is the size the undo history counts for this action, in place of the default
// 260.
SetProgramNameAction::SetProgramNameAction (EditTarget target, int slotIndex, const juce::MemoryBlock& nameBytes)
    : SetProgramDataAction (target, slotIndex, changed (target, slotIndex, [&] (auto& p) { p.setNameBytes (nameBytes); }), 152)
{
}

SetProgramAuthorAction::SetProgramAuthorAction (EditTarget target, int slotIndex, const juce::String& author)
    : SetProgramDataAction (target, slotIndex, changed (target, slotIndex, [&] (auto& p) { p.getInformation().Programmer = author; }), 152)
{
}

InitializeProgramDataAction::InitializeProgramDataAction (EditTarget target, int slotIndex)
    : SetProgramDataAction (target, slotIndex,
                            changed (target, slotIndex,
                                     [] (auto& p) {
                                         p.resetBinary();
                                         p.getInformation().Programmer = {};
                                     }),
                            132)
{
}
} // namespace x47263_action
