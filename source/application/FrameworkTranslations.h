#pragma once

#include <juce_core/juce_core.h>

namespace application
{
/** The framework's own texts (its text editor menus and alert buttons) in Japanese, in
    the framework's translation-file form. */
juce::String japaneseFrameworkTranslationText();

/** Makes the framework use the Japanese texts. */
void installJapaneseFrameworkTranslations();
} // namespace application
