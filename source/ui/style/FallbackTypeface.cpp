/*
 * Joins two typefaces into one that draws with the first and turns to the second for characters
 * the first lacks. The constructor records how the first face draws an unmapped character, and
 * hasOwnGlyph compares others with that record and remembers the answers. Text is measured in runs
 * split by those answers, and single glyphs are drawn by them too, so widths and shapes come from
 * the same face.
 */
#include "ui/style/FallbackTypeface.h"

namespace ui
{
// The base class is initialised before the members, so first is still set when its name and style
// are read.
FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr first, juce::Typeface::Ptr second)
    : juce::Typeface (first->getName(), first->getStyle()), primary (std::move (first)), fallback (std::move (second))
{
    // A character no face maps: what the first face draws for every letter it lacks.
    constexpr juce::juce_wchar unmapped = 0x10fffd;
    primary->getOutlineForGlyph ((int) unmapped, missingOutline);
    missingWidth = primary->getStringWidth (juce::String::charToString (unmapped));
}

// The lock is released while the glyph is examined. Two threads may then work out the same
// character, but both store the same answer.
bool FallbackTypeface::hasOwnGlyph (juce::juce_wchar c)
{
    {
        const juce::SpinLock::ScopedLockType hold (lock);

        if (const auto found = known.find (c); found != known.end())
            return found->second;
    }

    juce::Path outline;
    primary->getOutlineForGlyph ((int) c, outline);
    // ASCII counts as the first face's own whatever it draws. Beyond it, shape and width must both
    // match the empty box for a character to count as missing.
    const bool own = c < 0x80 || ! (outline == missingOutline && juce::approximatelyEqual (primary->getStringWidth (juce::String::charToString (c)), missingWidth));

    const juce::SpinLock::ScopedLockType hold (lock);
    known[c] = own;
    return own;
}

template <typename Run>
void FallbackTypeface::forEachRun (const juce::String& text, Run&& run)
{
    auto start = text.getCharPointer();
    auto* face = start.isEmpty() ? nullptr : &faceFor (*start);

    // If the first face lacks only the third character of "ab漢c", run is called for "ab", "漢" and
    // "c".
    for (auto p = start; ! p.isEmpty();)
    {
        auto* next = &faceFor (*p);

        if (next != face)
        {
            run (*face, juce::String (start, p));
            start = p;
            face = next;
        }

        ++p;
    }

    // No change of face closes the last run, so it is sent here. Empty text has no face and makes
    // no call.
    if (face != nullptr)
        run (*face, juce::String (start));
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;
    forEachRun (text, [&width] (juce::Typeface& face, const juce::String& run) { width += face.getStringWidth (run); });
    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    float x = 0.0f;
    xOffsets.add (0.0f);

    forEachRun (text, [&] (juce::Typeface& face, const juce::String& run) {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        face.getGlyphPositions (run, runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (runGlyphs[i]);
            // A run's offsets begin with its own 0, which i + 1 skips. Two single-glyph runs 10
            // and 7 wide give 0, 10, 17: one offset more than there are glyphs.
            xOffsets.add (x + runOffsets[i + 1]);
        }

        x += runOffsets.getLast();
    });
}

// The faces number their glyphs by character, so a glyph number says which face draws it.
bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    return faceFor ((juce::juce_wchar) glyphNumber).getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    return faceFor ((juce::juce_wchar) glyphNumber).getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}

juce::Typeface::Ptr withFallbackFace (juce::Typeface::Ptr face)
{
    const auto& name = juce::Font::getFallbackFontName();

    // A face that is already a pair is returned as it is, so pairs never nest.
    if (face == nullptr || dynamic_cast<FallbackTypeface*> (face.get()) != nullptr || face->getName() == name)
        return face;

    auto fallback = juce::Font::getDefaultTypefaceForFont (juce::Font (name, face->getStyle(), 10.0f));

    // The framework may answer with another family when the one asked for is not installed, hence
    // the check of the name.
    if (fallback == nullptr || fallback->getName() != name)
        return face;

    return new FallbackTypeface (face, fallback);
}
} // namespace ui
