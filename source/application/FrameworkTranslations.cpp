/*
 * Builds a JUCE translation text from a table of English and Japanese pairs and installs it as the
 * mapping JUCE uses for its own texts. The table is turned into text first because
 * LocalisedStrings parses that form.
 */
#include "application/FrameworkTranslations.h"

namespace application
{
juce::String japaneseFrameworkTranslationText()
{
    // The English side is the lookup key and must match JUCE's text exactly, capitals and
    // punctuation included; a text without a match stays in English. FLNM is a placeholder and
    // must survive translation.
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
        // The built-in file chooser, used where the desktop has no dialog of its own.
        { "Open", "開く" },
        { "Save", "保存" },
        { "file:", "ファイル:" },
        { "Go up to parent directory", "一つ上のフォルダへ" },
        { "Home folder", "ホームフォルダ" },
        { "Desktop", "デスクトップ" },
        { "Documents", "ドキュメント" },
        { "Music", "ミュージック" },
        { "Pictures", "ピクチャ" },
        { "Hard Drive", "ハードディスク" },
        { "CD/DVD drive", "CD/DVD ドライブ" },
        { "New Folder", "新規フォルダ" },
        { "Please enter the name for the folder", "フォルダの名前を入力してください" },
        { "Create Folder", "フォルダを作成" },
        { "Couldn't create the folder!", "フォルダを作成できませんでした。" },
        { "File already exists", "ファイルが既に存在します" },
        { "There's already a file called: FLNM", "同じ名前のファイルが既にあります: FLNM" },
        { "Are you sure you want to overwrite it?", "上書きしますか？" },
        { "Overwrite", "上書き" },
        { "Choose", "選択" },
        { "Choose a new file", "別のファイルを選択" },
        { "Choose a new directory", "別のフォルダを選択" },
        { "(no recently selected files)", "(最近選択したファイルはありません)" },
        { "change...", "変更..." },
    };

    juce::String text ("language: Japanese\ncountries: ja\n\n");

    // Each pair becomes one line such as "Cut" = "カット". The Japanese bytes need fromUTF8, as a
    // plain String constructor expects ASCII.
    for (const auto& pair : pairs)
        text << juce::String (pair[0]).quoted() << " = " << juce::String::fromUTF8 (pair[1]).quoted() << "\n";

    return text;
}

void installJapaneseFrameworkTranslations()
{
    // JUCE takes ownership of the new object and drops the previous mapping; false keeps key
    // matching case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (japaneseFrameworkTranslationText(), false));
}
} // namespace application
