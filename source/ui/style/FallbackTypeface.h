#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <unordered_map>

namespace ui
{
/** A face that draws the letters it lacks with a second face, run by run. On Linux the framework
    draws a letter its face lacks as that face's empty box and never asks its fallback face, so
    a Japanese name in the English interface would show as boxes. Letters the first face has
    are drawn by it exactly as before. */
class FallbackTypeface : public juce::Typeface
{
public:
    FallbackTypeface (juce::Typeface::Ptr primary, juce::Typeface::Ptr fallback);

    float getAscent() const override { return primary->getAscent(); }
    float getDescent() const override { return primary->getDescent(); }
    float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String&) override;
    void getGlyphPositions (const juce::String&, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path&) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform&, float fontHeight) override;

    /** Whether the first face has a letter of its own for the character (not its empty box). */
    bool hasOwnGlyph (juce::juce_wchar);

private:
    juce::Typeface& faceFor (juce::juce_wchar c) { return hasOwnGlyph (c) ? *primary : *fallback; }

    /** Calls run (face, text) for each stretch of text one face draws. */
    template <typename Run>
    void forEachRun (const juce::String& text, Run&& run);

    juce::Typeface::Ptr primary, fallback;
    juce::Path missingOutline;
    float missingWidth = 0.0f;
    std::unordered_map<juce::juce_wchar, bool> known;
    juce::SpinLock lock;
};

/** The face with the framework's fallback face (Font::getFallbackFontName()) behind it; the face
    itself when that is the same family or not installed. */
juce::Typeface::Ptr withFallbackFace (juce::Typeface::Ptr face);

/** The program's default look and feel, the one the framework asks for every font's face: the
    framework's own, with the fallback face behind each face. */
class FallbackFaceLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        return withFallbackFace (juce::LookAndFeel_V4::getTypefaceForFont (font));
    }
};
} // namespace ui
