#pragma once

#include "data/LibraryData.h"
#include "foundation/AsyncNotifier.h"
#include "foundation/DataEditStatus.h"
#include "foundation/LastSavedFileStatus.h"
#include "foundation/Singleton.h"
#include <juce_data_structures/juce_data_structures.h>
#include <utility>
#include <vector>

namespace data
{
class DataChangeObserver
{
public:
    virtual void dataChanged() = 0;
    virtual ~DataChangeObserver() = default;
};
} // namespace data

struct LibraryDocumentTestAccess;

namespace x47263_data
{
/** The library being edited, its undo history, whether it holds unsaved changes and which file
    it came from. Every change of the library goes through here as one named undo step, and
    every change, undo, redo or new library is announced to the observers once, later, on the
    message thread. Message thread only. */
class LibraryDocument : public Singleton<LibraryDocument>,
                        public juce::DeletedAtShutdown
{
public:
    /** The history keeps at most this many units, but never fewer than the last 20 steps. */
    static constexpr int maxStoredUnits = 2000000;
    static constexpr int minTransactionsKept = 20;

    /** An untitled library of initial programs with an empty history. */
    LibraryDocument();

    const LibraryData& getLibrary() const noexcept { return library; }

    /** A slot outside 0 to 13 reports "Program Number Error" and gives the spare program. */
    const ProgramData& getProgram (int slot) const { return library.getProgram (slot); }

    //==============================================================================
    // Edits: each is one undo step under the given transaction name.

    /** All 14 slots at once (a reception, an opened file). */
    void replaceLibrary (const char* transactionName, const LibraryData& newLibrary);

    using SlotPrograms = std::vector<std::pair<int, ProgramData>>;

    /** Each listed slot gets its program. False, and no step, when the list is empty. */
    bool setPrograms (const char* transactionName, const SlotPrograms& programs);

    /** The initial program into each slot, its author emptied; the comment stays. False, and
        no step, when there is no slot. */
    bool initialisePrograms (const char* transactionName, const std::vector<int>& slots);

    /** Stores a name as typed, when it fits a program's name. The observers are told either way,
        so a view shows the stored name again when the typed one was refused. */
    bool renameProgram (int slot, const juce::String& typedName);

    /** A step only when the author differs. */
    bool setProgramAuthor (int slot, const juce::String& author);

    /** Every slot the initial program with no author and no comment; the history is cleared
        and the document is untitled and unmodified. */
    void newLibrary() { startOver ({}); }

    /** The library becomes this one with an empty history, untitled and unmodified. */
    void startOver (const LibraryData& newLibrary);

    /** A change of something beside the library that shares its history (the collection's
        marks): one undo step, performed now; the library and its saved status stay as they are.
        False, and no step, when the action does nothing. */
    bool performBeside (const juce::String& transactionName, std::unique_ptr<juce::UndoableAction> action);

    bool canUndo() const { return undoManager.canUndo(); }
    bool canRedo() const { return undoManager.canRedo(); }
    bool undo();
    bool redo();

    /** No step was made or undone since start-up, and no file was opened or saved. */
    bool isUntouched() const { return ! canUndo() && ! canRedo() && savedFile.getLastSavedFile().isEmpty(); }

    const juce::UndoManager& getHistory() const noexcept { return undoManager; }

    //==============================================================================
    bool isModified() const noexcept { return editStatus.isModified(); }

    /** Full path of the file the library was last opened from or saved to; empty while untitled. */
    const juce::String& getFilePath() const noexcept { return savedFile.getLastSavedFile(); }

    /** The library is now the content of this file (opened or saved): titled and unmodified. */
    void setFile (const juce::File& file);

    /** The library came from a file that must never be written (a snapshot of the history):
        untitled and modified, so Save asks for a name. */
    void setUntitledCopy();

    /** A file was written beside the library (a program file): the file's observers look again. */
    void tellFileObserversToLookAgain() { savedFile.triggerAsyncUpdate(); }

    /** The observers show the library again though nothing changed (after a dialog that may
        have left a view showing what was typed rather than what is stored). */
    void showAgain() { announce(); }

    //==============================================================================
    void addObserver (data::DataChangeObserver* observer) { announcer.addListener (observer); }
    void removeObserver (data::DataChangeObserver* observer) { announcer.removeListener (observer); }

    void addEditStatusListener (application::DataEditStatusListener* l) { editStatus.addListener (l); }
    void removeEditStatusListener (application::DataEditStatusListener* l) { editStatus.removeListener (l); }

    void addFileListener (application::LastSavedFileStatusListener* l) { savedFile.addListener (l); }
    void removeFileListener (application::LastSavedFileStatusListener* l) { savedFile.removeListener (l); }

private:
    friend struct ::LibraryDocumentTestAccess; // tests set the statuses up directly

    struct Announcer : Notifier<data::DataChangeObserver>
    {
        void notify (data::DataChangeObserver& o) override { o.dataChanged(); }
    };

    void announce() { announcer.triggerAsyncUpdate(); }

    template <typename MakeAction>
    void performStep (const char* transactionName, MakeAction&& makeAction);

    LibraryData library;
    juce::UndoManager undoManager;
    application::DataEditStatus editStatus;
    application::LastSavedFileStatus savedFile;
    Announcer announcer;
};
} // namespace x47263_data
