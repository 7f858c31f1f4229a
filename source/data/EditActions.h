#pragma once

#include "data/LibraryData.h"
#include "foundation/DataEditStatus.h"
#include <juce_data_structures/juce_data_structures.h>

/** The undoable changes of the library. Each remembers whether the library was already
    modified when it was performed, so undoing the first edit after a save clears the flag.
    Only the library document makes them. */
namespace x47263_action
{
/** The library an action changes and the flag that says it holds unsaved changes. */
struct EditTarget
{
    x47263_data::LibraryData& library;
    application::DataEditStatus& status;
};

/** Transaction names, one per kind of user operation. */
namespace TransactionName
{
constexpr const char* receiveLibrary = "Receive Library";
constexpr const char* receiveSelectedPrograms = "Receive Selected Programs";
constexpr const char* loadProgram = "LoadProgram";
constexpr const char* pasteProgramData = "PasteProgramData";
constexpr const char* cutProgramData = "CutProgramData";
constexpr const char* clearProgramData = "ClearProgramData";
constexpr const char* pasteProgramName = "PasteProgramName";
constexpr const char* pasteProgramAuthor = "PasteProgramAuthor";
constexpr const char* dragInsert = "DragInsert";
constexpr const char* dragCopy = "DragCopy";
constexpr const char* dragCopyPreset = "DragCopyPreset";
constexpr const char* importSysEx = "ImportSysEx";
constexpr const char* restorePrograms = "RestorePrograms";
constexpr const char* buildLibraryFromList = "BuildLibraryFromList";
} // namespace TransactionName

class SetLibraryDataAction : public juce::UndoableAction
{
public:
    SetLibraryDataAction (EditTarget target, const x47263_data::LibraryData& newLibrary) : edited (target), newData (newLibrary) {}

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 3872; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    EditTarget edited;
    x47263_data::LibraryData newData, previousData;
    bool wasModified = false;
};

/** Puts a finished program into a slot. The edits of one slot are this action with the
    program already changed; they keep their own names and sizes. */
class SetProgramDataAction : public juce::UndoableAction
{
public:
    SetProgramDataAction (EditTarget target, int slotIndex, const x47263_data::ProgramData& newProgram, int sizeInUnits = 260)
        : edited (target), slot (slotIndex), units (sizeInUnits), newData (newProgram)
    {
    }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return units; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    EditTarget edited;
    int slot, units;
    x47263_data::ProgramData newData, previousData;
    bool wasModified = false;
};

class SetProgramNameAction : public SetProgramDataAction
{
public:
    /** nameBytes: the filtered name, at most 16 bytes are stored. */
    SetProgramNameAction (EditTarget target, int slotIndex, const juce::MemoryBlock& nameBytes);
};

class SetProgramAuthorAction : public SetProgramDataAction
{
public:
    SetProgramAuthorAction (EditTarget target, int slotIndex, const juce::String& author);
};

/** Puts the initial program into a slot and empties its author; the comment stays. */
class InitializeProgramDataAction : public SetProgramDataAction
{
public:
    InitializeProgramDataAction (EditTarget target, int slotIndex);
};
} // namespace x47263_action
