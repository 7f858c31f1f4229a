#include "ui/style/LineBreaking.h"

namespace ui
{
namespace
{
bool isJapanese (juce::juce_wchar c)
{
    return (c >= 0x3000 && c <= 0x30ff)     // punctuation, hiragana, katakana
           || (c >= 0x3400 && c <= 0x9fff)  // kanji
           || (c >= 0xff00 && c <= 0xffef); // full-width forms
}

bool isHiragana (juce::juce_wchar c) { return c >= 0x3041 && c <= 0x309f; }

// Closing punctuation, small kana and marks that may not begin a line.
bool mayNotBeginLine (juce::juce_wchar c)
{
    static const juce::String characters = juce::String::fromUTF8 ("」』）】〕〉》］｝、。，．・：；？！ー～ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ々ゝゞヽヾ"
                                                                   ")]},.:;!?%");
    return characters.containsChar (c);
}

// Opening brackets, which may not end a line.
bool mayNotEndLine (juce::juce_wchar c)
{
    static const juce::String characters = juce::String::fromUTF8 ("「『（【〔〈《［｛([{");
    return characters.containsChar (c);
}

float widthOf (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getRight();
}

/** The pieces no line break may fall inside, in order; a piece that is a space marks a place
    where a line may end (the space then goes). */
juce::StringArray unbreakablePieces (const juce::String& text, const juce::Font& font, float width)
{
    juce::StringArray pieces;
    juce::String latin;

    const auto flushLatin = [&] {
        if (latin.isNotEmpty())
            pieces.add (latin);

        latin.clear();
    };

    for (auto c : text)
    {
        if (c == ' ')
        {
            flushLatin();
            pieces.add (" ");
        }
        else if (isJapanese (c))
        {
            flushLatin();
            pieces.add (juce::String::charToString (c));
        }
        else
        {
            latin += c;
        }
    }

    flushLatin();

    // A name in 「」 is one piece where it fits on a line.
    for (int i = 0; i < pieces.size(); ++i)
    {
        if (pieces[i] != juce::String::fromUTF8 ("「"))
            continue;

        for (int j = i + 1; j < pieces.size(); ++j)
        {
            if (pieces[j] == juce::String::fromUTF8 ("」"))
            {
                juce::String quoted;

                for (int k = i; k <= j; ++k)
                    quoted += pieces[k];

                if (widthOf (font, quoted) <= width)
                {
                    pieces.removeRange (i, j - i + 1);
                    pieces.insert (i, quoted);
                }

                break;
            }
        }
    }

    // A particle after a Latin word ("Zundra QX の") stays with the word.
    for (int i = 2; i < pieces.size(); ++i)
        if (pieces[i - 1] == " " && isHiragana (pieces[i][0]) && pieces[i - 2] != " " && ! isJapanese (pieces[i - 2].getLastCharacter()))
        {
            pieces.set (i - 2, pieces[i - 2] + " " + pieces[i]);
            pieces.removeRange (i - 1, 2);
            i -= 2;
        }

    // Punctuation joins the piece before it, opening brackets the piece after them.
    for (int i = 1; i < pieces.size(); ++i)
        if (pieces[i] != " " && pieces[i - 1] != " " && mayNotBeginLine (pieces[i][0]))
        {
            pieces.set (i - 1, pieces[i - 1] + pieces[i]);
            pieces.remove (i--);
        }

    for (int i = pieces.size() - 2; i >= 0; --i)
        if (pieces[i] != " " && pieces[i + 1] != " " && mayNotEndLine (pieces[i].getLastCharacter()))
        {
            pieces.set (i, pieces[i] + pieces[i + 1]);
            pieces.remove (i + 1);
        }

    return pieces;
}

juce::String breakParagraph (const juce::String& paragraph, const juce::Font& font, float width)
{
    juce::StringArray lines;
    juce::String line;

    for (const auto& piece : unbreakablePieces (paragraph, font, width))
    {
        if (piece == " ")
        {
            if (line.isNotEmpty())
                line += piece;

            continue;
        }

        if (line.isEmpty() || widthOf (font, line + piece) <= width)
        {
            line += piece;
            continue;
        }

        lines.add (line.trimEnd());
        line = piece;
    }

    lines.add (line.trimEnd());
    return lines.joinIntoString ("\n");
}
} // namespace

juce::String breakIntoLines (const juce::String& text, const juce::Font& font, float width)
{
    bool japanese = false;

    for (auto c : text)
        japanese = japanese || isJapanese (c);

    if (! japanese)
        return text;

    juce::StringArray paragraphs;
    paragraphs.addLines (text);

    for (auto& paragraph : paragraphs)
        paragraph = breakParagraph (paragraph, font, width);

    return paragraphs.joinIntoString ("\n");
}

void setTextBrokenIntoLines (juce::TextEditor& editor, const juce::String& text)
{
    // The width the editor wraps at: inside its border and indent, less the room it keeps at
    // the right edge (2 pixels), and one more so that its own wrapping never comes in.
    const auto width = (float) (editor.getWidth() - editor.getBorder().getLeftAndRight() - editor.getLeftIndent() - 3);
    editor.setText (breakIntoLines (text, editor.getFont(), width), false);
}
} // namespace ui
