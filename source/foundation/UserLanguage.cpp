/*
 * Takes the first of three locale variables that is set and not empty, and cuts its value down to
 * the lower-case language part. With none of them set the answer is an empty string.
 */
#include "foundation/UserLanguage.h"

#include <cstdlib>

namespace application
{
juce::String languageCodeOfLocale (const juce::String& localeName)
{
    return localeName.trim()
        .upToFirstOccurrenceOf ("_", false, false)
        .upToFirstOccurrenceOf (".", false, false)
        .upToFirstOccurrenceOf ("@", false, false)
        .toLowerCase();
}

juce::String getUserLanguageCode()
{
    for (auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        if (const char* value = std::getenv (variable); value != nullptr && *value != 0)
            return languageCodeOfLocale (juce::String::fromUTF8 (value));
    }

    return {};
}
} // namespace application
