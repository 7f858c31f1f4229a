/*
 * Checks an XML reader that returns a tree, or null together with an outcome that gives the
 * reason. Ordinary documents must give the same tree as JUCE's own parser, compared through the
 * text that describe makes of both. Documents with declarations, or with too much depth, size or
 * too many nodes, must be refused with the matching outcome, while input exactly at the depth and
 * node limits passes. The last test feeds hostile files to the preferences and the preset registry
 * and expects both to act as if nothing was stored.
 */
#include "application/PreferencesData.h"
#include "foundation/BoundedXmlReader.h"
#include "file/PresetFileManager.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using data::BoundedXmlReader;
using Outcome = BoundedXmlReader::Outcome;
using namespace testing_support;

namespace
{
// The tree as text, so two parsers' results compare as a whole.
juce::String describe (const juce::XmlElement* element)
{
    // Two failed parses would both read "(none)" and compare as equal, so the comparison test also
    // checks the outcome.
    if (element == nullptr)
        return "(none)";

    // The quotes make leading and trailing spaces visible, so a parser that trims text differs
    // here.
    if (element->isTextElement())
        return "'" + element->getText() + "'";

    // For example, an element a with attribute x of 1 and the text hi becomes a[x=1;]('hi',).
    // Attributes and children keep their order, so a different order counts as a difference.
    juce::String text = element->getTagName() + "[";

    for (int i = 0; i < element->getNumAttributes(); ++i)
        text << element->getAttributeName (i) << "=" << element->getAttributeValue (i) << ";";

    text << "](";

    for (auto* child : element->getChildIterator())
        text << describe (child) << ",";

    return text + ")";
}
} // namespace

TEST (BoundedXmlReader, ReadsWhatTheFrameworkParserReads)
{
    // Documents of the kinds the program reads and writes, and the constructs they may hold.
    const char* const documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VexaMSLibrarian_Data>\r\n  <Product>zundra qx</Product>\r\n"
        "  <Contents NumProgramData=\"1\" NumPresetInformation=\"0\">\r\n    <ProgramData>\r\n"
        "      <Information>Prog_000.prog_info</Information>\r\n    </ProgramData>\r\n  </Contents>\r\n</VexaMSLibrarian_Data>\r\n",
        "<zundra_ProgramInformation><Programmer>A &amp; B &lt;c&gt; &#x65E5;&#26412;</Programmer><Comment/></zundra_ProgramInformation>",
        "<PreferencesData><AutoReceive Value=\"1\"/><MidiInPort Value='Port &quot;1&quot;'/></PreferencesData>",
        "<a>  leading and trailing  <b/>  </a>",
        "<a><![CDATA[<not> & an element]]></a>",
        "<a>before <!-- a comment --> after</a>",
        "<a><?pi data?><b>\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e</b></a>",
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>read as UTF-8</a>",
        "<a/>trailing text after the document element",
    };

    for (const auto* document : documents)
    {
        SCOPED_TRACE (document);
        // The literals hold UTF-8 bytes, among them Japanese text, so they are decoded explicitly.
        const auto text = juce::String::fromUTF8 (document);
        BoundedXmlReader reader;
        const auto ours = reader.parse (text);
        EXPECT_EQ (reader.getOutcome(), Outcome::ok);
        // The framework's result is the reference, so no expected tree has to be written out by
        // hand.
        EXPECT_EQ (describe (ours.get()), describe (juce::parseXML (text).get()));
    }
}

TEST (BoundedXmlReader, RefusesWhatCouldExhaustMemoryOrStack)
{
    // As the cases below show, these are a size of 1000, a depth of 8 and 50 nodes.
    const BoundedXmlReader::Limits small{1000, 8, 50};

    // Cases with the small limits go just past one of them: 50 children and their parent make 51
    // nodes, and 1000 letters with the 7 characters of the tags make 1007.
    const struct
    {
        const char* name;
        juce::String text;
        BoundedXmlReader::Limits limits;
        Outcome outcome;
    } cases[] = {
        {"entity bomb", entityBomb ("a", "BOMB"), BoundedXmlReader::defaultLimits, Outcome::declarations},
        {"external entity", externalEntity ("a", "BOMB"), BoundedXmlReader::defaultLimits, Outcome::declarations},
        {"DTD without entities", "<!DOCTYPE a><a/>", BoundedXmlReader::defaultLimits, Outcome::declarations},
        {"undeclared entity", "<a>&lol;</a>", BoundedXmlReader::defaultLimits, Outcome::malformed},
        {"100,000 levels", deeplyNested ("a", "x"), BoundedXmlReader::defaultLimits, Outcome::tooDeep},
        {"depth 9 of 8", deeplyNested ("a", "x", 8), small, Outcome::tooDeep},
        {"too many elements", "<a>" + juce::String::repeatedString ("<b/>", 50) + "</a>", small, Outcome::tooManyNodes},
        {"too many attributes",
         "<a " +
             []
             {
                 juce::String s;
                 // The names x0 to x299 all differ, so the number of attributes is the reason for
                 // the refusal and not a repeated name.
                 for (int i = 0; i < 300; ++i)
                     s << "x" << i << "='1' ";
                 return s;
             }() +
             "/>",
         BoundedXmlReader::defaultLimits, Outcome::tooManyNodes},
        {"over the size limit", "<a>" + juce::String::repeatedString ("x", 1000) + "</a>", small, Outcome::tooLarge},
        {"unclosed", "<a><b></a>", BoundedXmlReader::defaultLimits, Outcome::malformed},
        {"empty", "", BoundedXmlReader::defaultLimits, Outcome::malformed},
        {"not XML", "hello", BoundedXmlReader::defaultLimits, Outcome::malformed},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BoundedXmlReader reader (c.limits);
        EXPECT_EQ (reader.parse (c.text), nullptr);
        EXPECT_EQ (reader.getOutcome(), c.outcome);
    }

    // The limits themselves are allowed.
    BoundedXmlReader reader (small);
    // An argument of 7 gives depth 8, the deepest allowed; the case above passes 8 and is refused
    // at depth 9.
    EXPECT_NE (reader.parse (deeplyNested ("a", "x", 7)), nullptr) << "depth 8";
    // 49 children and their parent make exactly 50. The same reader has just parsed another
    // document, so this also needs the node count to start afresh with each parse.
    EXPECT_NE (reader.parse ("<a>" + juce::String::repeatedString ("<b/>", 49) + "</a>"), nullptr) << "50 nodes";
}

TEST (BoundedXmlReader, ReadsBytesUpToATerminatorAndFilesUpToTheLimit)
{
    // sizeof covers the text behind the zero byte too, so the parser has to stop at the zero by
    // itself to get just one element.
    const char bytes[] = "<a>text</a>\0garbage after the terminator";
    EXPECT_EQ (describe (data::parseBoundedXml (bytes, sizeof (bytes)).get()), "a[]('text',)");

    TemporaryFolder folder;
    const auto file = folder / "big.xml";
    // 2007 characters: over the limit of 1000 given to the reader below, yet accepted when the
    // same file is read with the default limits.
    file.replaceWithText ("<a>" + juce::String::repeatedString ("x", 2000) + "</a>");
    BoundedXmlReader reader ({1000, 8, 50});
    EXPECT_EQ (reader.parse (file), nullptr);
    EXPECT_EQ (reader.getOutcome(), Outcome::tooLarge);
    EXPECT_NE (data::parseBoundedXml (file), nullptr);
    // A file that does not exist gives null, like a refused one.
    EXPECT_EQ (data::parseBoundedXml (folder / "missing.xml"), nullptr);
}

// Preferences and the preset registry come from files anyone can edit: a hostile one is
// read as no file at all.
TEST (BoundedXmlReader, HostilePreferencesAndRegistryStartEmpty)
{
    for (const auto& text : {entityBomb ("PreferencesData", "<AutoReceive Value=\"BOMB\"/>"), deeplyNested ("PreferencesData", "")})
    {
        TemporaryFolder folder;
        const auto file = folder / "PreferencesData.xml";
        file.replaceWithText (text);
        x47263_preferences::PreferencesData preferences (file);
        // The second argument is the fallback. Getting both fallbacks back, true here and
        // "default" below, shows that no value was taken from the file.
        EXPECT_TRUE (preferences.getBool ("AutoReceive", true));
        EXPECT_EQ (preferences.getString ("AutoReceive", "default"), "default");
    }

    for (const auto& text : {entityBomb ("Zundra_PresetInformation", "<Preset><DataID>BOMB</DataID><File>x</File></Preset>"),
                             deeplyNested ("Zundra_PresetInformation", "")})
    {
        TemporaryFolder folder;
        (folder / "Preset Data").createDirectory();
        (folder / "Preset Data").getChildFile ("PresetFileInformation.xml").replaceWithText (text);
        // Built after the file is written, so it meets the hostile registry when it starts.
        x47263_file::PresetFileManager manager (folder / "Preset Data");
        // The registry can still be asked for, but has no children; a single accepted Preset
        // element would be one.
        EXPECT_EQ (manager.getRegistry().getNumChildElements(), 0);
    }
}
