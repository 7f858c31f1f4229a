#pragma once

#include "ui/style/DefaultLookAndFeel.h"

namespace x47263_ui
{
/** The program file browser's rows: an icon for the kind of row, the name, and the size and
    date of files where the row is wide enough. Text in the font library's typeface, so
    folder names in any language are drawn. */
class FileBrowserLookAndFeel : public DefaultLookAndFeel
{
public:
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory,
                             bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    /** Rows at least this wide show the size and date columns. */
    static constexpr int widthForColumns = 400;
    static constexpr int iconWidth = 22;
    static constexpr int rowHeight = 22;

    /** Colour of the badge that tells the file kinds apart (transparent for other files). */
    static juce::Colour kindColour (const juce::File& file);
};
} // namespace x47263_ui
