/*
 * Builds the header from a fixed table: each row gives one button its text, place, colours and
 * command, and the constructor and resized read the same row by index. A click goes through the
 * application's command manager, so no transfer logic lives here. Buttons and status line are
 * placed from the right edge, while the banner is painted at a fixed size from the left.
 */
#include "ui/window/HeaderComponent.h"
#include "ZundraImages.h"
#include "menu/ApplicationMenuManager.h"
#include "menu/CommandIDs.h"
#include "ui/style/FontLibrary.h"

namespace
{
struct ButtonLayout
{
    const char* text;
    int fromRight; // x = header width - this
    int y;
    int command;
    juce::uint32 textColour;
    juce::uint32 pressedOverlay; // RGB; drawn at alpha 66
};

// The row order is also the index order of getButton, so index 0 is SEND ALL and 3 is RECEIVE ALL.
// Moving a row changes which button a caller gets.
constexpr ButtonLayout buttonLayouts[HeaderComponent::numButtons] = {
    { "SEND ALL", 219, 16, x47263_menu::midiWriteLibrary, 0xff7fffd4, 0x005144 },
    { "SEND", 219, 48, x47263_menu::midiWriteProgram, 0xff7fffd4, 0x005144 },
    { "RECEIVE", 107, 48, x47263_menu::midiReceiveProgram, 0xffffa07a, 0xff2200 },
    { "RECEIVE ALL", 107, 16, x47263_menu::midiReceiveLibrary, 0xffffa07a, 0xff2200 },
};

constexpr float headerTextScale = 0.85f;

juce::Image image (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

HeaderComponent::HeaderComponent()
    : banner (image (ZundraImages::header_banner_png, ZundraImages::header_banner_pngSize))
{
    const auto normal = image (ZundraImages::header_button_normal_png, ZundraImages::header_button_normal_pngSize);
    const auto over = image (ZundraImages::header_button_over_png, ZundraImages::header_button_over_pngSize);
    const auto down = image (ZundraImages::header_button_down_png, ZundraImages::header_button_down_pngSize);
    auto& commands = x47263_menu::ApplicationMenuManager::getInstance()->getCommandManager();

    // The button texts are the same in every language; a Latin face keeps "RECEIVE ALL"
    // whole where a CJK face's wider letters would shorten it.
    auto headerFont = ui::FontLibrary::getInstance()->getFont ("HeaderButton");
    headerFont.setTypefaceName (ui::FontLibrary::chooseTypeface (juce::Font::findAllTypefaceNames(), false));
    // Set a little narrower, so "RECEIVE ALL" keeps a margin inside the button's artwork.
    headerFont.setHorizontalScale (headerTextScale);

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto& layout = buttonLayouts[i];
        auto button = std::make_unique<ui::ImageTextButton>();
        button->setName ("new button");
        button->setButtonText (layout.text);
        // The buttons keep their own size and the artwork is scaled to fit with its proportions
        // kept. The normal image has no tint. The table's overlay colours carry no alpha bits and
        // would be fully transparent without withAlpha.
        button->setImages (false, true, true, normal, 1.0f, {}, over, 1.0f, juce::Colour (0x25333333), down, 1.0f,
                           juce::Colour (layout.pressedOverlay).withAlpha ((juce::uint8) 66));
        button->setTextFont (headerFont);
        button->setTextColour (juce::Colour (layout.textColour));
        // The false leaves out the tooltip that the framework would otherwise generate from the
        // command's description.
        button->setCommandToTrigger (&commands, layout.command, false);
        addAndMakeVisible (*button);
        buttons[i] = std::move (button);
    }

    addAndMakeVisible (connectionStatus);

    x47263_data::CurrentProgramData::getInstance()->addListener (this);
    x47263_data::LibraryDocument::getInstance()->addObserver (this);
    // Comes last because the size change calls resized, which dereferences all four buttons.
    setSize (940, 85);
}

HeaderComponent::~HeaderComponent()
{
    // Existing instances only, so that closing the window does not bring either data object back
    // to life.
    if (auto* broadcaster = x47263_data::CurrentProgramData::getExistingInstance())
        broadcaster->removeListener (this);
    if (auto* document = x47263_data::LibraryDocument::getExistingInstance())
        document->removeObserver (this);
}

void HeaderComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));
    // Only the alpha of this colour counts: 0xae is 174 of 255, so the banner shows at about 68
    // percent over the near-black fill.
    g.setOpacity (juce::Colours::black.withAlpha ((juce::uint8) 0xae).getFloatAlpha());
    g.drawImage (banner, juce::Rectangle<float> (0, 0, 940, 85), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

// At the starting width of 940, the send buttons begin at 940 - 219 = 721 and the receive buttons
// at 940 - 107 = 833, each 95 wide. The status line runs from 347 to 707, which leaves 14 pixels
// before the send buttons.
void HeaderComponent::resized()
{
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (getWidth() - buttonLayouts[i].fromRight, buttonLayouts[i].y, 95, 29);

    // Beside the lower row of buttons, ending where the send buttons begin.
    connectionStatus.setBounds (getWidth() - 219 - 14 - 360, 52, 360, 22);
}
