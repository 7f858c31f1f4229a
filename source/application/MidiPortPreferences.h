#pragma once

namespace x47263_preferences
{
/** Hands the port preferences to the device manager: automatic mode, or manual mode with
    the two port names. */
void applyMidiPortPreferences();
} // namespace x47263_preferences
