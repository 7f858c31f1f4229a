#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <vector>

namespace x47263_file
{
class PresetFileManager;
}

namespace file::index
{
struct IndexedProgram;
}

namespace x47263_data
{
class ProgramData;
}

namespace x47263_file
{
struct ImportedLibrary;
}

/** Opening and saving documents: ties the file readers and writers to the library, the undo
    history and the status objects, asks about unsaved changes and reports error codes. All of
    it runs on the message thread; the dialogs are modal. */
namespace x47263_application
{
struct CommandLineDocument;

/** Reads a library file and makes it one undoable "Receive Library" step. A read error code;
    on failure nothing changes. */
int openLibraryFile (const juce::File& file);

/** Writes the library. A write error code; on failure the remembered file and the edit status
    stay as they were. */
int saveLibraryFile (const juce::File& file);

/** Opens a library file as an untitled, modified copy (a snapshot of the history), so that no
    save ever writes to it. A ReadError value. */
int openLibraryFileAsCopy (const juce::File& file);
void openLibraryFileAsCopyChecked (const juce::File& file);

/** Saves to the remembered file, or asks for one when there is none. True when saved. */
bool saveLibrary();

/** Asks for a file (the library extension is forced onto it) and saves there. True when saved. */
bool saveLibraryAs();

/** Reads a program file into a slot as one undoable "LoadProgram" step. A read error code. */
int loadProgramFile (const juce::File& file, int slot);

/** Puts a program read from anywhere into a slot as one undoable "LoadProgram" step. */
void loadProgram (const x47263_data::ProgramData& program, int slot);

/** Reads a program the search found from its file into a slot as one undoable "LoadProgram"
    step. A read error code (the file's own, or ReadErrorOpenFile when the program is no longer
    where the index saw it). */
int loadIndexedProgram (const file::index::IndexedProgram& program, int slot);

/** Writes one slot's program. A write error code. */
int saveProgramFile (const juce::File& file, int slot);

/** The first entry of the selection, or -1 when nothing is selected. */
int getFirstSelectedProgram();

/** Asks before unsaved changes are dropped. 0: go on; 1: stop; 2: stop (unexpected answer). */
int confirmDiscardChanges();

void openLibraryFileChecked (const juce::File& file);

/** Loads the file into the selected slot; does nothing unless exactly one slot is selected. */
void loadProgramFileIntoSelection (const juce::File& file);

/** What an import of a SysEx file did. */
struct SysExImport
{
    juce::String errorKey; ///< the message of a failure; empty when programs were imported
    int imported = 0;
    int skipped = 0; ///< other SysEx messages, and dumps for no slot of the library
};

/** Reads a .syx file into the library as one undoable "ImportSysEx" step: numbered dumps go to
    their slots, edit-buffer dumps to the given slots and on. On failure nothing changes. */
SysExImport importSysExFile (const juce::File& file, const std::vector<int>& slotsForEditBufferDumps);

/** Imports into the selected slots; a failure, or what was skipped, is shown in a dialog. */
void importSysExFileChecked (const juce::File& file);

/** Writes the slots as numbered program dumps, or one slot as a dump to the edit buffer.
    A write error code. */
int exportSysExFile (const juce::File& file, const std::vector<int>& slots, bool toEditBuffer);

/** Writes the slots as a Standard MIDI File of numbered program dumps (or one dump to the edit
    buffer), spaced for an instrument on a MIDI cable. A write error code. */
int exportMidiFile (const juce::File& file, const std::vector<int>& slots, bool toEditBuffer);

/** Writes the library's 14 programs as a list: the names as text, or slot, name, author and
    comment as CSV. A write error code. */
int exportProgramList (const juce::File& file, bool csv);

/** Opens the first imported library in the window as an untitled, modified library (after
    asking about unsaved changes) and keeps the others for openNextImportedLibrary. False, and
    nothing kept, when the user kept the library in the window. */
bool openImportedLibraries (std::vector<x47263_file::ImportedLibrary> libraries);

/** The next kept imported library, the same way. False when none waits or the user kept the
    library in the window. */
bool openNextImportedLibrary();

/** Imported libraries waiting to be opened. */
int importedLibrariesWaiting();

/** Rebuilds the data centre's preset list from the registered preset files. A file that does
    not read is left out and the others are kept; the result is the first such file's read
    error code (0 when every file read). */
int reloadPresets();
int reloadPresets (const x47263_file::PresetFileManager& manager);

/** Imports a preset file and reads the presets again; a file that does not import, or a
    registered one that no longer reads, is reported. */
void importPresetFile (const juce::File& file);

void showReadError (int code);
void showWriteError (int code);

/** Opens the document a command line names (installed as the start-up process's opener). */
void openCommandLineDocument (const CommandLineDocument& document);

/** Quit, Exit and Init wait while a device search runs: when one runs, this tells the user so
    (nothing is shown while another modal dialog is open) and returns true. */
bool tellWhenDeviceSearchRuns();

/** Whether a quit request may end the program: no device search running, then nothing unsaved
    (or the user agreed to drop or saved it). The search is checked before anything is asked. */
bool confirmQuit();

//==============================================================================
/** What a file chooser is asked for. */
struct FileChooserRequest
{
    enum class Mode
    {
        open,
        save,  ///< warns before overwriting
        folder ///< an existing folder
    };

    Mode mode = Mode::open;
    juce::String title;
    juce::String patterns;
};

/** Runs a file chooser; returns the chosen file, or juce::File() when the user cancelled. */
using FilePicker = std::function<juce::File (const FileChooserRequest&)>;

/** The operations ask for files through this; nullptr puts the system's own chooser back. */
void setFilePicker (FilePicker picker);

/** The chooser of the desktop (or the framework's own where the desktop has none). */
juce::File runSystemFileChooser (const FileChooserRequest& request);

/** Runs the file picker bracketed as a modal dialog; juce::File() when cancelled, or without
    asking when another modal dialog is open. */
juce::File chooseFile (const FileChooserRequest& request);

/** Asks for a file to save a kind of document into. The kind's extension is forced onto the
    chosen name; when that makes it name another file that exists, the user is asked before it
    is replaced (the chooser only warned about the name as typed). juce::File() when cancelled. */
juce::File chooseFileToSave (const juce::String& titleKey, const juce::String& extension);
} // namespace x47263_application
