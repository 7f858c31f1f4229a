#pragma once

#include "data/ProgramData.h"
#include "file/collection/Collection.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** What the marking keys do to the sounds of the view in focus. A flag turns on for all of
    them, or off when all of them have it already; each is one undo step. */
enum class MarkFlag
{
    favourite,
    hidden,
    reviewed
};

bool canMarkInFocus();
bool toggleInFocus (MarkFlag flag);
/** 1 to 5; 0 clears the rating. */
bool rateInFocus (int rating);
/** The tag palette for the sounds in focus: type to find or make a tag, Return puts it on
    (or takes it off when all of them have it), Escape closes. */
bool openTagPaletteInFocus();

/** The rows a row menu is for, in any view that shows sounds: their sounds, and how to read
    their programs for "Add to List" (late, since a found program is read from its file). */
struct RowsToMark
{
    std::vector<file::collection::Sound> sounds;
    std::function<std::vector<x47263_data::ProgramData>()> programs;
};

/** The marking items (the same names and keys as the Marks menu) and "Add to List", acting on
    these rows whatever has the focus when one is chosen. anchor: where the tag palette opens. */
void addMarkItems (juce::PopupMenu& menu, const RowsToMark& rows, juce::Component* anchor);

/** The sounds of these programs, in their order. */
std::vector<file::collection::Sound> soundsOf (const std::vector<x47263_data::ProgramData>& programs);

/** The row menu of addMarkItems for these programs, at the pointer. */
void showMarksMenu (const std::vector<x47263_data::ProgramData>& programs, juce::Component* anchor);

/** The tag palette for these sounds, beside anchor. */
bool openTagPalette (const std::vector<file::collection::Sound>& sounds, juce::Component* anchor);

/** The change a flag key makes to sounds with these marks. */
file::collection::MarkChange toggleChange (MarkFlag flag, const std::map<file::collection::Sound, file::collection::Marks>& marks);
} // namespace ui
