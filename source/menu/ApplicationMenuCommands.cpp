/*
 * Describes the program's menu commands to JUCE's command manager and carries them out. A table
 * indexed by command id supplies the name, category and default key; getCommandInfo combines it
 * with the enabled state of the moment. An invocation enters through perform, which drops it while
 * a modal dialog is open or when it is an unwanted key repeat, and performCommand then sends the
 * id to its function. Those functions share the open document, the selected slots, the preferences
 * and the instrument connection, all reached through singletons.
 */
#include "menu/ApplicationMenuCommands.h"
#include "foundation/CTRVResource.h"
#include "application/DocumentOperations.h"
#include "application/PreferencesData.h"
#include "application/PreferencesEditComponent.h"
#include "foundation/ApplicationFolders.h"
#include "foundation/ModalDialogState.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/CTRVClipboard.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/EditActions.h"
#include "data/LibraryDocument.h"
#include "file/FactoryPreset.h"
#include "file/DumpFiles.h"
#include "file/FileReaderWriter.h"
#include "file/PresetFileManager.h"
#include "file/ProgramFiles.h"
#include "file/ProgramImport.h"
#include "file/ProgramListText.h"
#include "file/SysExFile.h"
#include "file/platform/DesktopTrash.h"
#include "midi/MidiCommunicationManager.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiDeviceManager.h"
#include "tools/DebugWindow.h"
#include "tools/JIGControlWindow.h"
#include "ui/collection/CollectionKeeper.h"
#include "ui/collection/MarkCommands.h"
#include "ui/dialogs/AboutComponent.h"
#include "ui/dialogs/AlertDialogComponent.h"
#include "ui/dialogs/ConnectionCheckComponent.h"
#include "ui/dialogs/DialogWindows.h"
#include "ui/dialogs/ImportReportComponent.h"
#include "ui/history/HistoryKeeper.h"
#include "ui/platform/DesktopScale.h"
#include "ui/platform/MainLoopWake.h"
#include "ui/platform/X11EventQueueWatch.h"
#include "ui/presets/PresetInformationEditComponent.h"
#include "ui/search/DuplicatesComponent.h"
#include "ui/window/MainComponent.h"
#include "ui/window/MainWindowManager.h"
#include <numeric>

namespace x47263_menu
{
namespace
{
// One row of the command table. Exactly one of the two names is filled in a real row: nameKey is
// looked up in the chosen language, plainName is shown as it stands.
struct CommandEntry
{
    const char* nameKey; // null: the plain name below
    const char* plainName;
    const char* category;
    // Zero means no default key; getCommandInfo then ignores the modifiers too.
    juce::juce_wchar key;
    int modifiers;
};

// JUCE maps this to Ctrl on Linux and Windows and to the Command key on macOS.
constexpr int cmd = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// Finds the row of a command by its id. The reference stays valid for the whole run, because the
// table is static.
const CommandEntry& entryFor (int id)
{
    // The position in this table is the command id: the blank row takes index 0, so the first
    // command has id 1. A new row must go where its id stands in the enumeration, or each later
    // command shows the name and key of its neighbour.
    static const CommandEntry entries[] = {
        { nullptr, "", "", 0, 0 },
        { textKey ("MenuFileNew"), nullptr, "File", 'n', cmd },
        { textKey ("MenuFileOpen"), nullptr, "File", 'o', cmd },
        { textKey ("MenuFileSave"), nullptr, "File", 's', cmd },
        { textKey ("MenuFileSaveAs"), nullptr, "File", 's', cmd | shift },
        { textKey ("MenuFileLoadProgram"), nullptr, "File", 0, 0 },
        { textKey ("MenuFileSaveProgram"), nullptr, "File", 0, 0 },
        { textKey ("MenuFileSavePreset"), nullptr, "File", 0, 0 },
        { textKey ("MenuFileExit"), nullptr, "File", 'q', cmd },
        { textKey ("MenuEditUndo"), nullptr, "Edit", 'z', cmd },
        { textKey ("MenuEditRedo"), nullptr, "Edit", 'z', cmd | shift },
        { textKey ("MenuEditCut"), nullptr, "Edit", 'x', cmd },
        { textKey ("MenuEditCopy"), nullptr, "Edit", 'c', cmd },
        { textKey ("MenuEditPaste"), nullptr, "Edit", 'v', cmd },
        { textKey ("MenuEditClear"), nullptr, "Edit", 'k', cmd },
        { textKey ("MenuMidiReceiveLibrary"), nullptr, "MIDI", 'l', cmd },
        { textKey ("MenuMidiWriteLibrary"), nullptr, "MIDI", 't', cmd },
        { textKey ("MenuMidiReceiveProgram"), nullptr, "MIDI", 0, 0 },
        { textKey ("MenuMidiWriteProgram"), nullptr, "MIDI", 0, 0 },
        { textKey ("MenuOptionPreferences"), nullptr, "Option", ',', cmd },
        { textKey ("MenuOptionOpenJIGControlWindow"), nullptr, "Option", 'p', cmd },
        { textKey ("MenuOptionAbout"), nullptr, "Option", 0, 0 },
        { textKey ("MenuOptionInit"), nullptr, "Option", 0, cmd },
        { nullptr, "Open Debug Window", "Option", 0, 0 },
        { textKey ("MenuFileImportSysEx"), nullptr, "File", 0, 0 },
        { textKey ("MenuFileExportSysEx"), nullptr, "File", 0, 0 },
        { textKey ("MenuMidiConnectionCheck"), nullptr, "MIDI", 0, 0 },
        { textKey ("MenuEditFindPrograms"), nullptr, "Edit", 'f', cmd },
        { textKey ("MenuEditFindDuplicates"), nullptr, "Edit", 0, 0 },
        { textKey ("MenuFileImportFile"), nullptr, "File", 'i', cmd },
        { textKey ("MenuFileImportFolder"), nullptr, "File", 'i', cmd | shift },
        { textKey ("MenuFileOpenNextImported"), nullptr, "File", 0, 0 },
        { textKey ("MenuFileExportMidi"), nullptr, "File", 0, 0 },
        { textKey ("MenuFileExportNames"), nullptr, "File", 0, 0 },
        { textKey ("MenuFileExportCsv"), nullptr, "File", 0, 0 },
        // Single keys, as in photo and sound collections: a text field takes them first.
        { textKey ("MenuMarkFavourite"), nullptr, "Marks", 'f', 0 },
        { textKey ("MenuMarkHidden"), nullptr, "Marks", 'h', 0 },
        { textKey ("MenuMarkReviewed"), nullptr, "Marks", 'r', 0 },
        { textKey ("MenuMarkTags"), nullptr, "Marks", 't', 0 },
        { textKey ("MenuMarkRating1"), nullptr, "Marks", '1', 0 },
        { textKey ("MenuMarkRating2"), nullptr, "Marks", '2', 0 },
        { textKey ("MenuMarkRating3"), nullptr, "Marks", '3', 0 },
        { textKey ("MenuMarkRating4"), nullptr, "Marks", '4', 0 },
        { textKey ("MenuMarkRating5"), nullptr, "Marks", '5', 0 },
        { textKey ("MenuMarkRatingClear"), nullptr, "Marks", '0', 0 },
        { textKey ("MenuFileExportCollection"), nullptr, "File", 0, 0 },
        { textKey ("MenuFileImportCollection"), nullptr, "File", 0, 0 },
        { textKey ("MenuEditRename"), nullptr, "Edit", juce::KeyPress::F2Key, 0 },
        { textKey ("MenuViewZoomIn"), nullptr, "View", '=', cmd },
        { textKey ("MenuViewZoomOut"), nullptr, "View", '-', cmd },
        { textKey ("MenuViewActualSize"), nullptr, "View", '0', cmd },
    };

    // An id outside 1 to lastCommand gets the blank row instead of reading past the table.
    return entries[id >= 1 && id <= lastCommand ? id : 0];
}

// Display names are read once, in the language chosen at start-up.
const juce::String& displayName (int id)
{
    // The first call fills the whole array, so the language has to be chosen before anything asks
    // for a name. A later change of language does not reach these strings.
    static std::array<juce::String, lastCommand + 1> names = [] {
        std::array<juce::String, lastCommand + 1> n;
        for (int i = 1; i <= lastCommand; ++i)
            n[(size_t) i] = entryFor (i).nameKey != nullptr ? localised (entryFor (i).nameKey) : juce::String (entryFor (i).plainName);
        // Index 0 is left empty by the loop and serves as the name of an unknown id.
        return n;
    }();

    return names[(size_t) (id >= 1 && id <= lastCommand ? id : 0)];
}

// A reference to the live selection, not a copy: a caller that sorts it or needs it unchanged
// during a long operation has to copy it first.
const std::vector<int>& selection() { return ui::SelectedProgramStatus::getInstance()->getSelectedPrograms(); }
x47263_data::LibraryDocument& document() { return *x47263_data::LibraryDocument::getInstance(); }
// The library held in memory by the document. Exports and writes to the instrument take their
// programs from here, so they do not depend on the library having been saved.
const x47263_data::LibraryData& library() { return document().getLibrary(); }
x47263_midi::Connection instrument() { return x47263_midi::MidiCommunicationManager::getInstance()->connection(); }

/** The search field of the main window's left pane, focused. */
bool runEditFindPrograms()
{
    auto* window = x47263_ui::MainWindowManager::getInstance()->getWindow();
    // The content component is reached through the window, and both the window and the cast can
    // come out null; the command then reports false and does nothing.
    auto* main = window != nullptr ? dynamic_cast<MainComponent*> (window->getContentComponent()) : nullptr;

    if (main == nullptr)
        return false;

    main->getProgramPane().getLeftPane().getSearch().focusField();
    return true;
}

/** The name of the selected slot, open for typing in the table. */
bool runEditRename()
{
    auto* window = x47263_ui::MainWindowManager::getInstance()->getWindow();
    auto* main = window != nullptr ? dynamic_cast<MainComponent*> (window->getContentComponent()) : nullptr;

    // Only one name can be edited at a time, so front() below is reached only when the selection
    // holds exactly one slot.
    if (main == nullptr || selection().size() != 1)
        return false;

    return main->getProgramPane().getRightPane().getProgramList().editName (selection().front());
}

// Builds the file pattern from the extension, which must bring its own dot: ".zdrlib" becomes
// "*.zdrlib". The callers recognise a cancelled chooser by an empty juce::File.
juce::File chooseFile (x47263_application::FileChooserRequest::Mode mode, const char* titleKey, const char* extension)
{
    return x47263_application::chooseFile ({ mode, localised (titleKey), juce::String ("*") + extension });
}

bool runFileNew()
{
    // Any answer but 0 means the current library has to stay. The question comes before the
    // document is touched, as newLibrary replaces what is there.
    if (x47263_application::confirmDiscardChanges() != 0)
        return false;

    document().newLibrary();
    return true;
}

bool runFileOpen()
{
    // Asked before the chooser appears, so a user who wants to keep the changes is not made to
    // pick a file first.
    if (x47263_application::confirmDiscardChanges() != 0)
        return false;

    // A cancelled chooser leaves the document as it was and still counts as a handled command. For
    // a chosen file, code 0 is success and any other code goes to the error message.
    const auto file = chooseFile (x47263_application::FileChooserRequest::Mode::open, textKey ("FileOpenLibraryTitle"), ".zdrlib");

    if (file != juce::File())
        if (const int code = x47263_application::openLibraryFile (file); code != 0)
            x47263_application::showReadError (code);

    return true;
}

bool runFileLoadProgram()
{
    // A negative slot means there is no program to load into; the chooser is then skipped, but the
    // list is still refreshed below.
    if (const int slot = x47263_application::getFirstSelectedProgram(); slot >= 0)
    {
        const auto file = chooseFile (x47263_application::FileChooserRequest::Mode::open, textKey ("FileLoadProgramTitle"), ".zdrprog");

        if (file != juce::File())
            if (const int code = x47263_application::loadProgramFile (file, slot); code != 0)
                x47263_application::showReadError (code);
    }

    // The list shows the slot again even when nothing was loaded.
    document().showAgain();
    return true;
}

bool runFileSaveProgram()
{
    // The slot is settled before the chooser opens, and the same number is used for the save,
    // whatever happens to the selection in between.
    const int slot = x47263_application::getFirstSelectedProgram();

    if (slot < 0)
        return false;

    const auto file = x47263_application::chooseFileToSave (textKey ("FileSaveProgramTitle"), x47263_file::programFileExtension);

    if (file == juce::File())
        return true;

    if (const int code = x47263_application::saveProgramFile (file, slot); code != 0)
        x47263_application::showWriteError (code);

    return true;
}

// Saves the whole library as a preset in three steps: choose the file, fill in the preset
// information, write. Cancelling at either of the first two leaves nothing written.
bool runFileSavePreset()
{
    const auto file = x47263_application::chooseFileToSave (textKey ("FileSavePresetTitle"), x47263_file::presetFileExtension);

    if (file == juce::File())
        return true;

    PresetInformationEditComponent editor;
    {
        // The guard marks a modal dialog as open for as long as it lives. Its block ends before
        // the file is written, so the mark is gone by the time an error message may have to be
        // shown.
        ui::ScopedModalDialog modal;

        // A dialog started from within another one is refused. The check follows the construction
        // because the guard itself finds out whether it was nested.
        if (modal.wasNested())
            return false;

        // Both conditions are needed: the dialog has to end with code 0 and the editor has to say
        // that the user confirmed.
        if (ui::runModalDialog (editor, "PresetInformationEditTitle") != 0 || ! editor.wasConfirmed())
            return true;
    }

    // The preset is put together apart from the document: the information comes from the editor,
    // the program data from the library in memory. The document itself is only read.
    auto preset = std::make_unique<x47263_data::PresetData>();
    preset->getInformation() = editor.getInformation();

    // Copies slot by slot under the same number, so slot 5 of the library is slot 5 of the preset.
    // All slots are taken, whatever is selected.
    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
        preset->getProgram (slot).getBinary() = library().getProgram (slot).getBinary();

    // The writer gets a plain pointer and the unique_ptr keeps ownership, so the preset has to
    // outlive the writer. On failure the function leaves here and the import below is not tried.
    if (const int code = x47263_file::PresetFileWriter (preset.get()).write (file); code != 0)
    {
        x47263_application::showWriteError (code);
        return true;
    }

    // The new preset is imported at once, so the preset window lists it without a restart.
    x47263_application::importPresetFile (file);
    return true;
}

bool runFileImportSysEx()
{
    const auto file = chooseFile (x47263_application::FileChooserRequest::Mode::open, textKey ("FileImportSysExTitle"),
                                  x47263_file::sysExFileExtension);

    if (file != juce::File())
        x47263_application::importSysExFileChecked (file);

    return true;
}

/** Every mark, tag and list to one JSON file another machine can merge. */
bool runFileExportCollection()
{
    auto* collection = ui::CollectionKeeper::getInstance()->get();

    // Without a collection there is nothing to export; the command ends before a chooser is shown.
    if (collection == nullptr)
        return true;

    auto file = chooseFile (x47263_application::FileChooserRequest::Mode::save, textKey ("FileExportCollectionTitle"), ".json");

    if (file == juce::File())
        return true;

    if (! file.hasFileExtension (".json"))
        file = file.withFileExtension (".json");

    if (! collection->exportTo (file))
        ui::showAlert (localised ("CommonErrorDialogTitle"), localised ("CollectionExportFailed").replace ("%1", file.getFullPathName()));

    return true;
}

// The stored zoom, where 100 is actual size and also what an absent preference reads as.
int windowZoom() { return x47263_preferences::PreferencesData::getInstance()->getInt ("WindowZoom", 100); }

/** One zoom step in or out (0: actual size), kept in the preferences at once. */
bool runViewZoom (int direction)
{
    auto* preferences = x47263_preferences::PreferencesData::getInstance();
    // The step starts from the stored zoom, not from a measured window size. A direction of 0
    // skips the steps and goes straight to 100; 1 and -1 ask for the next step up or down.
    const auto zoom = direction == 0 ? 100 : ui::nextZoom (windowZoom(), direction);
    preferences->setInt ("WindowZoom", zoom);
    preferences->save();
    ui::applyWindowScale (zoom);
    return true;
}

/** Merges a collection file into this one: nothing here is removed; the user hears what came in. */
bool runFileImportCollection()
{
    auto* keeper = ui::CollectionKeeper::getInstance();
    auto* collection = keeper->get();

    if (collection == nullptr)
        return true;

    const auto file = chooseFile (x47263_application::FileChooserRequest::Mode::open, textKey ("FileImportCollectionTitle"), ".json");

    if (file == juce::File())
        return true;

    // When the file cannot be read, this result is used as it was constructed apart from the error
    // text. The failure branch below therefore depends on ok starting out false.
    file::collection::MergeResult result;

    if (const auto document = file::collection::Collection::readFile (file))
        result = collection->merge (*document);
    else
        result.error = "not a collection file";

    if (! result.ok)
    {
        ui::showAlert (localised ("CommonErrorDialogTitle"), localised ("CollectionImportFailed").replace ("%1", file.getFileName()).replace ("%2", result.error));
        return true;
    }

    // Reached only after a successful merge, so a failed import announces no change. It comes
    // before the message, which waits for nothing but the user.
    keeper->changedHere();
    ui::showAlert (localised ("CollectionTitle"), localised ("CollectionImported")
                                                      .replace ("%1", juce::String (result.marksTaken))
                                                      .replace ("%2", juce::String (result.tagsAdded))
                                                      .replace ("%3", juce::String (result.listsAdded)));
    return true;
}

// The whole library, unless part of it is selected and the user picks the selection (a single
// program then goes as a dump to the edit buffer). False when the user cancelled.
bool chooseSlotsToExport (const char* titleKey, std::vector<int>& slots, bool& toEditBuffer)
{
    // Fills the list with 0, 1, 2 and so on up to the last slot. This is the answer for the whole
    // library and stays in place unless the user picks the selection further down.
    slots.resize (x47263_data::numLibrarySlots);
    std::iota (slots.begin(), slots.end(), 0);
    // A copy, because the sorting below must not reorder the selection the rest of the program
    // sees. Slots picked as 7, 2, 5 are exported as 2, 5, 7.
    auto selected = selection();
    std::sort (selected.begin(), selected.end());
    toEditBuffer = false;

    // With nothing or everything selected, both choices would mean the same export, so no question
    // is asked and the full list stands.
    if (selected.empty() || selected.size() >= slots.size())
        return true;

    const bool single = selected.size() == 1;
    int answer = 0;
    {
        ui::ScopedModalDialog modal;

        // Reported like a cancel: the callers then end without opening a file chooser.
        if (modal.wasNested())
            return false;

        AlertDialogComponent question (AlertDialogComponent::yesNoCancel,
                                       single ? localised ("SysExExportSingleQuestion")
                                              : localised ("SysExExportSelectedQuestion").replace ("%d", juce::String ((int) selected.size())));
        // The order of the texts fixes the meaning of the answer: the first button, the library,
        // gives 1 and the second, the selection, gives 2. Swapping them here means swapping the
        // test below.
        question.setChoiceTexts (localised ("SysExExportLibraryButton"),
                                 single ? localised ("SysExExportProgramButton") : localised ("SysExExportSelectedButton"));
        answer = ui::runModalDialog (question, titleKey);
    }

    if (answer == 0)
        return false;

    // An answer of 1 needs no branch, since slots already holds the whole library and toEditBuffer
    // is still false. Only a single chosen program sets it to true.
    if (answer == 2)
    {
        slots = selected;
        toEditBuffer = single;
    }

    return true;
}

// The question about the slots comes before the file chooser, so a cancel there ends the command
// at once. Neither way of cancelling is reported as an error.
bool runFileExportSysEx()
{
    std::vector<int> slots;
    bool toEditBuffer = false;

    if (! chooseSlotsToExport (textKey ("FileExportSysExTitle"), slots, toEditBuffer))
        return true;

    const auto file = x47263_application::chooseFileToSave (textKey ("FileExportSysExTitle"), x47263_file::sysExFileExtension);

    if (file != juce::File())
        if (const int code = x47263_application::exportSysExFile (file, slots, toEditBuffer); code != 0)
            x47263_application::showWriteError (code);

    return true;
}

// Follows the same steps as the SysEx export and asks the same question; the title, the file
// extension and the function that writes the file are what differs.
bool runFileExportMidi()
{
    std::vector<int> slots;
    bool toEditBuffer = false;

    if (! chooseSlotsToExport (textKey ("FileExportMidiTitle"), slots, toEditBuffer))
        return true;

    const auto file = x47263_application::chooseFileToSave (textKey ("FileExportMidiTitle"), x47263_file::midiFileExtension);

    if (file != juce::File())
        if (const int code = x47263_application::exportMidiFile (file, slots, toEditBuffer); code != 0)
            x47263_application::showWriteError (code);

    return true;
}

// One function for both list formats: csv selects the title, the extension and the writer's format
// together, so they cannot disagree. The selection plays no part here.
bool runFileExportProgramList (bool csv)
{
    const auto file = x47263_application::chooseFileToSave (csv ? textKey ("FileExportCsvTitle") : textKey ("FileExportNamesTitle"),
                                                            csv ? x47263_file::csvExtension : x47263_file::namesTextExtension);

    if (file != juce::File())
        if (const int code = x47263_application::exportProgramList (file, csv); code != 0)
            x47263_application::showWriteError (code);

    return true;
}

// Asks for a folder and writes the libraries built from the imported programs into it. A cancelled
// chooser writes nothing and shows no message.
void saveImportedLibraries (const x47263_file::ImportResult& result)
{
    const auto folder = x47263_application::chooseFile (
        { x47263_application::FileChooserRequest::Mode::folder, localised ("ImportSaveFolderTitle"), {} });

    if (folder == juce::File())
        return;

    juce::Array<juce::File> written;
    // The code tells whether everything went well, while written lists the files that were made.
    // The two are used separately because a failure can leave some files behind.
    const auto code = x47263_file::saveImportedLibraries (x47263_file::makeImportedLibraries (result.programs), folder, written);

    // The file browser shows what was written, also when a later library failed.
    if (! written.isEmpty())
        document().tellFileObserversToLookAgain();

    if (code != 0)
        x47263_application::showWriteError (code);
    else
        ui::showAlert (localised ("ImportTitle"), localised ("ImportSavedMessage")
                                                      .replace ("%1", juce::String (written.size()))
                                                      .replace ("%2", folder.getFullPathName()));
}

// A file or a folder read, its report shown, and then only what the user chose.
bool runFileImport (bool folder)
{
    using Request = x47263_application::FileChooserRequest;
    // Both forms end in a single path and share everything after it. The pattern list limits the
    // file chooser to the listed kinds; the folder form passes no pattern.
    const auto path = folder ? x47263_application::chooseFile ({ Request::Mode::folder, localised ("ImportFolderChooserTitle"), {} })
                             : x47263_application::chooseFile ({ Request::Mode::open, localised ("ImportFileChooserTitle"),
                                                                 "*.syx;*.mid;*.midi;*.zip;*.txt;*.zdrlib;*.zdrprog;*.zdrpreset" });

    if (path != juce::File())
        ApplicationMenuCommands::importPaths ({ path });

    return true;
}

bool runFileExit()
{
    // A refusal keeps the program running. The question has to come first, as nothing after it
    // asks about unsaved changes.
    if (! x47263_application::confirmQuit())
        return false;

    ui::quitMessageLoop();
    return true;
}

bool runEditUndo() { return document().undo(); }
bool runEditRedo() { return document().redo(); }

bool runEditClear()
{
    // The whole selection goes into one call under one transaction name, instead of one call for
    // each slot.
    return document().initialisePrograms (x47263_action::TransactionName::clearProgramData, selection());
}

bool runEditCut()
{
    const int slot = x47263_application::getFirstSelectedProgram();
    // The test on the left guards the call: with a negative slot the clipboard is not touched and
    // the command reports false. Copy and paste below rely on the same order.
    return slot >= 0 && x47263_data::cutProgramToClipboard (slot);
}

bool runEditCopy()
{
    const int slot = x47263_application::getFirstSelectedProgram();
    return slot >= 0 && x47263_data::copyProgramToClipboard (slot);
}

bool runEditPaste()
{
    const int slot = x47263_application::getFirstSelectedProgram();
    return slot >= 0 && x47263_data::pasteProgramFromClipboard (slot);
}

// A write keeps what it replaces and reads back what it wrote, as the preferences say.
void runWrite (x47263_midi::WriteSelectedProgramProcess& process)
{
    auto* preferences = x47263_preferences::PreferencesData::getInstance();
    process.setVerification (preferences->getBool ("VerifyAfterWriting", true));

    // With the preference off, no keeper is set and the process runs without this callback. Both
    // this setting and the verification count as on when the preference is absent.
    if (preferences->getBool ("KeepBackupBeforeWrite", true))
    {
        // Taken here: the keeper is made on the message thread, the process calls it on its own.
        auto* keeper = ui::HistoryKeeper::getInstance();
        process.setBackupKeeper ([keeper] (const x47263_data::LibraryData& replaced, const std::vector<int>& slots)
                                 { return keeper->keepBeforeWrite (replaced, slots); });
    }

    // Returns when the process has ended; 0 is success. The process object belongs to the caller
    // and is still alive for the description used below.
    const auto result = x47263_midi::MidiCommunicationManager::getInstance()->runProcess (process);

    // The progress window closes at once on success; the header says what was done.
    auto* window = x47263_ui::MainWindowManager::getInstance()->getWindow();

    // The write does not depend on the window: if it is gone, the outcome is simply not shown. A
    // result other than 0 also leaves the header alone.
    if (auto* main = window != nullptr ? dynamic_cast<MainComponent*> (window->getContentComponent()) : nullptr; main != nullptr && result == 0)
        main->getHeader().getConnectionStatus().showOutcome (process.describeSuccess());
}

/** Runs a reception into a fresh library; only a complete one is kept in the history and
    becomes one undo step: the whole library, or the given slots of it. */
using ReceptionFactory = std::function<std::unique_ptr<x47263_midi::ReceiveSelectedProgramProcess> (x47263_data::LibraryData&)>;

// An empty list of slots stands for the whole library, here and in the call to the history.
// Callers that mean "nothing selected" have to stop before they get here.
void receive (const std::vector<int>& slots, const ReceptionFactory& makeProcess)
{
    // Everything arrives in this separate library first, so a reception that breaks off half-way
    // cannot leave the document with a mix of old and new programs. It is declared outside the
    // block because the process is built around a reference to it.
    x47263_data::LibraryData received;
    int result;
    {
        // Other transmission is suspended only while the process is made and run. The block ends
        // before the history and the document are updated, so that work no longer holds it up.
        x47263_midi::ScopedTransmissionSuspension busy;
        auto process = makeProcess (received);
        result = x47263_midi::MidiCommunicationManager::getInstance()->runProcess (*process);
    }

    // A failed or cancelled reception ends here, with the history and the document unchanged.
    if (result != 0)
        return;

    ui::HistoryKeeper::getInstance()->keep (received, slots, file::SnapshotKind::received);

    if (slots.empty())
    {
        document().replaceLibrary (x47263_action::TransactionName::receiveLibrary, received);
        return;
    }

    // Pairs each slot with its received program, so that all of them go to the document in a
    // single call. For slots 3 and 9 the list has two entries, and the rest of the library is left
    // alone.
    x47263_data::LibraryDocument::SlotPrograms programs;

    for (auto slot : slots)
        programs.emplace_back (slot, received.getProgram (slot));

    document().setPrograms (x47263_action::TransactionName::receiveSelectedPrograms, programs);
}

bool runMidiReceiveLibrary()
{
    // The empty list makes receive replace the whole library. The factory is called inside
    // receive, after the transmission has been suspended, and the connection is asked for at that
    // moment.
    receive ({}, [] (auto& received) { return std::make_unique<x47263_midi::ReceiveLibraryProcess> (received, instrument()); });
    return true;
}

bool runMidiWriteLibrary()
{
    // The user confirms before transmission is suspended, so waiting for an answer does not hold
    // it up. A refusal counts as a handled command.
    if (! ui::confirmWrite())
        return true;

    x47263_midi::ScopedTransmissionSuspension busy;
    x47263_midi::WriteLibraryProcess process (library(), instrument());
    runWrite (process);
    return true;
}

bool runMidiReceiveProgram()
{
    // A copy, so the slots asked of the instrument and those filled in the document are the same
    // even if the selection changes during the transfer.
    const auto slots = selection();

    // An empty selection would read as the whole library.
    if (slots.empty())
        return true;

    // Capturing by reference works because the factory is used only within this call, while the
    // local list still exists.
    receive (slots, [&slots] (auto& received) { return std::make_unique<x47263_midi::ReceiveSelectedProgramProcess> (slots, received, instrument()); });
    return true;
}

bool runMidiWriteProgram()
{
    if (! ui::confirmWrite())
        return true;

    // Declared before the process, so it is destroyed after it: transmission stays suspended until
    // the process is gone.
    x47263_midi::ScopedTransmissionSuspension busy;
    x47263_midi::WriteSelectedProgramProcess process (selection(), library(), instrument());
    runWrite (process);
    return true;
}

bool runOptionAbout()
{
    ui::ScopedModalDialog modal;

    if (modal.wasNested())
        return false;

    AboutComponent about;
    ui::runModalDialog (about, "AboutDialogTitle");
    return true;
}

/** The question before the presets go: it names them, up to a few lines. */
juce::String initPresetsQuestion()
{
    constexpr int namesShown = 8;
    const auto& presets = x47263_data::DataCenter::getInstance()->getPresetLibrary();
    juce::StringArray names;

    for (int i = 0; i < juce::jmin (presets.getNumPresets(), namesShown); ++i)
        names.add (x47263_file::presetDisplayName (presets.getPreset (i).getInformation()));

    if (presets.getNumPresets() > namesShown)
        names.add (localised ("InitPresetsMore").replace ("%d", juce::String (presets.getNumPresets() - namesShown)));

    return localised ("InitPresetsQuestion") + "\n\n" + names.joinIntoString ("\n");
}

// Moves the preset folder to the trash and ends the program. Without such a folder it asks only
// the quit question and ends the program just the same.
bool runOptionInit()
{
    // Comes first because success ends the program: unsaved work has to be settled before any
    // preset is moved.
    if (! x47263_application::confirmQuit())
        return false;

    const auto presetFolder = application::ApplicationFolders::getPreferencesFolder().getChildFile ("Preset Data");

    // Both tests are needed: exists() follows a link, so a link whose target is gone reads as
    // absent, while isSymbolicLink() still finds the link itself.
    if (presetFolder.exists() || presetFolder.isSymbolicLink())
    {
        {
            ui::ScopedModalDialog modal;

            if (modal.wasNested())
                return false;

            AlertDialogComponent question (AlertDialogComponent::okCancel, initPresetsQuestion());
            question.setChoiceTexts (localised ("InitPresetsButton"), {});

            // Only the confirming button gives 1. Any other answer leaves the folder where it is
            // and the program running, although the quit question was already agreed to.
            if (ui::runModalDialog (question, "MenuOptionInit") != 1)
                return true;
        }

        // Into the desktop's trash, where the user can still get them back; a symbolic link
        // goes itself, never what it points to.
        if (! file::moveToDesktopTrash (presetFolder))
        {
            ui::showAlert (localised ("CommonErrorDialogTitle"), localised ("InitPresetsTrashFailed"));
            return true;
        }
    }

    // Not reached when the move failed: the program then keeps running with its preset folder in
    // place.
    ui::quitMessageLoop();
    return true;
}
} // namespace

// JUCE passes a command this target does not handle on to the application object.
juce::ApplicationCommandTarget* ApplicationMenuCommands::getNextCommandTarget()
{
    return juce::JUCEApplication::getInstance();
}

// Offers every id from fileNew to lastCommand as one unbroken run, so a command added within that
// range is registered without a change here, but it also needs its row in the table.
void ApplicationMenuCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // The inspection window's command stays out: it is never registered, so never invoked.
    for (int id = fileNew; id <= lastCommand; ++id)
        if (id != optionOpenJIGControlWindow)
            commands.add (id);
}

// Decides from the state of the moment whether a command makes sense; nothing is remembered
// between calls. Open dialogs are not considered here, getCommandInfo adds that condition.
bool ApplicationMenuCommands::isEnabledNow (int id)
{
    const auto count = selection().size();

    switch (id)
    {
        case fileLoadProgram:
        case fileSaveProgram:
        case editRename:
        case editCut:
        case editCopy:
        // These work on one slot only, so a selection of two or more disables them just as an
        // empty one does.
        case editPaste: return count == 1;
        case editClear:
        case midiReceiveProgram:
        // These take any number of slots but need at least one.
        case midiWriteProgram: return count >= 1;
        case editUndo: return document().canUndo();
        case editRedo: return document().canRedo();
        case markFavourite:
        case markHidden:
        case markReviewed:
        case markTags:
        case markRatingClear: return ui::canMarkInFocus();
        case fileOpenNextImported: return x47263_application::importedLibrariesWaiting() > 0;
        // Disabled at the largest step, as zooming out is at the smallest, so a step is offered
        // only where there is room for one.
        case viewZoomIn: return windowZoom() < ui::zoomSteps().getLast();
        case viewZoomOut: return windowZoom() > ui::zoomSteps().getFirst();
        case viewActualSize: return windowZoom() != 100;
        // The five rating ids follow one another, so one range test covers markRating1 to
        // markRating1 + 4. Every command not named above stays enabled.
        default: return id >= markRating1 && id < markRating1 + 5 ? ui::canMarkInFocus() : true;
    }
}

void ApplicationMenuCommands::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    const auto& entry = entryFor (id);
    const auto waiting = x47263_application::importedLibrariesWaiting();
    // With three libraries waiting, the menu item shows the 3 in its text. This name is built at
    // each call, unlike the stored names, because the count changes.
    const auto name = id == fileOpenNextImported && waiting > 0 ? localised ("MenuFileOpenNextImportedCount").replace ("%1", juce::String (waiting))
                                                                : displayName (id);
    result.setInfo (name, {}, entry.category, 0);

    if (entry.key != 0)
        result.addDefaultKeypress (entry.key, juce::ModifierKeys (entry.modifiers));

    // Ctrl++ as well as Ctrl+=, whichever the keyboard makes easier.
    if (id == viewZoomIn)
        result.addDefaultKeypress ('+', juce::ModifierKeys (cmd | shift));

    // An open modal dialog disables all commands at once, whatever their own state would allow.
    const bool enabled = ! ui::ModalDialogState::getInstance()->isModalDialogOpen() && isEnabledNow (id);
    result.setActive (enabled);
}

// Holding the key down walks through several undo or redo steps. For any other command a held key
// must act once, or it would toggle a mark back and forth or open dialog after dialog.
bool ApplicationMenuCommands::repeatsWhileKeyHeld (int id)
{
    return id == editUndo || id == editRedo;
}

// The entry point for the framework. Returning true for a dropped command marks it as handled, so
// JUCE does not offer it to the next target.
bool ApplicationMenuCommands::perform (const InvocationInfo& info)
{
    // Tested again although getCommandInfo disables the commands, since this is the state at the
    // moment of the call and not at the last menu update.
    if (ui::ModalDialogState::getInstance()->isModalDialogOpen())
        return true;

    // The framework invokes a key's command for every press the window receives, repeats of
    // a held key included; a key whose release never reached the server repeats for ever.
    if (info.invocationMethod == InvocationInfo::fromKeyPress && ! repeatsWhileKeyHeld (info.commandID)
        && ui::X11EventQueueWatch::isHandlingAutoRepeatedKeyPress())
        return true;

    return performCommand (info.commandID);
}

// Shows the report for the given files or folders and acts on the user's choice. The report fills
// result, which both import branches then turn into libraries; after a cancel it is dropped and
// the document is untouched.
void ApplicationMenuCommands::importPaths (const juce::Array<juce::File>& paths)
{
    x47263_file::ImportResult result;

    switch (ImportReportComponent::show (paths, result))
    {
        case ImportReportComponent::openAsLibraries:
            x47263_application::openImportedLibraries (x47263_file::makeImportedLibraries (result.programs));
            break;

        case ImportReportComponent::saveAsLibraryFiles:
            saveImportedLibraries (result);
            break;

        case ImportReportComponent::cancelled:
            break;
    }
}

// Runs a command without the checks made in perform and without asking isEnabledNow, so a direct
// caller has to make sure that the command fits the moment.
bool ApplicationMenuCommands::performCommand (int id)
{
    switch (id)
    {
        case fileNew: return runFileNew();
        case fileOpen: return runFileOpen();
        case fileSave: return x47263_application::saveLibrary();
        case fileSaveAs: return x47263_application::saveLibraryAs();
        case fileLoadProgram: return runFileLoadProgram();
        case fileSaveProgram: return runFileSaveProgram();
        case fileSavePreset: return runFileSavePreset();
        case fileExit: return runFileExit();
        case editUndo: return runEditUndo();
        case editRedo: return runEditRedo();
        case editCut: return runEditCut();
        case editCopy: return runEditCopy();
        case editPaste: return runEditPaste();
        case editClear: return runEditClear();
        case midiReceiveLibrary: return runMidiReceiveLibrary();
        case midiWriteLibrary: return runMidiWriteLibrary();
        case midiReceiveProgram: return runMidiReceiveProgram();
        case midiWriteProgram: return runMidiWriteProgram();
        case optionPreferences: return PreferencesEditComponent::showDialog();
        case optionOpenJIGControlWindow: x47263_ui::JIGControlWindowManager::getInstance()->openWindow(); return true;
        case optionAbout: return runOptionAbout();
        case midiConnectionCheck: return ConnectionCheckComponent::showDialog();
        case editFindPrograms: return runEditFindPrograms();
        case editRename: return runEditRename();
        case editFindDuplicates: ui::DuplicatesWindow::show(); return true;
        case optionInit: return runOptionInit();
        case openDebugWindow: x47263_debug::DebugWindowManager::getInstance()->openWindow(); return true;
        case fileImportSysEx: return runFileImportSysEx();
        case fileExportSysEx: return runFileExportSysEx();
        case fileExportCollection: return runFileExportCollection();
        case fileImportCollection: return runFileImportCollection();
        case markFavourite: return ui::toggleInFocus (ui::MarkFlag::favourite);
        case markHidden: return ui::toggleInFocus (ui::MarkFlag::hidden);
        case markReviewed: return ui::toggleInFocus (ui::MarkFlag::reviewed);
        case markTags: return ui::openTagPaletteInFocus();
        // Zero takes the rating away; the ratings 1 to 5 are handled in the default branch.
        case markRatingClear: return ui::rateInFocus (0);
        case fileImportFile: return runFileImport (false);
        case fileImportFolder: return runFileImport (true);
        case fileOpenNextImported: return x47263_application::openNextImportedLibrary();
        case fileExportMidi: return runFileExportMidi();
        case fileExportNames: return runFileExportProgramList (false);
        case fileExportCsv: return runFileExportProgramList (true);
        case viewZoomIn: return runViewZoom (1);
        case viewZoomOut: return runViewZoom (-1);
        case viewActualSize: return runViewZoom (0);
        // Turns the id into the number of stars: markRating1 + 3 gives 4. An id outside the five
        // fails the range test, so an unknown command returns false and does nothing.
        default: return id >= markRating1 && id < markRating1 + 5 && ui::rateInFocus (id - markRating1 + 1);
    }
}
} // namespace x47263_menu
