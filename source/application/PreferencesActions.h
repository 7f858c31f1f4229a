#pragma once

namespace x47263_preferences
{
/** Sets the list fonts to 60 % of the stored row height and tells the views. */
void applyProgramListHeight();

/** The list font height for a row height (its integer part of 60 %). */
int listFontHeightForRowHeight (int rowHeight);
} // namespace x47263_preferences
