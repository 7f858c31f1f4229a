#include "application/FrameworkTranslations.h"

namespace application
{
juce::String japaneseFrameworkTranslationText()
{
    static const char* const pairs[][2] = {
        { "Cut", "カット" },
        { "Copy", "コピー" },
        { "Paste", "ペースト" },
        { "Delete", "クリア" },
        { "Select All", "すべてを選択" },
        { "Undo", "元に戻す" },
        { "Redo", "やり直す" },
        { "OK", "OK" },
        { "Cancel", "キャンセル" },
        { "Yes", "はい" },
        { "No", "いいえ" },
    };

    juce::String text ("language: Japanese\ncountries: ja\n\n");

    for (const auto& pair : pairs)
        text << juce::String (pair[0]).quoted() << " = " << juce::String::fromUTF8 (pair[1]).quoted() << "\n";

    return text;
}

void installJapaneseFrameworkTranslations()
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (japaneseFrameworkTranslationText(), false));
}
} // namespace application
