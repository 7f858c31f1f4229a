/*
 * Paints one file browser row: a selection bar, an icon, the name and, on wide file rows, size and
 * date. A valid image from the caller wins over the drawn icons; otherwise folders get the folder
 * icon and files a page whose badge colour comes from the file name's ending. Nothing is kept
 * between calls, so each row depends on its arguments and the display's colours alone.
 */
#include "ui/filebrowser/FileBrowserLookAndFeel.h"
#include "file/ProgramFiles.h"
#include "ui/style/FontLibrary.h"

namespace x47263_ui
{
namespace
{
void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The body starts 18% down and is filled last, so it covers the lower part of the 30% high tab
    // and leaves only the tab's top showing.
    const auto body = area.withTrimmedTop (area.getHeight() * 0.18f);
    juce::Path tab;
    tab.addRoundedRectangle (area.getX(), area.getY(), area.getWidth() * 0.45f, area.getHeight() * 0.3f, 1.5f);
    g.setColour (juce::Colour (0xffb8a47a));
    g.fillPath (tab);
    g.setColour (juce::Colour (0xffd9c48f));
    g.fillRoundedRectangle (body, 1.5f);
}

void drawDocumentIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour badge)
{
    const float fold = area.getWidth() * 0.35f;
    juce::Path page;
    page.startNewSubPath (area.getX(), area.getY());
    page.lineTo (area.getRight() - fold, area.getY());
    page.lineTo (area.getRight(), area.getY() + fold);
    page.lineTo (area.getRight(), area.getBottom());
    page.lineTo (area.getX(), area.getBottom());
    page.closeSubPath();
    g.setColour (juce::Colour (0xffd3d3d3));
    g.fillPath (page);

    // Transparent is the sign for no badge, as kindColour returns it for other files; the page is
    // then left plain.
    if (! badge.isTransparent())
    {
        g.setColour (badge);
        g.fillRect (area.withTrimmedTop (area.getHeight() * 0.55f).reduced (0.0f, area.getHeight() * 0.08f));
    }
}
} // namespace

// Compares the end of the whole file name without regard to case, so no file is opened to find its
// kind.
juce::Colour FileBrowserLookAndFeel::kindColour (const juce::File& file)
{
    const auto name = file.getFileName();

    if (name.endsWithIgnoreCase (x47263_file::libraryFileExtension))
        return juce::Colour (0xff6fb7d9);
    if (name.endsWithIgnoreCase (x47263_file::programFileExtension))
        return juce::Colour (0xff5fcfa8);
    if (name.endsWithIgnoreCase (x47263_file::presetFileExtension))
        return juce::Colour (0xffe8906a);

    return juce::Colours::transparentBlack;
}

void FileBrowserLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename,
                                                 juce::Image* icon, const juce::String& fileSizeDescription,
                                                 const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int,
                                                 juce::DirectoryContentsDisplayComponent& display)
{
    auto* component = dynamic_cast<juce::Component*> (&display);
    // The list's own colours come first; this look and feel's are used only when the display is
    // not a component.
    const auto colour = [&] (int id) { return component != nullptr ? component->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    const auto iconArea = juce::Rectangle<float> (3.0f, 4.0f, (float) iconWidth - 8.0f, (float) height - 8.0f);

    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, iconWidth - 4, height - 4, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else if (isDirectory)
        drawFolderIcon (g, iconArea);
    else
        drawDocumentIcon (g, iconArea.reduced (1.5f, 0.0f), kindColour (file));

    auto* fonts = ui::FontLibrary::getInstance();
    // Folders never get the columns, however wide the row, so their names may use the full width.
    const bool columns = width >= widthForColumns && ! isDirectory;
    // At a width of 500 the size column starts at 310 and the date column at 380. The name then
    // runs from 24 to 306, clear of the size text.
    const int sizeX = juce::roundToInt ((float) width * 0.62f);
    const int dateX = sizeX + juce::roundToInt ((float) width * 0.14f);

    g.setColour (colour (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                        : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (fonts->makeFont ((float) height * 0.62f));
    g.drawText (filename, iconWidth + 2, 0, (columns ? sizeX : width) - iconWidth - 6, height, juce::Justification::centredLeft, true);

    if (! columns)
        return;

    g.setColour (juce::Colour (0xff9a9a9a));
    g.setFont (fonts->makeFont ((float) height * 0.5f));
    g.drawText (fileSizeDescription, sizeX, 0, dateX - sizeX - 6, height, juce::Justification::centredRight, true);
    g.drawText (fileTimeDescription, dateX, 0, width - dateX - 6, height, juce::Justification::centredRight, true);
}
} // namespace x47263_ui
