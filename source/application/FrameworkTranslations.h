#pragma once

#include <juce_core/juce_core.h>

namespace application
{
/** The framework's own texts in Japanese (its text editor menus, alert buttons and the
    built-in file chooser with its questions), in the framework's translation-file form. */
juce::String japaneseFrameworkTranslationText();

/** Makes the framework use the Japanese texts. */
void installJapaneseFrameworkTranslations();
} // namespace application
