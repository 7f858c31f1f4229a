#pragma once

#include "foundation/Singleton.h"
#include <juce_core/juce_core.h>

namespace x47263_application
{
/** Service modes switched on by marker files in the preferences folder. Lives until the
    process ends: the menus read it while the clean-up runs. */
class DebugModeModel : public Singleton<DebugModeModel>
{
public:
    static constexpr const char* developerMarkerName = "DeveloperMode_47263.txt";
    static constexpr const char* debugMarkerName = "DebugMode.txt";

    bool developerMode = false;
    bool debugMode = false;

    /** Sets the flags whose marker file exists in the folder; only existence matters. */
    static void readMarkerFiles (const juce::File& preferencesFolder)
    {
        if (preferencesFolder.getChildFile (developerMarkerName).exists())
            getInstance()->developerMode = true;

        if (preferencesFolder.getChildFile (debugMarkerName).exists())
            getInstance()->debugMode = true;
    }
};
} // namespace x47263_application
