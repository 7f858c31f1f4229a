/*
 * Checks the program class at byte level: the texts shown for fixed offsets in its 80-byte binary,
 * the filtering of names, and the container form it is saved in. The helpers build containers by
 * hand, so loading can be tried with short, long, foreign and malformed sections. Tests with a
 * table of cases make a fresh program in the loop, so a case cannot inherit bytes from the one
 * before. The last test compares two programs and splits their differences into named fields and
 * leftover byte offsets.
 */
#include "data/LibraryData.h"
#include "data/ProgramComparison.h"
#include "data/ProgramData.h"

#include <functional>
#include <gtest/gtest.h>

using x47263_data::ProgramData;

namespace
{
// Writes the sections in the order given, then closes the container with the tag, so finish has to
// come after the last section. An empty list is valid and gives a container with no sections.
data::SerializedData programContainer (std::vector<std::pair<juce::String, juce::MemoryBlock>> sections, const juce::String& tag = "zdrProg")
{
    data::SerializedData result;
    data::SerializedSectionDataWriter writer (result);

    for (const auto& [sectionTag, payload] : sections)
        writer.addSection (sectionTag, payload);

    writer.finish (tag);
    return result;
}

// Fills byte i with i + 1, so a value tells its place: byte 9 holds 10 and byte 79 holds 80. Up to
// a size of 255 no byte is zero, which keeps copied bytes apart from zero filling.
juce::MemoryBlock sequence (size_t size)
{
    juce::MemoryBlock block (size);

    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (i + 1);

    return block;
}

// The length counts the terminating zero, since the information section is stored with one at its
// end.
juce::MemoryBlock text (const char* t) { return { t, strlen (t) + 1 }; }

ProgramData withTexts (const juce::String& programmer, const juce::String& comment)
{
    ProgramData program;
    program.getInformation().Programmer = programmer;
    program.getInformation().Comment = comment;
    return program;
}
} // namespace

TEST (ProgramData, NewProgramIsTheInitialProgram)
{
    const ProgramData program;
    EXPECT_EQ (program.getBinary()[0], 'P');
    EXPECT_EQ (program.getBinary()[76], 0x03);
    EXPECT_EQ (program.getName(), "init");
    EXPECT_EQ (program.getScaleText(), "8");
    EXPECT_EQ (program.getVco1ModeText(), "TRI.");
    EXPECT_EQ (program.getVco2ModeText(), "DUET");
    EXPECT_EQ (program.getRepeatText(), "OFF");
    EXPECT_TRUE (program.getInformation().Programmer.isEmpty());
}

TEST (ProgramData, DisplayFields)
{
    struct Case
    {
        int offset;
        int value;
        // A pointer to the getter lets one table cover three fields; the loop calls it on the
        // program whose byte it has just set.
        juce::String (ProgramData::*text)() const;
        const char* expected;
    };

    // Values inside and past the range are tried. Scale code 4 shows 2, while 5 and 0xFF both fall
    // back to 0. For the first mode 5 is still MUTE and 6 gives N.A.
    const Case cases[] = {
        { 56, 0, &ProgramData::getScaleText, "32" },      { 56, 4, &ProgramData::getScaleText, "2" },
        { 56, 5, &ProgramData::getScaleText, "0" },       { 56, 0xFF, &ProgramData::getScaleText, "0" },
        { 57, 2, &ProgramData::getVco1ModeText, "SAW" },  { 57, 5, &ProgramData::getVco1ModeText, "MUTE" },
        { 57, 6, &ProgramData::getVco1ModeText, "N.A." }, { 58, 3, &ProgramData::getVco2ModeText, "MOD3" },
        { 58, 5, &ProgramData::getVco2ModeText, "NOISE2" }, { 58, 200, &ProgramData::getVco2ModeText, "N.A." },
    };

    for (const auto& c : cases)
    {
        ProgramData program;
        program.getBinary()[(size_t) c.offset] = (juce::uint8) c.value;
        EXPECT_EQ ((program.*c.text)(), c.expected) << "offset " << c.offset << " value " << c.value;
    }
}

TEST (ProgramData, RepeatShowsTheTempoFromBits6To13)
{
    struct Case
    {
        juce::uint16 field;
        juce::uint8 repeat;
        const char* expected;
    };

    // The index is (field >> 6) & 0xFF. For 70 << 6, which is 0x1180, byte 42 gets 0x80 and byte
    // 43 gets 0x11, and index 70 shows 120. Indexes 0 and 1 show 30 and 31, so the tempo is not
    // simply index + 30. The 0xC000 case sets the two bits above the index, which must not change
    // it.
    const Case cases[] = {
        { 0x3FFF, 1, "360 BPM" }, // index 255
        { 70 << 6, 1, "120 BPM" },
        { 0x003F, 1, "30 BPM" },  // low bits are not part of the index
        { 0xC000 | (1 << 6), 1, "31 BPM" },
        { 70 << 6, 0, "OFF" },
    };

    for (const auto& c : cases)
    {
        ProgramData program;
        program.getBinary()[42] = (juce::uint8) (c.field & 0xff);
        program.getBinary()[43] = (juce::uint8) (c.field >> 8);
        // With 0 in this byte the text is OFF, whatever tempo the field holds.
        program.getBinary()[63] = c.repeat;
        EXPECT_EQ (program.getRepeatText(), c.expected) << std::hex << c.field;
    }
}

TEST (ProgramData, NameEndsAtZeroOrHighBitAndMayFillAll16Bytes)
{
    ProgramData program;
    program.setNameBytes ({ "ABCDEFGHIJKLMNOP", 16 });
    EXPECT_EQ (program.getName(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (program.getBinary()[32], 0x00) << "the byte after the name field is not touched";

    // The name starts at byte 16, so offset 20 is its fifth character. The high bit ends the name
    // there, and four letters are left although the bytes behind still hold text.
    program.getBinary()[20] = 0x80;
    EXPECT_EQ (program.getName(), "ABCD");
}

TEST (ProgramData, TypedNamesAreFiltered)
{
    struct Case
    {
        const char* typed;
        const char* stored; // nullptr: nothing is stored
    };

    // The first literal is in two pieces because the letters B and a are hex digits and would be
    // read as part of the escape before them. The long name is cut after 16 characters, the size
    // of the name field.
    const Case cases[] = {
        { "Deep\xe2\x80\x94"
          "Bass",
          "DeepBass" }, // an em dash is dropped, the words join
        { "Lead ~1", "Lead 1" },
        { "\xe3\x81\x82\xe3\x81\x84", nullptr }, // only disallowed characters
        { "init", nullptr },                      // same as the current name
        { "INIT", "INIT" },                       // compared with case
        { "A very long name that goes on", "A very long name" },
    };

    for (const auto& c : cases)
    {
        // The program is const: working out the bytes stores nothing, and setNameBytes is the
        // separate step that does.
        const ProgramData program;
        const auto bytes = program.nameBytesForTypedName (juce::String::fromUTF8 (c.typed));

        if (c.stored == nullptr)
        {
            EXPECT_FALSE (bytes.has_value()) << c.typed;
            continue;
        }

        ASSERT_TRUE (bytes.has_value()) << c.typed;
        EXPECT_EQ (bytes->toString(), c.stored);
    }
}

TEST (ProgramData, InformationXmlIsTheStandardForm)
{
    const auto program = withTexts ("Ann & Bo", "");
    // Compared character by character, so line ends, indentation and the blank line count. An
    // empty comment still gets its opening and closing tag.
    EXPECT_EQ (program.getInformation().toXmlText(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<zundra_ProgramInformation>\r\n"
               "  <Programmer>Ann &amp; Bo</Programmer>\r\n"
               "  <Comment></Comment>\r\n"
               "</zundra_ProgramInformation>\r\n");
}

TEST (ProgramData, SerializeRoundTripsBytesAndTexts)
{
    auto program = withTexts (juce::String::fromUTF8 ("Jos\xc3\xa9"), "line one\nline two <b>");

    // The bytes run from 255 down to 176, so the high bit is set throughout, the name field
    // included. The binary must travel unfiltered, unlike a typed name.
    for (size_t i = 0; i < 80; ++i)
        program.getBinary()[i] = (juce::uint8) (255 - i);

    const auto serialized = program.serialize();

    // Top header total = container size - 32, two items, padding.
    const auto* b = static_cast<const juce::uint8*> (serialized.getBlock().getData());
    // The total is stored low byte first.
    EXPECT_EQ ((size_t) (b[10] | b[11] << 8), serialized.getSize() - 32);
    EXPECT_EQ (b[20], 2);
    EXPECT_EQ (b[28] & b[29] & b[30] & b[31], 0xFF);
    EXPECT_EQ (b[serialized.getSize() - 1], 0) << "the information text ends with a zero byte";

    // The copy starts as the initial program with empty texts, so it can equal the source only
    // through loading.
    ProgramData copy;
    ASSERT_TRUE (copy.deserialize (serialized));
    EXPECT_EQ (copy, program);
}

TEST (ProgramData, DeserializeSectionRules)
{
    const auto xml = [] (const char* body) {
        return text ((juce::String ("<?xml version=\"1.0\"?>") + body).toRawUTF8());
    };

    struct Case
    {
        const char* what;
        data::SerializedData container;
        bool succeeds;
        std::function<void (const ProgramData&)> check;
    };

    // A check of nullptr leaves open what the program holds after bad information; just the
    // returned false is fixed. A wrong container tag is stricter and must leave the program as it
    // was.
    const Case cases[] = {
        { "10-byte binary fills the rest with zeros", programContainer ({ { "zdrPrgD", sequence (10) } }), true,
          [] (const ProgramData& p) {
              EXPECT_EQ (p.getBinary()[9], 10);
              for (size_t i = 10; i < 80; ++i)
                  EXPECT_EQ (p.getBinary()[i], 0) << i;
          } },
        { "100-byte binary keeps the first 80", programContainer ({ { "zdrPrgD", sequence (100) } }), true,
          [] (const ProgramData& p) { EXPECT_EQ (p.getBinary()[79], 80); } },
        { "no sections gives the initial program, texts kept", programContainer ({}), true,
          [] (const ProgramData& p) {
              EXPECT_EQ (p.getBinary(), x47263_data::getInitialProgram());
              EXPECT_EQ (p.getInformation().Programmer, "old");
          } },
        { "unknown tags are ignored", programContainer ({ { "zdrOther", sequence (3) }, { "zdrPrgD", sequence (80) } }), true,
          [] (const ProgramData& p) { EXPECT_EQ (p.getBinary()[0], 1); } },
        { "element names match without case; a missing child keeps its text",
          programContainer ({ { "zdrPrgI", xml ("<ZUNDRA_programinformation><PROGRAMMER>Kim</PROGRAMMER></ZUNDRA_programinformation>") } }),
          true,
          [] (const ProgramData& p) {
              EXPECT_EQ (p.getInformation().Programmer, "Kim");
              EXPECT_EQ (p.getInformation().Comment, "old comment");
          } },
        { "library tag refused, program untouched", programContainer ({ { "zdrPrgD", sequence (80) } }, "zdrLibD"), false,
          [] (const ProgramData& p) { EXPECT_EQ (p.getName(), "old"); } },
        { "wrong root of the information", programContainer ({ { "zdrPrgI", xml ("<Other/>") } }), false, nullptr },
        { "information that is not XML", programContainer ({ { "zdrPrgI", text ("not xml") } }), false, nullptr },
    };

    for (const auto& c : cases)
    {
        // The program starts with its own name and texts, so a case can tell kept values from
        // replaced ones.
        auto program = withTexts ("old", "old comment");
        program.setNameBytes ({ "old", 3 });
        EXPECT_EQ (program.deserialize (c.container), c.succeeds) << c.what;

        if (c.check)
            c.check (program);
    }
}

TEST (ProgramComparison, ChangesShowAsTheTablesFieldsOrAsTheBytesNoFieldShows)
{
    using x47263_data::ProgramComparison;
    namespace F = x47263_data::ProgramField;

    struct Case
    {
        const char* name;
        std::function<void (ProgramData&)> change;
        std::vector<const char*> fields;
        std::vector<int> bytes;
    };

    // With the name Pad, the byte at name + 15 lies behind the end of the visible text, so it
    // counts as a bare byte and not as a change of Name. The XOR changes a byte whatever it held
    // before.
    const Case cases[] {
        { "nothing", [] (ProgramData&) {}, {}, {} },
        { "a new name", [] (ProgramData& p) { p.setNameBytes ({ "Lead", 4 }); }, { "Name" }, {} },
        { "a byte after the name's end", [] (ProgramData& p) { p.getBinary()[F::name + 15] = 'x'; }, {}, { F::name + 15 } },
        { "the scale and a byte no column shows", [] (ProgramData& p) { p.getBinary()[F::scale] ^= 1; p.getBinary()[3] ^= 0x40; }, { "Scale" }, { 3 } },
        { "the author text", [] (ProgramData& p) { p.getInformation().Programmer = "someone"; }, { "Author" }, {} },
    };

    for (const auto& c : cases)
    {
        ProgramData before, after;
        before.setNameBytes ({ "Pad", 3 });
        after = before;
        c.change (after);

        const auto comparison = ProgramComparison::of (before, after);
        std::vector<const char*> differing;

        for (const auto& field : comparison.fields)
            if (field.differs())
                differing.push_back (field.name);

        // Converted to std::string because const char pointers would compare by address, not by
        // text.
        EXPECT_EQ (std::vector<std::string> (differing.begin(), differing.end()), std::vector<std::string> (c.fields.begin(), c.fields.end())) << c.name;
        EXPECT_EQ (comparison.otherBytes, c.bytes) << c.name;
        EXPECT_EQ (comparison.differs(), ! c.fields.empty() || ! c.bytes.empty()) << c.name;
    }
}
