/*
 * Paints and measures the program's widgets in two looks that share one focus ring and one default
 * button edge. The constructor stores a table of colours for the framework's drawing code to look
 * up later, while fonts are fetched from the font library by name at each call. Button drawing
 * lets the base class paint first and then adds the edge if the button carries the default mark.
 * Menu titles are measured and drawn in the same font, which keeps them inside their items. The
 * file browser overrides adjust the base class's texts and layout instead of replacing them.
 */
#include "ui/style/DefaultLookAndFeel.h"
#include "ui/style/FileDescriptions.h"
#include "ui/style/FontLibrary.h"
#include "ui/style/DefaultButton.h"

namespace x47263_ui
{
namespace
{
// An unknown name still gives a usable font, the library's default, so a caller needs no check.
juce::Font namedFont (const char* name) { return ui::FontLibrary::getInstance()->getFont (name); }

// For the code below that fills directly, without a colour id. menuColour and lightTextColour
// repeat the popup menu values in the constructor's table, so change them in both places.
constexpr juce::uint32 menuBarColour = 0xff222222;
constexpr juce::uint32 menuColour = 0xff333333;
constexpr juce::uint32 lightTextColour = 0xffd3d3d3;
} // namespace

DefaultLookAndFeel::DefaultLookAndFeel()
{
    // Alpha is the top byte: 0x49666666 is the grey 0x66 at alpha 0x49, 73 of 255 or about 29 per
    // cent, so what lies behind a button shows through it.
    const std::pair<int, juce::uint32> colourTable[] = {
        { juce::PopupMenu::backgroundColourId, 0xff333333 },
        { juce::PopupMenu::textColourId, 0xffd3d3d3 },
        { juce::PopupMenu::headerTextColourId, 0xffd3d3d3 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff666666 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::ToggleButton::textColourId, 0xffd3d3d3 },
        { juce::ToggleButton::tickColourId, 0xff000000 },
        { juce::ToggleButton::tickDisabledColourId, 0xffd3d3d3 },
        { juce::TextButton::buttonColourId, 0x49666666 },
        { juce::TextButton::buttonOnColourId, 0x69999999 },
        { juce::TextButton::textColourOffId, 0xffffffff },
        { juce::TextButton::textColourOnId, 0xffffffff },
        { juce::ProgressBar::backgroundColourId, 0xff333333 },
        { juce::ProgressBar::foregroundColourId, 0xff666666 },
        { juce::Slider::backgroundColourId, 0xff333333 },
        { juce::Slider::thumbColourId, 0xff666666 },
        { juce::Slider::trackColourId, 0xff666666 },
        { juce::Slider::textBoxTextColourId, 0xffd3d3d3 },
        { juce::Label::textColourId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, 0xff111111 },
        { juce::ComboBox::textColourId, 0xffd3d3d3 },
        { juce::ComboBox::outlineColourId, 0xff111111 },
        { juce::ComboBox::buttonColourId, 0xff111111 },
        { juce::ComboBox::arrowColourId, 0xff333333 },
        { juce::TreeView::backgroundColourId, 0xfff5f5f5 },
        { juce::TreeView::linesColourId, 0xff555555 },
        { juce::TreeView::dragAndDropIndicatorColourId, 0xff333333 },
        { juce::TreeView::selectedItemBackgroundColourId, 0xffd3d3d3 },
        { juce::TextEditor::backgroundColourId, 0xff333333 },
        { juce::TextEditor::textColourId, 0xffd3d3d3 },
        { juce::TextEditor::highlightColourId, 0xff111111 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, 0xff333333 },
        { juce::TextEditor::focusedOutlineColourId, 0xff333333 },
        { juce::TextEditor::shadowColourId, 0xff333333 },
    };

    // Runs after the base constructor, so these values replace its colours for the same ids; ids
    // absent from the table keep the base class's.
    for (const auto& [id, argb] : colourTable)
        setColour (id, juce::Colour (argb));
}

juce::Font DefaultLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return namedFont ("TextButton"); }

const juce::Colour DefaultLookAndFeel::focusColour (0xff4da3ff);

namespace
{
// The button Return presses carries an edge of the focus colour, so it reads as the default.
void drawDefaultEdge (juce::Graphics& g, juce::Button& button)
{
    // A button that was never marked has no such property, and a missing property reads as false.
    if (! ui::isDefaultButton (button))
        return;

    // A disabled default button keeps its edge, only fainter, so the dialog still shows which
    // button Return belongs to.
    g.setColour (DefaultLookAndFeel::focusColour.withAlpha (button.isEnabled() ? 0.9f : 0.35f));
    // The two pixels go inward from the bounds, so the button's own clipping cuts nothing off.
    g.drawRect (button.getLocalBounds(), 2);
}

// Drawn just outside the control, above its siblings, so no control hides where the keys go.
std::unique_ptr<juce::FocusOutline> makeFocusRing()
{
    struct Ring : juce::FocusOutline::OutlineWindowProperties
    {
        // The framework takes these bounds in screen coordinates, whatever parent the control has.
        // An 80 by 24 button gets an 86 by 30 outline.
        juce::Rectangle<int> getOutlineBounds (juce::Component& c) override { return c.getScreenBounds().expanded (3); }

        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            g.setColour (DefaultLookAndFeel::focusColour);
            g.drawRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height).reduced (1.0f), 3.0f, 2.0f);
        }
    };

    return std::make_unique<juce::FocusOutline> (std::make_unique<Ring>());
}
} // namespace

void DefaultLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                               bool isHighlighted, bool isDown)
{
    // The base drawing has to come first, or its fill would cover the edge.
    juce::LookAndFeel_V3::drawButtonBackground (g, button, backgroundColour, isHighlighted, isDown);
    drawDefaultEdge (g, button);
}

// The component is ignored, so all controls under this look get the same ring.
std::unique_ptr<juce::FocusOutline> DefaultLookAndFeel::createFocusOutlineForComponent (juce::Component&) { return makeFocusRing(); }

void DialogLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool isHighlighted,
                                       bool isDown)
{
    juce::LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, isHighlighted, isDown);
    drawDefaultEdge (g, button);
}

std::unique_ptr<juce::FocusOutline> DialogLook::createFocusOutlineForComponent (juce::Component&) { return makeFocusRing(); }
juce::Font DefaultLookAndFeel::getAlertWindowTitleFont() { return namedFont ("AlertWindowTitle"); }
juce::Font DefaultLookAndFeel::getAlertWindowMessageFont() { return namedFont ("AlertWindowMessage"); }
juce::Font DefaultLookAndFeel::getAlertWindowFont() { return namedFont ("AlertWindow"); }
juce::Font DefaultLookAndFeel::getPopupMenuFont() { return namedFont ("PopupMenu"); }
// menuBarItemWidth and drawMenuBarItem name this font themselves, so a change made here alone
// would not reach the titles they measure and draw.
juce::Font DefaultLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&) { return namedFont ("PopupMenu"); }
juce::Font DefaultLookAndFeel::getLabelFont (juce::Label&) { return namedFont ("Label"); }

// Goes past the direct base class to V2, because V3 would draw the triangle. The background colour
// passed in is dropped for the light grey.
void DefaultLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                   bool isOpen, bool isMouseOver)
{
    // The square plus/minus box reads better on the light trees than a triangle.
    juce::LookAndFeel_V2::drawTreeviewPlusMinusBox (g, area, juce::Colour (lightTextColour), isOpen, isMouseOver);
}

bool DefaultLookAndFeel::areLinesDrawnForTreeView (juce::TreeView&) { return true; }

void DefaultLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // The same constant fills an open menu title, so title and menu look like one piece. The
    // table's popup background is not read here.
    g.fillAll (juce::Colour (menuColour));
}

void DefaultLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (juce::Colour (menuBarColour));
}

// Rounds up so that no fraction of the text is lost: 41.3 pixels become 42, and 10 on either side
// make 62. An empty title still takes 20.
int DefaultLookAndFeel::menuBarItemWidth (const juce::String& title)
{
    // Each title as wide as its text and the same room on either side, so the titles sit at
    // even distances in every language.
    return juce::roundToInt (std::ceil (namedFont ("PopupMenu").getStringWidthFloat (title))) + 2 * menuBarTitlePadding;
}

int DefaultLookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent&, int, const juce::String& itemText)
{
    return menuBarItemWidth (itemText);
}

int DefaultLookAndFeel::getDefaultMenuBarHeight() { return 20; }

void DefaultLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText, bool,
                                          bool isMenuOpen, bool, juce::MenuBarComponent&)
{
    // Each title fills its whole item, in the bar's colour while closed and in the menu's while
    // open. The mouse passing over it changes nothing.
    g.fillAll (juce::Colour (isMenuOpen ? menuColour : menuBarColour));
    g.setColour (juce::Colour (lightTextColour));
    g.setFont (namedFont ("PopupMenu"));
    // The last argument turns the ellipsis off. The text fits because menuBarItemWidth measured it
    // in this same font.
    g.drawText (itemText, 0, 0, width, height, juce::Justification::centred, false);
}
void DefaultLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename,
                                             juce::Image* icon, const juce::String& fileSizeDescription,
                                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex,
                                             juce::DirectoryContentsDisplayComponent& display)
{
    // The framework's file list describes sizes and times in English only.
    const auto size = fileSizeDescription.isEmpty() ? fileSizeDescription : ui::describeFileSize (file.getSize());
    // An empty description stays empty, so a field the framework leaves blank is not filled in.
    // Otherwise size and time are read from the file itself each time the row is drawn.
    const auto time = fileTimeDescription.isEmpty() ? fileTimeDescription : ui::describeFileTime (file.getLastModificationTime());
    juce::LookAndFeel_V3::drawFileBrowserRow (g, width, height, file, filename, icon, size, time, isDirectory, isItemSelected, itemIndex,
                                              display);
}
void DefaultLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list,
                                                     juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                                     juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // Must run first: the code below reads the positions it gives to the path box and the name
    // box.
    juce::LookAndFeel_V3::layoutFileBrowserComponent (browser, list, preview, currentPathBox, filenameBox, goUpButton);

    // The framework leaves 50 pixels for the name box's label ("file:"), which a longer label
    // ("ファイル:") fills to the window's edge: the box moves right to give it its width.
    for (auto* child : browser.getChildren())
    {
        // The label is not among the arguments, so it is found as the child attached to the name
        // box.
        auto* label = dynamic_cast<juce::Label*> (child);

        if (label == nullptr || label->getAttachedComponent() != filenameBox)
            continue;

        const auto labelWidth = juce::roundToInt (getLabelFont (*label).getStringWidthFloat (label->getText()) + 0.5f)
                                + getLabelBorderSize (*label).getLeftAndRight();
        // With the path box at 8 and a label 63 wide, the name box may start no further left than
        // 75.
        const int left = currentPathBox->getX() + labelWidth + 4;

        // Only ever moves the edge to the right, so a short label keeps the framework's layout.
        // withLeft leaves the right edge in place: a box from 58 to 400 becomes one from 75 to
        // 400, narrower but still inside the window.
        if (filenameBox->getX() < left)
            filenameBox->setBounds (filenameBox->getBounds().withLeft (left));
    }
}
} // namespace x47263_ui
