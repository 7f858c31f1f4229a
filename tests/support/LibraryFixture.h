#pragma once

#include "data/LibraryDocument.h"

/** Sets the document's statuses up for a test without an edit or a file. */
struct LibraryDocumentTestAccess
{
    static application::DataEditStatus& editStatus (x47263_data::LibraryDocument& d) { return d.editStatus; }
    static application::LastSavedFileStatus& savedFile (x47263_data::LibraryDocument& d) { return d.savedFile; }
};

namespace testing_support
{
inline x47263_data::LibraryDocument& document() { return *x47263_data::LibraryDocument::getInstance(); }

inline const x47263_data::LibraryData& library() { return document().getLibrary(); }

/** Sets the application's library up for a test: changed as given, then started over with it
    (empty history, untitled, unmodified). */
template <typename Change>
void arrangeLibrary (Change&& change)
{
    auto arranged = document().getLibrary();
    change (arranged);
    document().startOver (arranged);
}
} // namespace testing_support

namespace testing_support
{
/** The document's undo history as tests look at it; undo and redo go through the document.
    Used as a pointer-like value: history()->getUndoDescription(). */
struct HistoryProbe
{
    x47263_data::LibraryDocument& doc;

    HistoryProbe* operator->() { return this; }

    bool undo() { return doc.undo(); }
    bool redo() { return doc.redo(); }
    bool canUndo() const { return doc.canUndo(); }
    bool canRedo() const { return doc.canRedo(); }
    juce::String getUndoDescription() const { return doc.getHistory().getUndoDescription(); }
    juce::StringArray getUndoDescriptions() const { return doc.getHistory().getUndoDescriptions(); }
    int getNumberOfUnitsTakenUpByStoredCommands() const { return doc.getHistory().getNumberOfUnitsTakenUpByStoredCommands(); }
};

inline HistoryProbe history() { return { document() }; }
} // namespace testing_support

namespace testing_support
{
/** One slot of the application's library set up for a test (see arrangeLibrary). */
inline void placeProgram (int slot, const x47263_data::ProgramData& program)
{
    arrangeLibrary ([&] (x47263_data::LibraryData& library) { library.getProgram (slot) = program; });
}
} // namespace testing_support
