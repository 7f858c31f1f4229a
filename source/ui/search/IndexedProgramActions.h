#pragma once

#include "file/index/ProgramIndex.h"
#include "ui/collection/MarkCommands.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** What a found program's row offers, in the search results and in the duplicates alike. */
namespace IndexedProgramActions
{
enum Item
{
    loadItem = 1,
    compareItem,
    showInBrowserItem
};

/** Reads the program from its file into the first selected slot, as one undo step. */
void loadIntoSelectedSlot (const file::index::IndexedProgram&);

/** The program beside the first selected slot's, in the compare window. */
void compareWithSelectedSlot (const file::index::IndexedProgram&);

/** The file's row in the file browser (the main window installs how); only for files the
    browser shows, below the home folder and in no hidden folder. */
void showInBrowser (const file::index::IndexedProgram&);
bool browserShows (const juce::File&);
inline std::function<void (const juce::File&)> browserRevealer;

void perform (Item, const file::index::IndexedProgram&);

/** Where a program lives as a row shows it: "Bass.zdrlib  A3", a preset by its title
    ("Factory Preset  12") rather than the name of its file in the preset folder. */
juce::String placeOf (const file::index::IndexedProgram&);

/** What the marking items of a row menu act on: these found programs. */
RowsToMark rowsToMark (const std::vector<file::index::IndexedProgram>&);

/** The row menu for the program clicked, with the marking items for the selected rows; the
    choice runs later, unless a modal dialog is open by then. */
void showMenu (const file::index::IndexedProgram&, juce::Component* target, const RowsToMark& selected);
} // namespace IndexedProgramActions
} // namespace ui
