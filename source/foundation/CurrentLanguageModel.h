#pragma once

#include "foundation/Singleton.h"
#include <juce_events/juce_events.h>

namespace x47263_application
{
/** The user's language, chosen once at start-up, and the typeface every text uses. */
class CurrentLanguageModel : public Singleton<CurrentLanguageModel>,
                             public juce::DeletedAtShutdown
{
public:
    enum Language
    {
        languageDefault = 0,
        languageJapanese = 1
    };

    int language = languageDefault;
    juce::String defaultFontName;

    bool isJapanese() const noexcept { return language == languageJapanese; }

    /** 1 for the locale language code "ja", 0 for any other. */
    static int languageFor (const juce::String& localeLanguageCode)
    {
        return localeLanguageCode == "ja" ? languageJapanese : languageDefault;
    }
};
} // namespace x47263_application
