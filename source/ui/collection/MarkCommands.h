#pragma once

#include "file/collection/Collection.h"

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

/** The change a flag key makes to sounds with these marks. */
file::collection::MarkChange toggleChange (MarkFlag flag, const std::map<file::collection::Sound, file::collection::Marks>& marks);
} // namespace ui
