#pragma once

#include "data/LibraryData.h"
#include <juce_data_structures/juce_data_structures.h>

/** The undoable changes of the library. Each remembers whether the library was already
    modified when it was performed, so undoing the first edit after a save clears the flag. */
namespace x47263_action
{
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
} // namespace TransactionName

class SetLibraryDataAction : public juce::UndoableAction
{
public:
    explicit SetLibraryDataAction (const x47263_data::LibraryData& newLibrary) : newData (newLibrary) {}

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 3872; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    x47263_data::LibraryData newData, previousData;
    bool wasModified = false;
};

class SetProgramDataAction : public juce::UndoableAction
{
public:
    SetProgramDataAction (int slotIndex, const x47263_data::ProgramData& newProgram) : slot (slotIndex), newData (newProgram) {}

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 260; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    int slot;
    x47263_data::ProgramData newData, previousData;
    bool wasModified = false;
};

class SetProgramNameAction : public juce::UndoableAction
{
public:
    /** nameBytes: the filtered name, at most 16 bytes are stored. */
    SetProgramNameAction (int slotIndex, const juce::MemoryBlock& nameBytes);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 152; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    int slot;
    x47263_data::ProgramData previousData;
    juce::MemoryBlock newName;
    bool wasModified = false;
};

class SetProgramAuthorAction : public juce::UndoableAction
{
public:
    SetProgramAuthorAction (int slotIndex, const juce::String& author);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 152; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    int slot;
    x47263_data::ProgramData previousData;
    juce::MemoryBlock newAuthorUtf8;
    bool wasModified = false;
};

/** Puts the initial program into a slot and empties its author; the comment stays. */
class InitializeProgramDataAction : public juce::UndoableAction
{
public:
    explicit InitializeProgramDataAction (int slotIndex) : slot (slotIndex) {}

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 132; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    int slot;
    x47263_data::ProgramData previousData;
    bool wasModified = false;
};
} // namespace x47263_action
