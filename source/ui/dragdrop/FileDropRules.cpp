/*
 * Chooses one action for a set of dropped paths and carries it out. isInterested and filesDropped
 * both rely on decide, so what is accepted while hovering matches what happens on the drop.
 */
#include "ui/dragdrop/FileDropRules.h"
#include "application/DocumentOperations.h"
#include "foundation/ModalDialogState.h"
#include "menu/ApplicationMenuCommands.h"

namespace ui
{
FileDropRules::Decision FileDropRules::decide (const juce::StringArray& files)
{
    // The order of the drop decides, not the order of these tests: for a.mid, b.syx, c.zdrlib the
    // result is b.syx alone, and the other two are ignored.
    for (const auto& path : files)
    {
        const juce::File file (path);

        if (file.hasFileExtension (".zdrlib"))
            return { Action::openLibrary, file, {} };

        if (file.hasFileExtension (".zdrprog"))
            return { Action::loadProgram, file, {} };

        if (file.hasFileExtension (".syx"))
            return { Action::importSysEx, file, {} };
    }

    Decision import { Action::importFiles, {}, {} };

    // hasFileExtension takes a list separated by semicolons and ignores case.
    for (const auto& path : files)
        if (const juce::File file (path); file.isDirectory() || file.hasFileExtension (".mid;.midi;.zip;.txt"))
            import.files.add (file);

    if (import.files.isEmpty())
        return {};

    import.file = import.files.getFirst();
    return import;
}

bool FileDropRules::isInterested (const juce::StringArray& files)
{
    return ! ModalDialogState::getInstance()->isModalDialogOpen() && decide (files).action != Action::none;
}

void FileDropRules::filesDropped (const juce::StringArray& files)
{
    // Checked again here, since a dialog may have opened after isInterested answered.
    if (ModalDialogState::getInstance()->isModalDialogOpen())
        return;

    const auto decision = decide (files);

    switch (decision.action)
    {
        case Action::openLibrary: x47263_application::openLibraryFileChecked (decision.file); break;
        case Action::loadProgram: x47263_application::loadProgramFileIntoSelection (decision.file); break;
        case Action::importSysEx: x47263_application::importSysExFileChecked (decision.file); break;
        // After the drop has ended: the report is a dialog of its own.
        case Action::importFiles:
            // The list is captured by copy, because decision no longer exists when the message
            // runs.
            juce::MessageManager::callAsync ([files = decision.files] { x47263_menu::ApplicationMenuCommands::importPaths (files); });
            break;
        case Action::none: break;
    }
}
} // namespace ui
