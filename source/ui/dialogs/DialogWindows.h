#pragma once

#include "ui/dialogs/ModalDialogWindow.h"

namespace ui
{
/** A message with an OK button; nothing is shown while another modal dialog is open. */
void showAlert (const juce::String& title, const juce::String& message);

/** Asks before anything is written to the instrument, unless the user switched that off.
    True when writing may go on. */
bool confirmWrite();
} // namespace ui
