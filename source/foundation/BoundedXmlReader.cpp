/*
 * Parses XML with expat into a juce::XmlElement tree under limits on bytes, depth and nodes. The
 * string and file overloads hand their bytes to the byte overload, which makes a TreeBuilder for
 * that one parse and feeds expat the whole text in a single call. Expat's callbacks collect text
 * and finished children on a stack of open elements, until the document element closes or
 * something is refused. The caller gets the tree or null, with the reason left in outcome.
 */
#include "foundation/BoundedXmlReader.h"
#include "foundation/RegularFile.h"

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <vector>

namespace data
{
namespace
{
// The framework compares attributes by walking the element's list, so one element with
// thousands of them would cost quadratic time.
constexpr int maxAttributesPerElement = 256;

/** Builds the element tree from expat's callbacks. Children are collected per open element
    and attached when it closes, so each append costs the same however many siblings there are. */
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser parserToUse, const BoundedXmlReader::Limits& limitsToUse) : parser (parserToUse), limits (limitsToUse)
    {
        // Expat keeps this address and passes it to each handler, so the builder must stay where
        // it is until XML_Parse has returned.
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetCdataSectionHandler (parser, startCdata, endCdata);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        XML_SetEntityDeclHandler (parser, entityDeclaration);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    // Set only when the document element closes, so a document that is cut short leaves it null.
    std::unique_ptr<juce::XmlElement> root;
    BoundedXmlReader::Outcome failure = BoundedXmlReader::Outcome::ok;

private:
    struct Frame
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = of (userData);

        // Expat may still deliver some callbacks after XML_StopParser, so the flag is tested
        // before the tree is touched.
        if (self.stopped)
            return;

        // Text read so far belongs to the parent and must become its child before this element
        // opens, or the order of text and elements would be lost.
        self.flushText();

        // The stack holds the open ancestors: with maxDepth 64, an element inside 63 others is
        // accepted and one inside 64 is refused.
        if ((int) self.stack.size() >= self.limits.maxDepth)
            return self.stop (BoundedXmlReader::Outcome::tooDeep);

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        int numAttributes = 0;

        for (auto** attribute = attributes; attribute[0] != nullptr; attribute += 2)
        {
            // Attributes draw on the same budget as elements and texts: an element with two
            // attributes costs three nodes. The 257th attribute stops the parse whatever is left
            // of the budget.
            if (++numAttributes > maxAttributesPerElement || ! self.countNode())
                return self.stop (BoundedXmlReader::Outcome::tooManyNodes);

            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attribute[0])), juce::String::fromUTF8 (attribute[1]));
        }

        if (! self.countNode())
            return self.stop (BoundedXmlReader::Outcome::tooManyNodes);

        self.stack.push_back ({std::move (element), {}});
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = of (userData);

        if (self.stopped || self.stack.empty())
            return;

        self.flushText();

        auto frame = std::move (self.stack.back());
        self.stack.pop_back();

        // Prepending takes constant time where appending would walk the siblings, so the children
        // go in last to first: a, b, c are prepended as c, b, a and end up in document order.
        for (auto child = frame.children.rbegin(); child != frame.children.rend(); ++child)
            frame.element->prependChildElement (child->release());

        if (! self.stack.empty())
        {
            self.stack.back().children.push_back (std::move (frame.element));
            return;
        }

        // The document element is complete; whatever follows it is not read.
        self.root = std::move (frame.element);
        self.stopped = true;
        XML_StopParser (self.parser, XML_FALSE);
    }

    static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
    {
        auto& self = of (userData);

        // Expat may split one run of text over several calls, so the pieces are joined here until
        // the next tag or CDATA boundary flushes them.
        if (! self.stopped && ! self.stack.empty())
            self.text.append (text, (size_t) length);
    }

    static void XMLCALL startCdata (void* userData)
    {
        auto& self = of (userData);

        if (! self.stopped)
        {
            // Flushed before the flag changes, so white space ahead of the section is still judged
            // as ordinary text and dropped.
            self.flushText();
            self.inCdata = true;
        }
    }

    static void XMLCALL endCdata (void* userData)
    {
        auto& self = of (userData);

        if (! self.stopped)
        {
            // Flushed while inCdata is still set, so a section holding only white space, or
            // nothing at all, gives a text element too.
            self.flushText();
            self.inCdata = false;
        }
    }

    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        // Expat calls this before it reads the internal subset, so the parse ends before any
        // entity there is declared.
        of (userData).stop (BoundedXmlReader::Outcome::declarations);
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                                           const XML_Char*, const XML_Char*)
    {
        of (userData).stop (BoundedXmlReader::Outcome::declarations);
    }

    // The limit itself is still allowed: with maxNodes 65536, the 65537th node is the first to
    // fail.
    bool countNode() { return ++numNodes <= limits.maxNodes; }

    void stop (BoundedXmlReader::Outcome why)
    {
        // The first reason is kept; a later one would only be a consequence of callbacks that
        // still arrive.
        if (stopped)
            return;

        failure = why;
        stopped = true;
        XML_StopParser (parser, XML_FALSE);
    }

    // Text between elements becomes a text element unless it is only white space; a CDATA
    // section always does.
    void flushText()
    {
        const bool keep =
            inCdata || std::any_of (text.begin(), text.end(), [] (char c) { return ! juce::CharacterFunctions::isWhitespace (c); });

        if (keep && ! stack.empty())
        {
            if (! countNode())
                return stop (BoundedXmlReader::Outcome::tooManyNodes);

            stack.back().children.emplace_back (
                juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int) text.size())));
        }

        text.clear();
    }

    XML_Parser parser;
    const BoundedXmlReader::Limits& limits;
    std::vector<Frame> stack;
    std::string text;
    bool inCdata = false;
    bool stopped = false;
    int numNodes = 0;
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const void* bytes, size_t numBytes)
{
    const auto* chars = static_cast<const char*> (bytes);
    // A null pointer is accepted together with a length of zero, as strnlen is then not called.
    const auto length = numBytes == 0 ? 0 : strnlen (chars, numBytes);

    if (length > limits.maxBytes)
    {
        outcome = Outcome::tooLarge;
        return {};
    }

    // The encoding given here overrides any declaration in the document.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
    {
        outcome = Outcome::malformed;
        return {};
    }

    TreeBuilder builder (parser.get(), limits);
    // The status is not used, because stopping at the end of the document element also makes expat
    // report an error; builder.root tells whether a tree was finished. Empty text has no document
    // element and ends as malformed.
    XML_Parse (parser.get(), length > 0 ? chars : "", (int) length, XML_TRUE);

    if (builder.root != nullptr)
    {
        outcome = Outcome::ok;
        return std::move (builder.root);
    }

    outcome = builder.failure != Outcome::ok ? builder.failure : Outcome::malformed;
    return {};
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::String& text)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::File& file)
{
    juce::MemoryBlock bytes;
    const auto loaded = file::loadRegularFile (file, (juce::int64) limits.maxBytes, bytes);

    if (! loaded.ok())
    {
        // A file that is missing or cannot be opened counts as malformed too. The size limit here
        // covers the whole file, including whatever follows a zero byte.
        outcome = loaded.tooLarge ? Outcome::tooLarge : Outcome::malformed;
        return {};
    }

    return parse (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* bytes, size_t numBytes)
{
    // The reader is a temporary, so its outcome is lost and null is the only sign of failure.
    return BoundedXmlReader().parse (bytes, numBytes);
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text)
{
    return BoundedXmlReader().parse (text);
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::File& file)
{
    return BoundedXmlReader().parse (file);
}
} // namespace data
