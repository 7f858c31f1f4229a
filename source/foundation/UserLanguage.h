#pragma once

#include <juce_core/juce_core.h>

namespace application
{
/** The two-letter language code of the user's locale ("ja" for ja_JP.UTF-8), read from
    the locale settings in their usual order of precedence. JUCE on Linux answers with the
    language's English name instead of its code, so the program asks the settings itself. */
juce::String getUserLanguageCode();

/** The language code part of a locale name such as "ja_JP.UTF-8@euro". */
juce::String languageCodeOfLocale (const juce::String& localeName);
} // namespace application
