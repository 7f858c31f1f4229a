#include "ui/dragdrop/FileDropRules.h"
#include "application/DocumentOperations.h"
#include "foundation/ModalDialogState.h"

namespace ui
{
FileDropRules::Decision FileDropRules::decide (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        const juce::File file (path);

        if (file.hasFileExtension (".zdrlib"))
            return { Action::openLibrary, file };

        if (file.hasFileExtension (".zdrprog"))
            return { Action::loadProgram, file };

        if (file.hasFileExtension (".syx"))
            return { Action::importSysEx, file };
    }

    return {};
}

bool FileDropRules::isInterested (const juce::StringArray& files)
{
    return ! ModalDialogState::getInstance()->isModalDialogOpen() && decide (files).action != Action::none;
}

void FileDropRules::filesDropped (const juce::StringArray& files)
{
    if (ModalDialogState::getInstance()->isModalDialogOpen())
        return;

    const auto decision = decide (files);

    switch (decision.action)
    {
        case Action::openLibrary: x47263_application::openLibraryFileChecked (decision.file); break;
        case Action::loadProgram: x47263_application::loadProgramFileIntoSelection (decision.file); break;
        case Action::importSysEx: x47263_application::importSysExFileChecked (decision.file); break;
        case Action::none: break;
    }
}
} // namespace ui
