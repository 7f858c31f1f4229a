#include "data/EditActions.h"
#include "foundation/DataEditStatus.h"
#include "data/DataCenter.h"

namespace x47263_action
{
namespace
{
x47263_data::LibraryData& library() { return x47263_data::DataCenter::getInstance()->getLibrary(); }

bool isModified() { return application::DataEditStatus::getInstance()->isModified(); }

void markModified() { application::DataEditStatus::getInstance()->setModified (true); }

void restoreModifiedFlag (bool wasModified)
{
    if (! wasModified)
        application::DataEditStatus::getInstance()->setModified (false);
}
} // namespace

bool SetLibraryDataAction::perform()
{
    previousData = library();
    wasModified = isModified();
    library() = newData;
    markModified();
    return true;
}

bool SetLibraryDataAction::undo()
{
    library() = previousData;
    restoreModifiedFlag (wasModified);
    return true;
}

bool SetProgramDataAction::perform()
{
    auto& program = library().getProgram (slot);
    previousData = program;
    wasModified = isModified();
    program = newData;
    markModified();
    return true;
}

bool SetProgramDataAction::undo()
{
    library().getProgram (slot) = previousData;
    restoreModifiedFlag (wasModified);
    return true;
}

namespace
{
/** The slot's program as it is now, with one change. */
template <typename Change>
x47263_data::ProgramData changed (int slot, Change&& change)
{
    auto program = library().getProgram (slot);
    change (program);
    return program;
}
} // namespace

SetProgramNameAction::SetProgramNameAction (int slotIndex, const juce::MemoryBlock& nameBytes)
    : SetProgramDataAction (slotIndex, changed (slotIndex, [&] (auto& p) { p.setNameBytes (nameBytes); }), 152)
{
}

SetProgramAuthorAction::SetProgramAuthorAction (int slotIndex, const juce::String& author)
    : SetProgramDataAction (slotIndex, changed (slotIndex, [&] (auto& p) { p.getInformation().Programmer = author; }), 152)
{
}

InitializeProgramDataAction::InitializeProgramDataAction (int slotIndex)
    : SetProgramDataAction (slotIndex,
                            changed (slotIndex,
                                     [] (auto& p) {
                                         p.resetBinary();
                                         p.getInformation().Programmer = {};
                                     }),
                            132)
{
}
} // namespace x47263_action
