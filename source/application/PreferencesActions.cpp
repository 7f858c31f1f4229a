/*
 * Turns the stored list row height into a font height, sets it on every list font, then asks the
 * preference broadcaster to notify its observers.
 */
#include "application/PreferencesActions.h"
#include "application/PreferencesData.h"
#include "application/PreferencesDataChangeBroadcaster.h"
#include "ui/style/FontLibrary.h"

namespace x47263_preferences
{
int listFontHeightForRowHeight (int rowHeight)
{
    // The cast drops the fraction: 25 gives 15, and 22 gives 13.2 and so 13.
    return (int) (rowHeight * 0.6);
}

void applyProgramListHeight()
{
    const auto height = (float) listFontHeightForRowHeight (PreferencesData::getInstance()->getInt ("ProgramListHeight", 0));
    auto* fonts = ui::FontLibrary::getInstance();

    for (const auto& name : ui::FontLibrary::listFontNames())
        fonts->setFontHeight (name, height);

    application::PreferencesDataChangeBroadcaster::getInstance()->triggerAsyncUpdate();
}
} // namespace x47263_preferences
