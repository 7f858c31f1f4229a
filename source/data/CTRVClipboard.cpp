/*
 * Moves one program between a library slot and the desktop clipboard. Copying serializes the
 * slot's program and hands the bytes to the X11 selection, while pasting turns such bytes back
 * into a program. Cut and paste change the library through the library document, so each can be
 * undone; copy leaves no step in the history.
 */
#include "data/CTRVClipboard.h"
#include "data/EditActions.h"
#include "data/LibraryDocument.h"
#include "data/platform/X11ClipboardSelection.h"

CTRVClipboard::CTRVClipboard() : selection (X11ClipboardSelection::open (programDataType)) {}

CTRVClipboard::~CTRVClipboard() = default;

bool CTRVClipboard::isAvailable() const noexcept { return selection != nullptr; }

// The null test comes first because the selection is missing when no display could be opened; the
// copy then reports false.
bool CTRVClipboard::setClipboardData (const juce::MemoryBlock& bytes) { return selection != nullptr && selection->take (bytes); }

bool CTRVClipboard::hasProgramOnClipboard() { return selection != nullptr && selection->offersType(); }

juce::MemoryBlock CTRVClipboard::getClipboardData() { return selection != nullptr ? selection->read() : juce::MemoryBlock(); }

namespace x47263_data
{
bool copyProgramToClipboard (int slot)
{
    const auto serialized = LibraryDocument::getInstance()->getProgram (slot).serialize();
    return CTRVClipboard::getInstance()->setClipboardData (serialized.getBlock());
}

bool cutProgramToClipboard (int slot)
{
    // Clearing a slot whose program did not reach the clipboard would only lose it.
    if (! copyProgramToClipboard (slot))
        return false;

    // The list always holds one slot, so once the copy has succeeded this makes a step and returns
    // true.
    return LibraryDocument::getInstance()->initialisePrograms (x47263_action::TransactionName::cutProgramData, { slot });
}

bool pasteProgramFromClipboard (int slot)
{
    auto* clipboard = CTRVClipboard::getInstance();

    if (! clipboard->hasProgramOnClipboard())
        return false;

    // Another application can take the clipboard after the check above, so the bytes are parsed
    // and a failed parse leaves the slot as it was.
    const auto program = programFromClipboardBytes (clipboard->getClipboardData());

    if (! program.has_value())
        return false;

    return LibraryDocument::getInstance()->setPrograms (x47263_action::TransactionName::pasteProgramData, { { slot, *program } });
}
} // namespace x47263_data
