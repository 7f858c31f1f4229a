#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>
#include <vector>

namespace x47263_ui
{
/** The inspection window's optional data files: descriptions, parameter rows and pictures.
    Service staff write them by hand, so every reader is bounded: no file can exhaust memory
    or hold up the window, and whatever does not read is simply absent. */
struct JIGControlFiles
{
    static constexpr int numInspectionNumbers = 48;

    /** Only this much of the description and parameter files is read. */
    static constexpr juce::int64 maxTextFileBytes = 1 << 20;

    /** A longer description is cut here; the box is 400 x 256 pixels. */
    static constexpr int maxDescriptionCharacters = 16384;

    /** Values kept per parameter row: one for each controller sent. */
    static constexpr size_t maxRowValues = 27;

    /** Pictures over this size, or declaring more pixels than this, are not decoded. */
    static constexpr juce::int64 maxPictureFileBytes = 16 << 20;
    static constexpr int maxPictureSide = 10000;
    static constexpr juce::int64 maxPicturePixels = 25'000'000;

    static juce::File descriptionFile (const juce::File& folder) { return folder.getChildFile ("descriptionList.txt"); }
    static juce::File parameterFile (const juce::File& folder) { return folder.getChildFile ("JIGControlValues.csv"); }
    static juce::File pictureFile (const juce::File& folder, int pictureNumber, int inspectionNumber);

    /** The first maxTextFileBytes of a file as text (UTF-8, UTF-16 with a byte order mark, or
        Windows-1252 when it is neither); empty when the file does not exist or cannot be read. */
    static juce::String readText (const juce::File& file);

    /** Entries separated by line breaks; a stretch in double quotes may hold line breaks, and a
        doubled quote inside it is a quote. The quotes themselves are not part of the text. At
        most numInspectionNumbers entries; a line break at the very end starts no entry. */
    static juce::StringArray splitDescriptions (const juce::String& text);

    /** numInspectionNumbers rows, one per line (missing lines give empty rows); values
        separated by commas outside double quotes. */
    static std::vector<std::vector<int>> splitParameterRows (const juce::String& text);

    /** The leading decimal digits of a piece (spaces and quotes before them skipped), low 8 bits;
        0 when it has none. */
    static int parameterValue (const juce::String& piece);

    static juce::StringArray readDescriptions (const juce::File& folder);
    static std::vector<std::vector<int>> readParameterRows (const juce::File& folder);

    /** Width and height a JPEG declares in its frame header; nothing when the bytes are not a
        JPEG or end before the frame header. */
    static std::optional<juce::Point<int>> jpegSize (const void* data, size_t size);

    /** A JPEG picture scaled to fit the area with its proportions kept; an invalid image when
        the file is missing, too large, not a JPEG or does not decode. */
    static juce::Image readPicture (const juce::File& file, juce::Rectangle<int> area);
};
} // namespace x47263_ui
