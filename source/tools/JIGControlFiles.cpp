/*
 * Loads the inspection data and turns every failure into an empty result instead of an error.
 * Descriptions and parameter rows both come through readText and are then cut up by their own
 * splitter, while pictures are loaded whole and pass jpegSize before they are decoded. Nothing is
 * kept between calls. An entry's position in a list is its inspection number, so the splitters
 * keep blank lines as entries.
 */
#include "tools/JIGControlFiles.h"
#include "foundation/RegularFile.h"
#include <string>

namespace x47263_ui
{
juce::File JIGControlFiles::pictureFile (const juce::File& folder, int pictureNumber, int inspectionNumber)
{
    // Numbers are not padded: picture 2 of number 7 is fig2_7.jpg.
    return folder.getChildFile ("fig" + juce::String (pictureNumber) + "_" + juce::String (inspectionNumber) + ".jpg");
}

juce::String JIGControlFiles::readText (const juce::File& file)
{
    file::OpenOutcome outcome;
    auto in = file::RegularFileInputStream::open (file, outcome);

    if (in == nullptr)
        return {};

    juce::MemoryBlock bytes;
    // The lower limit matters as much as the upper one: a negative count would make the call read
    // to the end of the stream, whatever its size.
    in->readIntoMemoryBlock (bytes, (ssize_t) juce::jlimit ((juce::int64) 0, maxTextFileBytes, in->getTotalLength()));
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

// Characters gather in a UTF-32 buffer whose size is their count, so the length limit is cheap to
// test. Text past the limit is dropped, yet quotes and line breaks are still followed, which keeps
// later entries in place. The input "say ""hi""" becomes say "hi".
juce::StringArray JIGControlFiles::splitDescriptions (const juce::String& text)
{
    juce::StringArray entries;
    std::u32string current;
    bool quoted = false;

    const auto finishEntry = [&] {
        entries.add (juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (current.c_str()))));
        current.clear();
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty() && entries.size() < numInspectionNumbers;)
    {
        const auto c = p.getAndAdvance();

        // Only the carriage return is dropped; the line feed is handled on the next turn, so
        // breaks inside quotes also end up as a single line feed.
        if (c == '\r' && *p == '\n') // files written on Windows
            continue;

        if (c == '"')
        {
            if (quoted && *p == '"')
            {
                // Steps over the second quote of the pair and leaves quoted set, as the quoted
                // stretch goes on.
                ++p;

                if (current.size() < (size_t) maxDescriptionCharacters)
                    current += U'"';
            }
            else
            {
                quoted = ! quoted;
            }
        }
        else if (c == '\n' && ! quoted)
        {
            // A blank line adds an empty entry, so the descriptions after it keep their numbers.
            finishEntry();
        }
        else if (current.size() < (size_t) maxDescriptionCharacters)
        {
            current += (char32_t) c;
        }
    }

    // The last line may lack a line break; with nothing gathered there is no entry to add.
    if (! current.empty() && entries.size() < numInspectionNumbers)
        finishEntry();

    return entries;
}

int JIGControlFiles::parameterValue (const juce::String& piece)
{
    auto p = piece.getCharPointer();

    while (! p.isEmpty() && (p.isWhitespace() || *p == '"'))
        ++p;

    int value = 0;

    // Reduced as it goes, which keeps the low 8 bits of any length of digits exact.
    for (; ! p.isEmpty() && p.isDigit(); ++p)
        value = (value * 10 + (int) (*p - '0')) & 0xFF;

    return value;
}

std::vector<std::vector<int>> JIGControlFiles::splitParameterRows (const juce::String& text)
{
    std::vector<std::vector<int>> rows ((size_t) numInspectionNumbers);
    auto p = text.getCharPointer();

    // The pointer p runs on from row to row, each taking one line; once the text is used up the
    // remaining rows stay empty.
    for (auto& row : rows)
    {
        juce::String piece;
        bool quoted = false;
        bool lineHasText = false;

        const auto finishPiece = [&] {
            if (row.size() < maxRowValues)
                row.push_back (parameterValue (piece));

            piece.clear();
        };

        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();

            // Ends the row even inside quotes, so an unclosed quote affects its own line only.
            if (c == '\n')
                break;

            lineHasText = true;

            // Quotes only shield commas and are not kept: 1,"2,3",4 gives 1, 2, 4. When a row or
            // piece is full its characters are dropped, but the line is still read to its end so
            // the next row starts correctly.
            if (c == '"')
                quoted = ! quoted;
            else if (c == ',' && ! quoted)
                finishPiece();
            else if (row.size() < maxRowValues && piece.length() < 32)
                piece += juce::String::charToString (c);
        }

        // The last value has no comma after it and is added here; 1,2, therefore gives 1, 2, 0.
        if (lineHasText)
            finishPiece();
    }

    return rows;
}

juce::StringArray JIGControlFiles::readDescriptions (const juce::File& folder)
{
    const auto file = descriptionFile (folder);
    return file.existsAsFile() ? splitDescriptions (readText (file)) : juce::StringArray();
}

std::vector<std::vector<int>> JIGControlFiles::readParameterRows (const juce::File& folder)
{
    const auto file = parameterFile (folder);
    return file.existsAsFile() ? splitParameterRows (readText (file)) : std::vector<std::vector<int>>();
}

std::optional<juce::Point<int>> JIGControlFiles::jpegSize (const void* data, size_t size)
{
    const auto* d = static_cast<const uint8_t*> (data);

    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return {};

    size_t pos = 2;

    // Four bytes must remain: the marker's two and the two of the length read further down.
    while (pos + 4 <= size)
    {
        if (d[pos] != 0xFF)
            return {};

        const auto marker = d[pos + 1];

        if (marker == 0xFF) // fill byte
        {
            ++pos;
            continue;
        }

        pos += 2;

        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) // markers without a segment
            continue;

        if (marker == 0xD9 || marker == 0xDA) // image end or scan start before any frame header
            return {};

        // Big-endian and counting its own two bytes. A segment at offset 2 with length 16 has its
        // length at 4, so the next marker is at 4 + 16 = 20.
        const size_t length = ((size_t) d[pos] << 8) | d[pos + 1];

        if (length < 2)
            return {};

        // C4, C8 and CC lie within the range of frame headers but mark Huffman tables, a reserved
        // code and arithmetic coding settings.
        const bool isFrameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;

        if (isFrameHeader)
        {
            if (length < 8 || pos + 7 > size)
                return {};

            // After the length and one precision byte comes the height, then the width; the bytes
            // 01 2C mean 300.
            const int height = (d[pos + 3] << 8) | d[pos + 4];
            const int width = (d[pos + 5] << 8) | d[pos + 6];
            return juce::Point<int> (width, height);
        }

        pos += length;
    }

    return {};
}

juce::Image JIGControlFiles::readPicture (const juce::File& file, juce::Rectangle<int> area)
{
    juce::MemoryBlock bytes;

    if (! file::loadRegularFile (file, maxPictureFileBytes, bytes).ok())
        return {};

    // The decoder allocates what the header declares, so the header is checked first.
    const auto declared = jpegSize (bytes.getData(), bytes.getSize());

    // Both limits are needed: 10000 x 10000 passes the side limit but has 100 million pixels,
    // while 5000 x 5000 is just allowed.
    if (! declared || declared->x <= 0 || declared->y <= 0 || declared->x > maxPictureSide || declared->y > maxPictureSide
        || (juce::int64) declared->x * declared->y > maxPicturePixels)
        return {};

    juce::MemoryInputStream in (bytes, false);
    auto image = juce::JPEGImageFormat().decodeImage (in);

    if (! image.isValid())
        return {};

    // The smaller ratio fits both sides: 756 x 400 in 378 x 265 takes 0.5 and becomes 378 x 200.
    // Small pictures are enlarged, and a very thin one keeps at least one pixel.
    const auto scale = juce::jmin ((double) area.getWidth() / image.getWidth(), (double) area.getHeight() / image.getHeight());
    const auto width = juce::jmax (1, juce::roundToInt (image.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt (image.getHeight() * scale));

    return width == image.getWidth() && height == image.getHeight()
               ? image
               : image.rescaled (width, height, juce::Graphics::highResamplingQuality);
}
} // namespace x47263_ui
