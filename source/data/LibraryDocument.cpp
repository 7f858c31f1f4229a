/*
 * Makes every change of the edited library and keeps its undo history, modified flag and file path
 * in step. Edits go through performStep, which opens a named transaction, performs the actions and
 * announces the change. The announcement is asynchronous, so a step over many slots reaches each
 * observer once. Starting over bypasses the history and empties it instead.
 */
#include "data/LibraryDocument.h"
#include "data/EditActions.h"

namespace x47263_data
{
using namespace x47263_action;

// Replacing the whole library counts 3872 units, so 516 such steps fit within 2000000.
LibraryDocument::LibraryDocument() { undoManager.setMaxNumberOfStoredUnits (maxStoredUnits, minTransactionsKept); }

template <typename MakeActions>
void LibraryDocument::performStep (const char* transactionName, MakeActions&& makeActions)
{
    const EditTarget target { library, editStatus };
    // Actions performed from here until the next transaction begins are undone together, which
    // makes a paste into several slots one step.
    undoManager.beginNewTransaction (transactionName);
    makeActions (target);
    announce();
}

void LibraryDocument::replaceLibrary (const char* transactionName, const LibraryData& newLibrary)
{
    performStep (transactionName, [&] (EditTarget target) { undoManager.perform (new SetLibraryDataAction (target, newLibrary)); });
}

bool LibraryDocument::setPrograms (const char* transactionName, const SlotPrograms& programs)
{
    // Returning before performStep keeps an empty list from opening a transaction or announcing
    // anything.
    if (programs.empty())
        return false;

    performStep (transactionName, [&] (EditTarget target) {
        for (const auto& [slot, program] : programs)
            undoManager.perform (new SetProgramDataAction (target, slot, program));
    });
    return true;
}

bool LibraryDocument::initialisePrograms (const char* transactionName, const std::vector<int>& slots)
{
    if (slots.empty())
        return false;

    performStep (transactionName, [&] (EditTarget target) {
        for (const auto slot : slots)
            undoManager.perform (new InitializeProgramDataAction (target, slot));
    });
    return true;
}

bool LibraryDocument::renameProgram (int slot, const juce::String& typedName)
{
    const auto nameBytes = library.getProgram (slot).nameBytesForTypedName (typedName);

    // No action was performed, so the announcement is only there to make views drop the refused
    // text.
    if (! nameBytes.has_value())
    {
        announce();
        return false;
    }

    performStep (TransactionName::pasteProgramName,
                 [&] (EditTarget target) { undoManager.perform (new SetProgramNameAction (target, slot, *nameBytes)); });
    return true;
}

bool LibraryDocument::setProgramAuthor (int slot, const juce::String& author)
{
    // An unchanged author would otherwise add a step that undoes nothing visible.
    if (author == library.getProgram (slot).getInformation().Programmer)
        return false;

    performStep (TransactionName::pasteProgramAuthor,
                 [&] (EditTarget target) { undoManager.perform (new SetProgramAuthorAction (target, slot, author)); });
    return true;
}

void LibraryDocument::startOver (const LibraryData& newLibrary)
{
    library = newLibrary;
    // The old actions hold slots of the previous library; undoing one after the swap would write
    // them into the new one.
    undoManager.clearUndoHistory();
    editStatus.setModified (false);
    savedFile.setLastSavedFile ({});
    announce();
}

bool LibraryDocument::performBeside (const juce::String& transactionName, std::unique_ptr<juce::UndoableAction> action)
{
    undoManager.beginNewTransaction (transactionName);

    // The undo manager takes ownership of the action, even when it fails. A transaction is only
    // stored once an action succeeds, so a failure leaves no step.
    if (! undoManager.perform (action.release()))
        return false;

    announce();
    return true;
}

bool LibraryDocument::undo()
{
    // Undo restores the modified flag inside the actions, so only the announcement remains to be
    // done here.
    if (! undoManager.canUndo() || ! undoManager.undo())
        return false;

    announce();
    return true;
}

bool LibraryDocument::redo()
{
    if (! undoManager.canRedo() || ! undoManager.redo())
        return false;

    announce();
    return true;
}

// The history is kept, so edits made before a save can still be undone after it.
void LibraryDocument::setFile (const juce::File& file)
{
    savedFile.setLastSavedFile (file.getFullPathName());
    editStatus.setModified (false);
}

void LibraryDocument::setUntitledCopy()
{
    savedFile.setLastSavedFile ({});
    editStatus.setModified (true);
}
} // namespace x47263_data
