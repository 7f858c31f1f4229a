#include "data/CTRVClipboard.h"
#include "foundation/ApplicationUndoManager.h"
#include "data/DataCenter.h"
#include "data/EditActions.h"
#include "data/platform/X11ClipboardSelection.h"

CTRVClipboard::CTRVClipboard() : selection (X11ClipboardSelection::open (programDataType)) {}

CTRVClipboard::~CTRVClipboard() = default;

bool CTRVClipboard::isAvailable() const noexcept { return selection != nullptr; }

bool CTRVClipboard::setClipboardData (const juce::MemoryBlock& bytes) { return selection != nullptr && selection->take (bytes); }

bool CTRVClipboard::hasProgramOnClipboard() { return selection != nullptr && selection->offersType(); }

juce::MemoryBlock CTRVClipboard::getClipboardData() { return selection != nullptr ? selection->read() : juce::MemoryBlock(); }

namespace x47263_data
{
bool copyProgramToClipboard (int slot)
{
    const auto serialized = DataCenter::getInstance()->getProgram (slot).serialize();
    return CTRVClipboard::getInstance()->setClipboardData (serialized.getBlock());
}

bool cutProgramToClipboard (int slot)
{
    // Clearing a slot whose program did not reach the clipboard would only lose it.
    if (! copyProgramToClipboard (slot))
        return false;

    auto* undo = application::ApplicationUndoManager::getInstance();
    undo->beginNewTransaction (x47263_action::TransactionName::cutProgramData);
    return undo->perform (new x47263_action::InitializeProgramDataAction (slot));
}

bool pasteProgramFromClipboard (int slot)
{
    auto* clipboard = CTRVClipboard::getInstance();

    if (! clipboard->hasProgramOnClipboard())
        return false;

    const auto program = programFromClipboardBytes (clipboard->getClipboardData());

    if (! program.has_value())
        return false;

    auto* undo = application::ApplicationUndoManager::getInstance();
    undo->beginNewTransaction (x47263_action::TransactionName::pasteProgramData);
    return undo->perform (new x47263_action::SetProgramDataAction (slot, *program));
}
} // namespace x47263_data
