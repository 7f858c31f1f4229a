#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace x47263_ui
{
/** Dark scroll bars and a dark header for the program table, and cells whose text stays on
    one line at its size and ends in an ellipsis where the column is too narrow. */
class ProgramListLookAndFeel : public juce::LookAndFeel_V3
{
public:
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection, bool isScrollbarVertical,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The arrow of a scroll bar button, by direction (0 up, 1 right, 2 down, 3 left). */
    static juce::Path scrollbarButtonArrow (float width, float height, int direction);

    static constexpr juce::uint32 darkColour = 0xff111111;
};
} // namespace x47263_ui
