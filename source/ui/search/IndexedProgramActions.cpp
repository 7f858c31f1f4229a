/*
 * Carries out what can be done with a program found by the index: load it, compare it, show its
 * file, or mark it. The row menu and the double click both lead to perform, which refuses while a
 * modal dialog is open and then calls the matching action. Loading, comparing and marking read the
 * program from its file at that moment, because an index entry only says where it is.
 */
#include "ui/search/IndexedProgramActions.h"
#include "foundation/CTRVResource.h"
#include "application/DocumentOperations.h"
#include "foundation/ModalDialogState.h"
#include "file/FileErrors.h"
#include "file/index/SoundFingerprint.h"
#include "ui/history/CompareComponent.h"
#include "data/PresetData.h"
#include "file/ProgramFiles.h"
#include <map>

namespace ui::IndexedProgramActions
{
void loadIntoSelectedSlot (const file::index::IndexedProgram& program)
{
    const auto slot = x47263_application::getFirstSelectedProgram();

    // A negative slot means that none is selected, and the request is quietly dropped.
    if (slot < 0)
        return;

    if (const auto result = x47263_application::loadIndexedProgram (program, slot); result != file::ReadErrorNoError)
        x47263_application::showReadError (result);
}

void compareWithSelectedSlot (const file::index::IndexedProgram& program)
{
    const auto slot = x47263_application::getFirstSelectedProgram();

    if (slot < 0)
        return;

    // An empty result does not say why reading failed, so every failure is reported as a file that
    // could not be opened.
    if (const auto read = file::index::readIndexedProgram (program))
        CompareWindow::showProgramAgainstSlot (*read, program.file, program.positionLabel, slot);
    else
        x47263_application::showReadError (file::ReadErrorOpenFile);
}

bool browserShows (const juce::File& file)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (! file.isAChildOf (home))
        return false;

    // Each part of the path below home is tested, the file name included. Music/a.lib passes,
    // while .cache/a.lib and Music/.a.lib do not.
    for (const auto& part : juce::StringArray::fromTokens (file.getRelativePathFrom (home), "/", {}))
        if (part.startsWith ("."))
            return false;

    return true;
}

void showInBrowser (const file::index::IndexedProgram& program)
{
    // The revealer is empty until one is installed, and calling an empty std::function would
    // throw.
    if (browserRevealer != nullptr && browserShows (program.file))
        browserRevealer (program.file);
}

juce::String placeOf (const file::index::IndexedProgram& program)
{
    auto where = program.file.getFileName();

    if (program.kind == "preset")
    {
        // Read once per file for the rows that show it; a preset's title is in its manifest.
        static std::map<juce::String, std::pair<juce::Time, juce::String>> titles;
        const auto path = program.file.getFullPathName();
        const auto modified = program.file.getLastModificationTime();
        // A new entry starts with a zero time, which differs from that of a file on disk, so the
        // first visit reads the title. Later visits read again only after the file's modification
        // time has changed.
        auto& known = titles[path];

        if (known.first != modified)
        {
            auto preset = std::make_unique<x47263_data::PresetData>();
            // A failed read is remembered as an empty title, so painting does not retry a bad file
            // for every row. An empty title leaves the file name in place.
            known = { modified, x47263_file::PresetFileReader (preset.get()).read (program.file) == file::ReadErrorNoError
                                    ? preset->getInformation().Name.trim()
                                    : juce::String() };
        }

        if (known.second.isNotEmpty())
            where = known.second;
    }

    // trimEnd removes the two spaces when there is no position label.
    return (where + "  " + program.positionLabel).trimEnd();
}

void perform (Item item, const file::index::IndexedProgram& program)
{
    // Checked here and not when the menu opens, because the choice arrives later and a dialog may
    // have opened meanwhile.
    if (ModalDialogState::getInstance()->isModalDialogOpen())
        return;

    switch (item)
    {
        case loadItem: loadIntoSelectedSlot (program); break;
        case compareItem: compareWithSelectedSlot (program); break;
        case showInBrowserItem: showInBrowser (program); break;
    }
}

RowsToMark rowsToMark (const std::vector<file::index::IndexedProgram>& programs)
{
    RowsToMark rows;

    for (const auto& program : programs)
        rows.sounds.push_back (file::index::fingerprintValue (program.fingerprint));

    // Read from the files when added, as loading does: never from the index.
    rows.programs = [programs] {
        std::vector<x47263_data::ProgramData> read;

        for (const auto& program : programs)
            if (auto found = file::index::readIndexedProgram (program))
                read.push_back (std::move (*found));

        return read;
    };
    return rows;
}

void showMenu (const file::index::IndexedProgram& program, juce::Component* target, const RowsToMark& selected)
{
    const bool slotSelected = x47263_application::getFirstSelectedProgram() >= 0;
    juce::PopupMenu menu;
    // The item ids start at 1 because a menu reports 0 when it is dismissed without a choice.
    menu.addItem (loadItem, localised ("SearchLoadIntoSelectedSlot"), slotSelected);
    menu.addItem (compareItem, localised ("SearchCompareWithSelectedSlot"), slotSelected);
    menu.addSeparator();
    menu.addItem (showInBrowserItem, localised ("SearchShowInBrowser"), browserRevealer != nullptr && browserShows (program.file));
    menu.addSeparator();
    addMarkItems (menu, selected, target);

    // The program is copied into the callback, as the row it came from may have been replaced
    // before the user chooses. Ids that perform does not know pass through its switch without
    // effect.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target), [program] (int chosen) {
        if (chosen > 0)
            perform ((Item) chosen, program);
    });
}
} // namespace ui::IndexedProgramActions
