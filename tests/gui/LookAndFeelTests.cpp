/*
 * Checks the look-and-feel classes and a few custom widgets without opening a window. Drawing code
 * paints into in-memory images whose pixels are then read, metrics are compared with the fonts
 * they come from, and widgets receive mouse events built by hand. The named fonts have to be
 * registered before anything is measured or drawn, so the fixture does that ahead of each test.
 */
#include "foundation/CurrentLanguageModel.h"
#include "ui/programlist/ProgramListLookAndFeel.h"
#include "ui/style/DefaultLookAndFeel.h"
#include "ui/style/FontLibrary.h"
#include "ui/style/ImageTextButton.h"
#include "ui/style/ProgressBarComponent.h"
#include "ui/style/PushButton.h"

#include <gtest/gtest.h>

namespace
{
struct LookAndFeelTest : ::testing::Test
{
    void SetUp() override { ui::FontLibrary::getInstance()->registerNamedFonts(); }
};

// Gives the colour as one 0xAARRGGBB number. A point outside the image reads as transparent black,
// so a wrong coordinate shows up as 0.
juce::uint32 pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

// Paints a whole scrollbar at the origin with the mouse neither over it nor pressed. The thumb's
// start and size are pixels along the bar's length and go straight to the drawing call, so the
// ScrollBar object needs no range of its own.
juce::Image paintScrollbar (int width, int height, bool vertical, int thumbStart, int thumbSize)
{
    x47263_ui::ProgramListLookAndFeel laf;
    juce::ScrollBar bar (vertical);
    // The last argument clears the image, so whatever the drawing leaves untouched stays
    // transparent.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    laf.drawScrollbar (g, bar, 0, 0, width, height, vertical, thumbStart, thumbSize, false, false);
    return image;
}

// A single click at the component's origin with no buttons or modifiers set. The component is both
// the receiver and the originator, so its handlers can be called directly.
juce::MouseEvent mouseEventFor (juce::Component& c)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST_F (LookAndFeelTest, ColourTableOverridesOnlyItsOwnEntries)
{
    x47263_ui::DefaultLookAndFeel laf;
    // An unmodified base to compare with: colours outside the table must equal what this one
    // returns.
    juce::LookAndFeel_V3 plain;

    // The alpha of 0x49 is part of the expected value, so the button colour has to stay
    // translucent.
    EXPECT_EQ (laf.findColour (juce::TextButton::buttonColourId).getARGB(), 0x49666666u);
    EXPECT_EQ (laf.findColour (juce::TreeView::backgroundColourId).getARGB(), 0xfff5f5f5u);
    EXPECT_EQ (laf.findColour (juce::ComboBox::arrowColourId).getARGB(), 0xff333333u);
    EXPECT_EQ (laf.findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff111111u);
    EXPECT_EQ (laf.findColour (juce::ListBox::backgroundColourId), plain.findColour (juce::ListBox::backgroundColourId));
    EXPECT_EQ (laf.findColour (juce::ScrollBar::thumbColourId), plain.findColour (juce::ScrollBar::thumbColourId));
}

TEST_F (LookAndFeelTest, MenuBarMetricsAndDrawing)
{
    using x47263_ui::DefaultLookAndFeel;
    DefaultLookAndFeel laf;
    juce::MenuBarComponent bar;
    const auto font = ui::FontLibrary::getInstance()->getFont ("PopupMenu");

    // A title's width follows its text, not its place in the bar (the spacing is checked with
    // the real titles of both languages in TextFit).
    for (const auto& title : { juce::String ("File"), juce::String ("Option"), juce::String ("MIDI"), juce::String::fromUTF8 ("ファイル") })
    {
        const int width = laf.getMenuBarItemWidth (bar, 0, title);
        EXPECT_EQ (width, laf.getMenuBarItemWidth (bar, 3, title)) << title;
        // The two bounds together mean the text width plus padding on both sides, rounded up to a
        // whole pixel. An exact width of 50.3 must give 51, and one of exactly 50 must give 50.
        EXPECT_GE ((float) width, font.getStringWidthFloat (title) + 2.0f * DefaultLookAndFeel::menuBarTitlePadding) << title;
        EXPECT_LT ((float) width, font.getStringWidthFloat (title) + 2.0f * DefaultLookAndFeel::menuBarTitlePadding + 1.0f) << title;
    }

    EXPECT_GT (laf.getMenuBarItemWidth (bar, 0, "Option"), laf.getMenuBarItemWidth (bar, 0, "File"));
    EXPECT_EQ (laf.getDefaultMenuBarHeight(), 20);

    // Only an open menu changes the background; hovering leaves it as it is. The title is empty so
    // that no text can touch the pixel being read.
    for (const auto& [open, hovered, expected] : { std::tuple { true, false, 0xff333333u }, { false, true, 0xff222222u }, { false, false, 0xff222222u } })
    {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        laf.drawMenuBarItem (g, 40, 20, 0, "", hovered, open, hovered, bar);
        EXPECT_EQ (pixel (image, 1, 1), expected) << "open " << open << " hovered " << hovered;
    }

    juce::Image menu (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (menu);
    laf.drawPopupMenuBackground (g, 30, 30);
    EXPECT_EQ (pixel (menu, 0, 0), 0xff333333u);
    EXPECT_EQ (pixel (menu, 29, 29), 0xff333333u) << "no border";
}

TEST_F (LookAndFeelTest, LabelsUseTheNamedLabelFont)
{
    x47263_ui::DefaultLookAndFeel laf;
    juce::Label label;
    // Deliberately far from the expected result, so a look-and-feel that passed the label's own
    // font through would fail on both height and weight.
    label.setFont (juce::Font (40.0f, juce::Font::bold));

    const auto font = laf.getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
    EXPECT_FALSE (font.isBold());

    juce::TextButton button;
    EXPECT_FLOAT_EQ (laf.getTextButtonFont (button, 60).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (laf.getAlertWindowTitleFont().getHeight(), 18.0f);
}

TEST_F (LookAndFeelTest, ScrollbarSlotIndentDependsOnThickness)
{
    // The slot is translucent white over the dark background. An alpha of 0x22 is about 13
    // percent, which lifts each channel from 17 to about 49. Where the slot is not drawn, the
    // plain 0xff111111 shows.
    const auto slotColour = juce::Colour (0xff111111).overlaidWith (juce::Colour (0x22ffffff));

    // 15 thick: the slot reaches the edge; 16 thick: one dark pixel around it.
    const auto thin = paintScrollbar (15, 100, true, 0, 0);
    // A thumb size of 0 leaves just the slot to look at. Row 50 is halfway along, away from the
    // ends.
    const auto thick = paintScrollbar (16, 100, true, 0, 0);
    EXPECT_EQ (pixel (thin, 0, 50), slotColour.getARGB());
    EXPECT_EQ (pixel (thick, 0, 50), 0xff111111u);
    EXPECT_EQ (pixel (thick, 1, 50), slotColour.getARGB());

    // For a horizontal bar the thickness is the height, so the dark pixel is looked for at y 0 and
    // the slot at y 1.
    const auto horizontal = paintScrollbar (100, 16, false, 0, 0);
    EXPECT_EQ (pixel (horizontal, 50, 0), 0xff111111u);
    EXPECT_EQ (pixel (horizontal, 50, 1), slotColour.getARGB());
}

TEST_F (LookAndFeelTest, ScrollbarThumbIsDrawnOnlyWithASize)
{
    const auto empty = paintScrollbar (16, 100, true, 20, 0);
    // The thumb covers 20 to 60 along the bar, so y 40 is inside it and y 80 is past it. The other
    // image has the same start but no size, which leaves the size as the only difference.
    const auto withThumb = paintScrollbar (16, 100, true, 20, 40);
    const auto slotColour = juce::Colour (0xff111111).overlaidWith (juce::Colour (0x22ffffff));

    EXPECT_EQ (pixel (empty, 4, 40), slotColour.getARGB()) << "no thumb: the slot shows";
    EXPECT_EQ (pixel (withThumb, 4, 40), 0xff111111u) << "the thumb's left half is flat dark";
    EXPECT_EQ (pixel (withThumb, 4, 80), slotColour.getARGB()) << "below the thumb";
}

TEST_F (LookAndFeelTest, ScrollbarButtonArrows)
{
    using x47263_ui::ProgramListLookAndFeel;
    // Directions run 0 up, 1 right, 2 down, 3 left. The box is 10 by 20 so that swapped axes would
    // show. Opposite arrows mirror each other: up spans y 4 to 14 and down 6 to 16 around the
    // middle at 10, while right spans x 3 to 8 and left 2 to 7 around 5.
    EXPECT_EQ (ProgramListLookAndFeel::scrollbarButtonArrow (10, 20, 0).getBounds(), juce::Rectangle<float> (1, 4, 8, 10));
    EXPECT_EQ (ProgramListLookAndFeel::scrollbarButtonArrow (10, 20, 1).getBounds(), juce::Rectangle<float> (3, 2, 5, 16));
    EXPECT_EQ (ProgramListLookAndFeel::scrollbarButtonArrow (10, 20, 2).getBounds(), juce::Rectangle<float> (1, 6, 8, 10));
    EXPECT_EQ (ProgramListLookAndFeel::scrollbarButtonArrow (10, 20, 3).getBounds(), juce::Rectangle<float> (2, 2, 5, 16));
    // A direction outside 0 to 3 gives an empty path, so nothing would be drawn for it.
    EXPECT_TRUE (ProgramListLookAndFeel::scrollbarButtonArrow (10, 20, 4).isEmpty());

    ProgramListLookAndFeel laf;
    juce::ScrollBar bar (true);
    juce::Image up (juce::Image::ARGB, 20, 20, true), down (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (up);
        // Direction 2 in a 20 by 20 box puts the arrow between y 6 and 16, so the centre pixel
        // read below lies inside it. The two drawings differ only in the last argument, the
        // pressed state.
        laf.drawScrollbarButton (g, bar, 20, 20, 2, true, false, false);
    }
    {
        juce::Graphics g (down);
        laf.drawScrollbarButton (g, bar, 20, 20, 2, true, false, true);
    }
    EXPECT_EQ (pixel (up, 10, 10), 0xff333333u);
    EXPECT_EQ (pixel (down, 10, 10), juce::Colour (0xff333333).contrasting (0.2f).getARGB());

    juce::TableHeaderComponent header;
    header.setSize (50, 20);
    juce::Image headerImage (juce::Image::ARGB, 50, 20, true);
    juce::Graphics g (headerImage);
    laf.drawTableHeaderBackground (g, header);
    // The bottom right corner, so the background has to fill the full width and height of the
    // header.
    EXPECT_EQ (pixel (headerImage, 49, 19), 0xff111111u);
}

TEST_F (LookAndFeelTest, ImageTextButtonTextSinksWhenPressed)
{
    ui::ImageTextButton button;
    button.setSize (95, 29);
    button.setButtonText ("RECEIVE");
    EXPECT_FLOAT_EQ (button.getTextFont().getHeight(), 14.0f);

    // The text's vertical centre of ink, so anti-aliasing at other sub-pixel offsets does not matter.
    auto textCentre = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 95, 29, true);
        juce::Graphics g (image);
        button.paintButton (g, highlighted, down);

        // The mean row, weighted by alpha. If row 10 had a total alpha of 100 and row 11 had 300,
        // the centre would be (1000 + 3300) / 400 = 10.75.
        double weighted = 0, total = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                weighted += alpha * y;
                total += alpha;
            }

        // An image with nothing drawn has no centre. The negative value avoids a division by zero
        // and cannot be mistaken for a row, so the assertion on normal below stops the test.
        return total > 0 ? weighted / total : -100.0;
    };

    const auto normal = textCentre (false, false), over = textCentre (true, false), pressed = textCentre (true, true);
    ASSERT_GT (normal, 0.0);
    // y grows downwards, so a positive difference means lower: 3 pixels when pressed and 1 when
    // only hovered. Comparing with the normal state makes the text's absolute position irrelevant.
    EXPECT_NEAR (pressed - normal, 3.0, 0.25);
    EXPECT_NEAR (over - normal, 1.0, 0.25);
}

TEST_F (LookAndFeelTest, PushButtonClicksOnPressAndOnRelease)
{
    // Records the toggle state at each click, so one comparison checks the number of clicks as
    // well as their order.
    struct Counter : juce::Button::Listener
    {
        void buttonClicked (juce::Button* b) override { states.push_back (b->getToggleState()); }
        std::vector<bool> states;
    };

    juce::Component parent;
    PushButton button ("C4");
    parent.addAndMakeVisible (button);
    Counter counter;
    button.addListener (&counter);

    button.mouseDown (mouseEventFor (button));
    button.mouseUp (mouseEventFor (button));
    // Pressing clicks with the toggle on and releasing clicks again with it off, so one press and
    // release gives two notifications.
    EXPECT_EQ (counter.states, (std::vector<bool> { true, false }));

    // The button's own enabled flag stays set. JUCE counts a component as enabled only if its
    // parents are too, and the button must respect that.
    parent.setEnabled (false);
    button.mouseDown (mouseEventFor (button));
    button.mouseUp (mouseEventFor (button));
    EXPECT_EQ (counter.states.size(), 2u) << "a button inside a disabled parent does nothing";
    // The counter was declared after the button and is destroyed before it, so it is taken off
    // first to leave the button no dangling listener.
    button.removeListener (&counter);
}

TEST_F (LookAndFeelTest, ProgressBarIgnoresTheMouse)
{
    ui::ProgressBarComponent bar;
    bar.setRange (0.0, 1.0);
    bar.setValue (0.25);
    bar.setBounds (0, 0, 200, 20);

    const auto e = mouseEventFor (bar);
    bar.mouseDown (e);
    // x 190 of 200 is far from the current value: a bar that followed the mouse would move to
    // about 0.95, so the unchanged 0.25 is a clear result.
    bar.mouseDrag (e.withNewPosition (juce::Point<float> (190.0f, 10.0f)));
    bar.mouseUp (e);
    bar.mouseDoubleClick (e);
    juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
    bar.mouseWheelMove (e, wheel);
    EXPECT_DOUBLE_EQ (bar.getValue(), 0.25);
}
