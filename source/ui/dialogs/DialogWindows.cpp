/*
 * Runs the program's plain alert and the question before writing as modal dialogs, each giving way
 * when another dialog is already open.
 */
#include "ui/dialogs/DialogWindows.h"
#include "application/PreferencesData.h"
#include "foundation/ModalDialogState.h"
#include "ui/dialogs/AlertDialogComponent.h"
#include "ui/dialogs/WriteWarningComponent.h"

namespace ui
{
void showAlert (const juce::String& title, const juce::String& message)
{
    ScopedModalDialog modal;

    if (modal.wasNested())
        return;

    AlertDialogComponent content (AlertDialogComponent::messageOnly, message);
    runModalDialogTitled (content, title);
}

bool confirmWrite()
{
    auto* preferences = x47263_preferences::PreferencesData::getInstance();

    // A preference never set counts as on, so the question is asked by default.
    if (! preferences->getBool ("WarnBeforeWriting", true))
        return true;

    ScopedModalDialog modal;

    // The question can't be shown now, so the answer is no and nothing is written unasked.
    if (modal.wasNested())
        return false;

    WriteWarningComponent content;
    return runModalDialog (content, "WriteWarningDialogTitle") != 0;
}
} // namespace ui
