#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace data
{
/** The one way XML from outside (files, the clipboard, other programs) is read.

    Built on expat, which keeps its element stack on the heap, so no document can exhaust
    the stack however deep it nests. Documents with a DTD (and with it any entity
    declaration) are refused, so no entity can expand; so are documents over a size, depth
    or node limit, checked before and while parsing. The result is an ordinary
    juce::XmlElement tree as juce::parseXML would build it: whitespace-only text between
    elements dropped, other text and CDATA kept as text elements. Text after the document
    element is ignored, as the framework's parser does. The text is always read as UTF-8. */
class BoundedXmlReader
{
public:
    struct Limits
    {
        size_t maxBytes;
        int maxDepth;
        int maxNodes; ///< elements and text elements together
    };

    /** Far above any document the program writes (a preset manifest has about 1,500 nodes). */
    static constexpr Limits defaultLimits{4 * 1024 * 1024, 64, 65536};

    enum class Outcome
    {
        ok,
        tooLarge,
        tooDeep,
        tooManyNodes,
        declarations, ///< a DTD or entity declaration
        malformed
    };

    explicit BoundedXmlReader (Limits limitsToUse = defaultLimits) : limits (limitsToUse) {}

    /** Parses bytes up to the first zero byte (a terminator some containers store). */
    std::unique_ptr<juce::XmlElement> parse (const void* bytes, size_t numBytes);
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
    /** Reads no more of the file than the size limit allows. */
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

    /** Why the last parse gave nothing (ok after a success). */
    Outcome getOutcome() const noexcept { return outcome; }

private:
    Limits limits;
    Outcome outcome = Outcome::ok;
};

/** Shorthands for the default limits. */
std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* bytes, size_t numBytes);
std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text);
std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::File& file);
} // namespace data
