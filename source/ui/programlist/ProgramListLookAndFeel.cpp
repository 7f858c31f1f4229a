/*
 * Paints the program table's scroll bars, header and text cells in one dark scheme. The bar is
 * built up in layers: a solid strip, a rounded slot with a shaded edge, then the thumb with its
 * own shade and outline, so later layers rely on the earlier ones being there. The button painter
 * gets its shape from the arrow helper, which returns a path and draws nothing itself. Label
 * painting replaces the base class version so that text is cut with an ellipsis instead of being
 * wrapped or squeezed.
 */
#include "ui/programlist/ProgramListLookAndFeel.h"

namespace x47263_ui
{
// The corners are fractions of the button size, so the arrow scales with it. A 20 by 10 button
// with direction 0 gets its tip at (10, 2) and its base from (2, 7) to (18, 7). A direction
// outside 0 to 3 gives an empty path, which paints as nothing.
juce::Path ProgramListLookAndFeel::scrollbarButtonArrow (float w, float h, int direction)
{
    juce::Path p;

    switch (direction)
    {
        case 0: p.addTriangle (0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h); break;
        case 1: p.addTriangle (0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h); break;
        case 2: p.addTriangle (0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h); break;
        case 3: p.addTriangle (0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h); break;
        default: break;
    }

    return p;
}

void ProgramListLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int width, int height, int buttonDirection, bool,
                                                  bool, bool isButtonDown)
{
    const auto arrow = scrollbarButtonArrow ((float) width, (float) height, buttonDirection);
    const juce::Colour fill (0xff333333);

    // The fill is dark, so contrasting() shifts it towards white and a held button looks lighter.
    g.setColour (isButtonDown ? fill.contrasting (0.2f) : fill);
    g.fillPath (arrow);
    g.setColour (juce::Colour (0x80888888));
    g.strokePath (arrow, juce::PathStrokeType (0.5f));
}

void ProgramListLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    // The whole strip is filled first because the rounded slot leaves its corners uncovered.
    g.setColour (juce::Colour (darkColour));
    g.fillRect (x, y, width, height);

    // Bars thicker than 15 pixels get a one pixel margin round the slot, and the thumb sits one
    // pixel further in. A vertical bar 16 wide has a slot 14 wide with radius 7 and a thumb 12
    // wide with radius 6; a bar 15 wide has a slot of the full 15 and a thumb of 13.
    const float slotIndent = juce::jmin (width, height) > 15 ? 1.0f : 0.0f;
    const float thumbIndent = slotIndent + 1.0f;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    juce::Path slot, thumb;
    float gx1, gy1, gx2, gy2;

    if (isScrollbarVertical)
    {
        slot.addRoundedRectangle (fx + slotIndent, fy + slotIndent, fw - 2 * slotIndent, fh - 2 * slotIndent, (fw - 2 * slotIndent) / 2);

        // With no thumb to show the path stays empty, so the fills and the outline further down
        // need no check of their own.
        if (thumbSize > 0)
            thumb.addRoundedRectangle (fx + thumbIndent, (float) thumbStartPosition + thumbIndent, fw - 2 * thumbIndent,
                                       (float) thumbSize - 2 * thumbIndent, (fw - 2 * thumbIndent) / 2);

        gx1 = fx;
        gx2 = fx + fw * 0.7f;
        gy1 = gy2 = fy;
    }
    else
    {
        slot.addRoundedRectangle (fx + slotIndent, fy + slotIndent, fw - 2 * slotIndent, fh - 2 * slotIndent, (fh - 2 * slotIndent) / 2);

        if (thumbSize > 0)
            thumb.addRoundedRectangle ((float) thumbStartPosition + thumbIndent, fy + thumbIndent, (float) thumbSize - 2 * thumbIndent,
                                       fh - 2 * thumbIndent, (fh - 2 * thumbIndent) / 2);

        gy1 = fy;
        gy2 = fy + fh * 0.7f;
        gx1 = gx2 = fx;
    }

    const auto thumbColour = juce::Colour (darkColour);
    // A track colour set on the bar or on this look and feel wins. Otherwise the track is the dark
    // colour under a thin white veil, a little lighter than the thumb, which is what makes the
    // thumb visible.
    const auto trackColour = scrollbar.isColourSpecified (juce::ScrollBar::trackColourId) || isColourSpecified (juce::ScrollBar::trackColourId)
                                 ? scrollbar.findColour (juce::ScrollBar::trackColourId)
                                 : thumbColour.overlaidWith (juce::Colour (0x22ffffff));

    g.setGradientFill (juce::ColourGradient (trackColour, gx1, gy1, trackColour, gx2, gy2, false));
    g.fillPath (slot);

    // The gradient now runs across the bar's thickness, from 60% to the far edge. On a vertical
    // bar 20 wide at x = 0 that is from 12 to 20. The thumb's shade below uses the same points.
    if (isScrollbarVertical)
    {
        gx1 = fx + fw * 0.6f;
        gx2 = fx + fw;
    }
    else
    {
        gy1 = fy + fh * 0.6f;
        gy2 = fy + fh;
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, gx1, gy1, juce::Colour (0x19000000), gx2, gy2, false));
    g.fillPath (slot);

    g.setColour (thumbColour);
    g.fillPath (thumb);

    {
        // The saved state puts the clip back at the closing brace; without it the outline would be
        // stroked on half of the thumb only.
        juce::Graphics::ScopedSaveState state (g);

        if (isScrollbarVertical)
            g.reduceClipRegion (x + width / 2, y, width, height);
        else
            g.reduceClipRegion (x, y + height / 2, width, height);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x10000000), gx1, gy1, juce::Colours::transparentBlack, gx2, gy2, false));
        g.fillPath (thumb);
    }

    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (thumb, juce::PathStrokeType (0.4f));
}

void ProgramListLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent&)
{
    g.fillAll (juce::Colour (darkColour));
}
void ProgramListLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled during editing too; only the text is left out then, because the
    // open editor draws its own.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        // The framework wraps a text onto a second line the cell does not show, or squeezes
        // it; a cell keeps its text whole up to an ellipsis instead.
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
        // getLabelFont hands back the font set on the label, so each column keeps the font its
        // cells were given.
        g.setFont (getLabelFont (label));
        g.drawText (label.getText(), getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()), label.getJustificationType(), true);
    }

    // The outline goes on last so that neither the fill nor the text covers it.
    g.setColour (label.findColour (juce::Label::outlineColourId));
    g.drawRect (label.getLocalBounds());
}
} // namespace x47263_ui
