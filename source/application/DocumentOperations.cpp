/*
 * Carries out the program's document actions on the message thread: reading a file into a local
 * object, handing it to the shared library document as an undo step, and passing back an error
 * code. The plain functions return codes and leave error dialogs to their callers, while the
 * "Checked" ones ask or report in dialogs. Whatever would replace the whole library through a
 * checked path first goes through confirmDiscardChanges, which may itself save. Choosers and
 * questions are bracketed by ScopedModalDialog, so a second one is refused while the first is
 * open. The file picker and the list of waiting imported libraries are static state that lasts for
 * the whole run.
 */
#include "application/DocumentOperations.h"
#include "foundation/CTRVResource.h"
#include "application/CommandLineProcessor.h"
#include "foundation/ModalDialogState.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/EditActions.h"
#include "data/LibraryDocument.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "file/DumpFiles.h"
#include "file/PresetFileManager.h"
#include "file/ProgramImport.h"
#include "file/ProgramListText.h"
#include "file/SafeFileWriter.h"
#include "file/ProgramFiles.h"
#include "file/SysExFile.h"
#include "file/index/ProgramIndex.h"
#include "midi/MidiDeviceManager.h"
#include "ui/dialogs/AlertDialogComponent.h"
#include "ui/dialogs/DialogWindows.h"
#include "ui/dialogs/FileChooserDialog.h"
#include <numeric>

namespace x47263_application
{
namespace
{
FilePicker& filePicker()
{
    // Built on first use and returned by reference, so setFilePicker can assign a new picker in
    // place.
    static FilePicker picker = runSystemFileChooser;
    return picker;
}

x47263_data::DataCenter& dataCenter() { return *x47263_data::DataCenter::getInstance(); }
x47263_data::LibraryDocument& document() { return *x47263_data::LibraryDocument::getInstance(); }

void notifyCurrentProgramIfFrom (int source)
{
    auto* current = x47263_data::CurrentProgramData::getInstance();

    // A current program from another source does not show the data that changed, so it is left
    // alone.
    if (current->getSource() == source)
        current->triggerAsyncUpdate();
}

void showFileError (const juce::String& key)
{
    // Takes a text key, not finished text; the lookup happens here.
    ui::showAlert (localised ("CommonErrorDialogTitle"), localised (key));
}

// A registry entry names its file inside the preset folder; no name means no file.
juce::File registeredPresetFile (const x47263_file::PresetFileManager& manager, const juce::XmlElement& entry)
{
    const auto* fileElement = x47263_data::findChildIgnoringCase (entry, "File");
    // createLegalFileName removes path separators, so an entry "sub/a" names "suba" directly in
    // the preset folder.
    const auto name = fileElement != nullptr ? juce::File::createLegalFileName (fileElement->getAllSubText()) : juce::String();
    return name.isEmpty() ? juce::File() : manager.getPresetFolder().getChildFile (name);
}

/** Reads a library file into the table as one undo step; the file's read error, if any. */
int loadLibraryFile (const juce::File& file)
{
    // The file is read into a local library, so a failed read returns before the document is
    // touched.
    x47263_data::LibraryData library;

    if (const auto result = x47263_file::LibraryFileReader (&library).read (file); result != file::ReadErrorNoError)
        return result;

    document().replaceLibrary (x47263_action::TransactionName::receiveLibrary, library);
    return file::ReadErrorNoError;
}
} // namespace

//==============================================================================
int openLibraryFile (const juce::File& file)
{
    if (const auto result = loadLibraryFile (file); result != file::ReadErrorNoError)
        return result;

    // The file is remembered only after its content is in the document; after a failed load, Save
    // still goes to the previous file.
    document().setFile (file);
    return file::ReadErrorNoError;
}

int openLibraryFileAsCopy (const juce::File& file)
{
    if (const auto result = loadLibraryFile (file); result != file::ReadErrorNoError)
        return result;

    // Untitled and modified: Save asks for a new name, so the original is never written.
    document().setUntitledCopy();
    return file::ReadErrorNoError;
}

void openLibraryFileAsCopyChecked (const juce::File& file)
{
    // Both stop values, 1 and 2, end here; only 0 lets the load replace the library.
    if (confirmDiscardChanges() != 0)
        return;

    if (const auto result = openLibraryFileAsCopy (file); result != file::ReadErrorNoError)
        showReadError (result);
}

int saveLibraryFile (const juce::File& file)
{
    if (const auto result = x47263_file::LibraryFileWriter (&document().getLibrary()).write (file); result != file::WriteErrorNoError)
        return result;

    // Reached only after a successful write, so a failure keeps the remembered path as it was.
    document().setFile (file);
    return file::WriteErrorNoError;
}

// False covers a failed write as well as a cancelled chooser. confirmDiscardChanges relies on
// this: it lets the changes be dropped only when true comes back.
bool saveLibrary()
{
    const auto path = document().getFilePath();

    // An untitled document, such as an opened copy or an imported library, has no path and takes
    // this way.
    if (path.isEmpty())
        return saveLibraryAs();

    if (const auto result = saveLibraryFile (juce::File (path)); result != file::WriteErrorNoError)
    {
        showWriteError (result);
        return false;
    }

    return true;
}

bool saveLibraryAs()
{
    const auto target = chooseFileToSave (textKey ("FileSaveLibraryTitle"), x47263_file::libraryFileExtension);

    // Cancelling is no error, so no message is shown.
    if (target == juce::File())
        return false;

    if (const auto result = saveLibraryFile (target); result != file::WriteErrorNoError)
    {
        showWriteError (result);
        return false;
    }

    return true;
}

int loadProgramFile (const juce::File& file, int slot)
{
    x47263_data::ProgramData program;

    if (const auto result = x47263_file::ProgramFileReader (&program).read (file); result != file::ReadErrorNoError)
        return result;

    // The slot changes only once the whole file has been read without an error.
    loadProgram (program, slot);
    return file::ReadErrorNoError;
}

void loadProgram (const x47263_data::ProgramData& program, int slot)
{
    // setPrograms takes a list of slot and program pairs; one pair makes this a single-slot undo
    // step.
    document().setPrograms (x47263_action::TransactionName::loadProgram, { { slot, program } });
}

int loadIndexedProgram (const file::index::IndexedProgram& indexed, int slot)
{
    const auto program = file::index::readIndexedProgram (indexed);

    // No program means that the file no longer matches what the index recorded, and the slot stays
    // as it is.
    if (! program.has_value())
        return file::ReadErrorOpenFile;

    loadProgram (*program, slot);
    return file::ReadErrorNoError;
}

int saveProgramFile (const juce::File& file, int slot)
{
    const auto& program = document().getProgram (slot);

    if (const auto result = x47263_file::ProgramFileWriter (&program).write (file); result != file::WriteErrorNoError)
        return result;

    // The remembered library file stays; its observers (the file browser) look again.
    document().tellFileObserversToLookAgain();
    return file::WriteErrorNoError;
}

int getFirstSelectedProgram()
{
    const auto& selected = ui::SelectedProgramStatus::getInstance()->getSelectedPrograms();
    // This is the first entry in the selection's own order, which is not sorted here. Callers must
    // test for -1 before using the result as a slot.
    return selected.empty() ? -1 : selected.front();
}

// Turns the dialog's answer into go on (0) or stop (1 or 2). Answer 1 saves first and goes on only
// if saveLibrary succeeds, so cancelling the save chooser also stops the action that asked.
int confirmDiscardChanges()
{
    if (! document().isModified())
        return 0;

    // Stays 0 when another modal dialog is open: the question is then not shown and the result is
    // 1, so unsaved changes are kept.
    int answer = 0;

    {
        // The inner braces end this object before the switch. If it lived on, chooseFile would
        // find itself nested and return no file, and answering yes for an untitled library could
        // not save it.
        ui::ScopedModalDialog modal;

        if (! modal.wasNested())
        {
            AlertDialogComponent content (AlertDialogComponent::yesNoCancel, localised ("FileDiscardCheckMessage"));
            answer = ui::runModalDialog (content, "FileDiscardCheckTitle");
        }
    }

    // The save chooser may only open once the discard dialog no longer counts as open.
    switch (answer)
    {
        case 0: return 1;
        case 1: return saveLibrary() ? 0 : 1;
        case 2: return 0;
        // An answer outside 0 to 2 counts as a stop, because callers go on only with 0.
        default: return 2;
    }
}

void openLibraryFileChecked (const juce::File& file)
{
    if (confirmDiscardChanges() != 0)
        return;

    if (const auto result = openLibraryFile (file); result != file::ReadErrorNoError)
        showReadError (result);
}

void loadProgramFileIntoSelection (const juce::File& file)
{
    const auto& selected = ui::SelectedProgramStatus::getInstance()->getSelectedPrograms();

    // With none or several selected the target is unclear, so nothing is loaded and no message
    // appears. A program from the command line is treated differently: it takes the first selected
    // slot.
    if (selected.size() != 1)
        return;

    if (const auto result = loadProgramFile (file, selected.front()); result != file::ReadErrorNoError)
        showReadError (result);
}

// Works in three stages: read the messages, place the dumps in slots, then set the programs. Each
// of the first two can end the import with an errorKey before the document changes.
SysExImport importSysExFile (const juce::File& file, const std::vector<int>& slotsForEditBufferDumps)
{
    using Reader = x47263_file::SysExFileReader;
    Reader reader;
    SysExImport import;

    if (const auto result = reader.read (file); result != Reader::Result::ok)
    {
        import.errorKey = Reader::getMessageKey (result);
        return import;
    }

    // Numbered dumps and edit-buffer dumps are placed together here, so the skipped count adds two
    // kinds: with 2 other messages and 3 dumps without a slot it is 5.
    const auto placement = x47263_file::placeSysExDumps (reader.getDumps(), slotsForEditBufferDumps);
    import.skipped = reader.getSkippedMessages() + placement.unplaced;

    // A readable file whose dumps all lack a slot is a failure too; skipped is already filled in,
    // while imported stays 0.
    if (placement.programs.empty())
    {
        import.errorKey = file::getReadErrorKey (file::ReadErrorInvalidProgramNumber);
        return import;
    }

    // All programs go in with one call, so a single undo takes the whole import back.
    document().setPrograms (x47263_action::TransactionName::importSysEx, { placement.programs.begin(), placement.programs.end() });
    import.imported = (int) placement.programs.size();
    return import;
}

void importSysExFileChecked (const juce::File& file)
{
    // Edit-buffer dumps fill the selected slots from the top of the table down.
    auto selected = ui::SelectedProgramStatus::getInstance()->getSelectedPrograms();
    // Sorts a copy, because the selection may hold slots in another order; slots 5, 2, 3 are
    // filled as 2, 3, 5. The selection itself keeps its order.
    std::sort (selected.begin(), selected.end());
    const auto import = importSysExFile (file, selected);

    // A failure hides the skipped count, and an import with nothing skipped shows no dialog at
    // all.
    if (import.errorKey.isNotEmpty())
        showFileError (import.errorKey);
    else if (import.skipped > 0)
        ui::showAlert (localised ("FileImportSysExTitle"), localised ("SysExImportSkippedMessage")
                                                               .replace ("%1", juce::String (import.imported))
                                                               .replace ("%2", juce::String (import.skipped)));
}

int exportSysExFile (const juce::File& file, const std::vector<int>& slots, bool toEditBuffer)
{
    const auto& library = document().getLibrary();
    // The edit buffer holds one program, so the flag counts only with exactly one slot. With slots
    // 4 and 5 and toEditBuffer true, numbered dumps are written.
    const auto bytes = toEditBuffer && slots.size() == 1 ? x47263_file::makeSysExEditBufferDump (library.getProgram (slots.front()))
                                                         : x47263_file::makeSysExProgramDumps (library, slots);
    return x47263_file::writeSysExFile (file, bytes);
}

int exportMidiFile (const juce::File& file, const std::vector<int>& slots, bool toEditBuffer)
{
    const auto& library = document().getLibrary();
    // Must choose between the two dump forms by the same rule as exportSysExFile, so that both
    // exports carry the same messages for the same slots.
    const auto dumps = toEditBuffer && slots.size() == 1 ? x47263_file::makeSysExEditBufferDump (library.getProgram (slots.front()))
                                                         : x47263_file::makeSysExProgramDumps (library, slots);
    const auto bytes = x47263_file::makeMidiFileOfDumps (dumps);
    // The file writer's own result is translated into the write error codes that showWriteError
    // understands.
    return file::toWriteError (file::SafeFileWriter::replaceWithData (file, bytes.getData(), bytes.getSize()));
}

int exportProgramList (const juce::File& file, bool csv)
{
    std::vector<int> slots (x47263_data::numLibrarySlots);
    // Fills in 0, 1, 2 and so on up to numLibrarySlots - 1, so the list covers the whole library
    // whatever is selected.
    std::iota (slots.begin(), slots.end(), 0);
    const auto rows = x47263_file::programListRows (document().getLibrary(), slots);

    if (csv)
    {
        const auto bytes = x47263_file::makeProgramListCsv (rows);
        return file::toWriteError (file::SafeFileWriter::replaceWithData (file, bytes.getData(), bytes.getSize()));
    }

    // The plain list uses the same rows as the CSV, but is written as text instead of ready-made
    // bytes.
    return file::toWriteError (file::SafeFileWriter::replaceWithText (file, x47263_file::makeProgramNamesText (rows)));
}

namespace
{
// Message thread only: what an import left to open after the library in the window.
std::vector<x47263_file::ImportedLibrary>& waitingImportedLibraries()
{
    static std::vector<x47263_file::ImportedLibrary> waiting;
    return waiting;
}

bool openImportedLibrary (const x47263_file::ImportedLibrary& imported)
{
    // Returns before the document is changed; both callers then leave the waiting list as it was.
    if (confirmDiscardChanges() != 0)
        return false;

    // A new document of its own, never saved: Save asks for a name.
    document().startOver (imported.library);
    document().setUntitledCopy();
    return true;
}
} // namespace

bool openImportedLibraries (std::vector<x47263_file::ImportedLibrary> libraries)
{
    // Only the first library needs the user's consent here. With three libraries, the first opens
    // and two wait.
    if (libraries.empty() || ! openImportedLibrary (libraries.front()))
        return false;

    libraries.erase (libraries.begin());
    // Assigns instead of appending: libraries still waiting from an earlier import are replaced by
    // this one's.
    waitingImportedLibraries() = std::move (libraries);
    return true;
}

bool openNextImportedLibrary()
{
    auto& waiting = waitingImportedLibraries();

    if (waiting.empty() || ! openImportedLibrary (waiting.front()))
        return false;

    // Removed only after it was opened, so a library the user declined stays first in line and is
    // offered again next time.
    waiting.erase (waiting.begin());
    return true;
}

int importedLibrariesWaiting() { return (int) waitingImportedLibraries().size(); }

int reloadPresets() { return reloadPresets (*x47263_file::PresetFileManager::getInstance()); }

int reloadPresets (const x47263_file::PresetFileManager& manager)
{
    auto& presets = dataCenter().getPresetLibrary();
    // This is the data centre's own list, not a copy, so it is emptied before the first file is
    // read.
    presets.clear();

    int result = file::ReadErrorNoError;

    // One unreadable file must not hide the presets registered after it: it is left out,
    // named on the log, and its code is the result.
    for (auto* entry : manager.getRegistry().getChildIterator())
    {
        // Text between the registry's elements is no entry; without this it would be taken for a
        // preset that names no file.
        if (entry->isTextElement())
            continue;

        // A fresh object for each entry, so nothing from a file that failed halfway can reach the
        // next preset.
        x47263_data::PresetData preset;
        const auto presetFile = registeredPresetFile (manager, *entry);

        if (const auto code = x47263_file::PresetFileReader (&preset).read (presetFile); code != file::ReadErrorNoError)
        {
            // An entry without a file name has no path to print, so its XML is logged on one line
            // instead.
            juce::Logger::writeToLog ("Preset file left out (read error " + juce::String (code) + "): "
                                      + (presetFile == juce::File() ? entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                                    : presetFile.getFullPathName()));
            // Keeps the first code: if the second and fourth entries fail, the second's is
            // returned and both are logged.
            if (result == file::ReadErrorNoError)
                result = code;

            continue;
        }

        presets.addPreset (std::move (preset));
    }

    // The list was rebuilt even when a file stopped the walk, so its views must look again.
    data::PresetDataChangeBroadcaster::getInstance()->triggerAsyncUpdate();
    // The current program is told only if it came from the library or a preset; other sources are
    // not affected by the new list.
    notifyCurrentProgramIfFrom (x47263_data::CurrentProgramData::library);
    notifyCurrentProgramIfFrom (x47263_data::CurrentProgramData::preset);
    return result;
}

void importPresetFile (const juce::File& file)
{
    // After a successful import the whole registry is read again, so the error shown may belong to
    // a preset registered earlier and not to this file.
    if (! x47263_file::PresetFileManager::getInstance()->addPreset (file))
        showReadError (file::ReadErrorFailedToImportPresetData);
    else if (const auto result = reloadPresets(); result != file::ReadErrorNoError)
        showReadError (result);
}

void showReadError (int code)
{
    const auto key = file::getReadErrorKey (code);
    // A code without a text of its own falls back to the general read error, so the dialog always
    // has a key to show.
    showFileError (key.isNotEmpty() ? key : file::getReadErrorKey (file::ReadErrorReadData));
}

void showWriteError (int code)
{
    const auto key = file::getWriteErrorKey (code);
    // The same fallback for writing, with the general write error.
    showFileError (key.isNotEmpty() ? key : file::getWriteErrorKey (file::WriteErrorWriteData));
}

void openCommandLineDocument (const CommandLineDocument& document)
{
    switch (document.kind)
    {
        case CommandLineDocument::Kind::library:
            openLibraryFileChecked (document.file);
            break;

        case CommandLineDocument::Kind::program:
            // Goes into the first selected slot even when several are selected; without a
            // selection the file is left unread and no message appears.
            if (const auto slot = getFirstSelectedProgram(); slot >= 0)
                if (const auto result = loadProgramFile (document.file, slot); result != file::ReadErrorNoError)
                    showReadError (result);
            break;

        case CommandLineDocument::Kind::preset:
            importPresetFile (document.file);
            break;

        case CommandLineDocument::Kind::sysEx:
            importSysExFileChecked (document.file);
            break;

        case CommandLineDocument::Kind::none:
            break;
    }
}

bool tellWhenDeviceSearchRuns()
{
    // Asks for the existing manager only, so that this check does not create one.
    const auto* devices = midi::MidiDeviceManager::getExistingInstance();

    if (devices == nullptr || ! devices->isScanRunning())
        return false;

    ui::showAlert (localised ("CommonApplicationName"), localised ("DeviceSearchRunningMessage"));
    return true;
}

// Any stop from confirmDiscardChanges refuses the quit, including a save that failed or was
// cancelled.
bool confirmQuit()
{
    // The search is checked first: asking about unsaved changes and then refusing anyway
    // would throw the user's answer away.
    if (tellWhenDeviceSearchRuns() || confirmDiscardChanges() != 0)
        return false;

    // An instrument plugged in while the question was open starts a search of its own.
    return ! tellWhenDeviceSearchRuns();
}

//==============================================================================
void setFilePicker (FilePicker picker) { filePicker() = picker != nullptr ? std::move (picker) : FilePicker (runSystemFileChooser); }

juce::File runSystemFileChooser (const FileChooserRequest& request)
{
    // A folder request uses only the title; its patterns are ignored.
    if (request.mode == FileChooserRequest::Mode::folder)
        return ui::runFolderChooser (request.title);

    return ui::runFileChooser (request.mode == FileChooserRequest::Mode::save, request.title, request.patterns);
}

juce::File chooseFile (const FileChooserRequest& request)
{
    ui::ScopedModalDialog modal;

    // To the caller this looks the same as a cancelled chooser, so every caller must handle an
    // empty file.
    if (modal.wasNested())
        return {};

    const auto chosen = filePicker() (request);
    // A question may follow at once; the chooser must not stay drawn beneath it.
    ui::repaintWindowsAfterDialog();
    return chosen;
}

juce::File chooseFileToSave (const juce::String& titleKey, const juce::String& extension)
{
    // Takes the title as a key and translates it here; the key itself is needed again for the
    // question below.
    const auto chosen = chooseFile ({ FileChooserRequest::Mode::save, localised (titleKey), "*" + extension });

    if (chosen == juce::File())
        return {};

    // "take1" with the extension ".syx" becomes "take1.syx", a file the chooser has not asked
    // about.
    const auto target = file::FileExtensionChecker (extension).getFileWithExtension (chosen);

    // An unchanged name was already covered by the chooser's overwrite warning, and a name that
    // does not exist yet replaces nothing.
    if (target == chosen || ! target.exists())
        return target;

    ui::ScopedModalDialog modal;

    // The chooser's own modal scope ended when chooseFile returned. If another dialog is open now,
    // the question cannot be asked, so the existing file is not replaced.
    if (modal.wasNested())
        return {};

    AlertDialogComponent content (AlertDialogComponent::okCancel,
                                  localised ("FileReplaceCheckMessage").replace ("%s", target.getFileName()));
    // Only the OK answer, 1, gives the file back; any other answer counts as cancelled.
    return ui::runModalDialog (content, titleKey) == 1 ? target : juce::File();
}
} // namespace x47263_application
