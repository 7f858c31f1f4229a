#include "data/EditActions.h"
#include "application/foundation/DataEditStatus.h"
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

SetProgramNameAction::SetProgramNameAction (int slotIndex, const juce::MemoryBlock& nameBytes)
    : slot (slotIndex), previousData (library().getProgram (slotIndex)), newName (nameBytes)
{
}

bool SetProgramNameAction::perform()
{
    wasModified = isModified();
    library().getProgram (slot).setNameBytes (newName);
    markModified();
    return true;
}

bool SetProgramNameAction::undo()
{
    library().getProgram (slot) = previousData;
    restoreModifiedFlag (wasModified);
    return true;
}

SetProgramAuthorAction::SetProgramAuthorAction (int slotIndex, const juce::String& author)
    : slot (slotIndex), previousData (library().getProgram (slotIndex)), newAuthorUtf8 (author.toRawUTF8(), author.getNumBytesAsUTF8())
{
}

bool SetProgramAuthorAction::perform()
{
    wasModified = isModified();
    library().getProgram (slot).getInformation().Programmer =
        juce::String::fromUTF8 (static_cast<const char*> (newAuthorUtf8.getData()), (int) newAuthorUtf8.getSize());
    markModified();
    return true;
}

bool SetProgramAuthorAction::undo()
{
    library().getProgram (slot) = previousData;
    restoreModifiedFlag (wasModified);
    return true;
}

bool InitializeProgramDataAction::perform()
{
    auto& program = library().getProgram (slot);
    previousData = program;
    wasModified = isModified();
    program.resetBinary();
    program.getInformation().Programmer = {};
    markModified();
    return true;
}

bool InitializeProgramDataAction::undo()
{
    library().getProgram (slot) = previousData;
    restoreModifiedFlag (wasModified);
    return true;
}
} // namespace x47263_action
