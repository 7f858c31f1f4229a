/*
 * Tests how library and preset data hold their programs, and how the current program follows a
 * selection. The LibraryData tests send containers through serialize and deserialize and probe
 * slot numbers just outside the range. The CurrentProgram tests choose a source and index, then
 * watch two outlets: the hand-over, which happens during the call, and the observer, which hears
 * of it only once messages are pumped. Those tests share the document and data centre singletons,
 * so the fixture resets both first.
 */
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/LibraryData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using x47263_data::LibraryData;
using x47263_data::ProgramData;

namespace
{
// The name is passed as a pointer and length without the terminator. Apart from name and author
// the program keeps its default contents.
ProgramData named (const char* name, const char* author = "")
{
    ProgramData program;
    program.setNameBytes ({ name, strlen (name) });
    program.getInformation().Programmer = author;
    return program;
}

// Takes a list of pairs and not a map because the same tag occurs repeatedly and the order of the
// sections decides which slot each program fills. finish() comes last and gives the container its
// own tag.
data::SerializedData libraryContainer (const std::vector<std::pair<juce::String, ProgramData>>& sections)
{
    data::SerializedData result;
    data::SerializedSectionDataWriter writer (result);

    for (const auto& [tag, program] : sections)
        writer.addSection (tag, program.serialize().getBlock());

    writer.finish ("zdrLibD");
    return result;
}

struct CountingObserver : x47263_data::CurrentProgramDataObserver
{
    void currentProgramDataChanged() override { ++count; }
    int count = 0;
};

struct RecordingHandOver : x47263_data::CurrentProgramHandOver
{
    // Stores a copy, so a later edit of the source program cannot change what a test finds here.
    void handOverCurrentProgram (const ProgramData& program) override { received.push_back (program); }
    std::vector<ProgramData> received;
};
} // namespace

TEST (LibraryData, RoundTripsAllFourteenSlots)
{
    LibraryData library;

    for (int slot = 0; slot < 14; ++slot)
        library.getProgram (slot) = named (("P" + juce::String (slot)).toRawUTF8(), "by me");

    LibraryData copy;
    ASSERT_TRUE (copy.deserialize (library.serialize()));
    EXPECT_EQ (copy, library);
}

TEST (LibraryData, SectionsFillSlotsInOrder)
{
    std::vector<std::pair<juce::String, ProgramData>> fifteen;

    // Programs N0 to N13 fill the 14 slots, and N14 is the one too many.
    for (int i = 0; i < 15; ++i)
        fifteen.push_back ({ "zdrLibP", named (("N" + juce::String (i)).toRawUTF8()) });

    struct Case
    {
        const char* what;
        data::SerializedData container;
        std::vector<const char*> expectedNames;
        const char* printed;
    };

    // Only zdrLibP sections count as programs. In the second case A goes to slot 0, the foreign
    // section is passed over and B goes to slot 1, not 2.
    const Case cases[] = {
        { "three sections leave the rest initial",
          libraryContainer ({ { "zdrLibP", named ("A") }, { "zdrLibP", named ("B") }, { "zdrLibP", named ("C") } }),
          { "A", "B", "C", "init", "init", "init", "init", "init", "init", "init", "init", "init", "init", "init" }, "" },
        { "a foreign section does not advance the slot",
          libraryContainer ({ { "zdrLibP", named ("A") }, { "zdrXxxx", named ("X") }, { "zdrLibP", named ("B") } }),
          { "A", "B", "init", "init", "init", "init", "init", "init", "init", "init", "init", "init", "init", "init" }, "" },
        { "a fifteenth section goes to the spare", libraryContainer (fifteen),
          { "N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10", "N11", "N12", "N13" }, "Program Number Error: 14\n" },
    };

    for (const auto& c : cases)
    {
        LibraryData library;

        // Old contents in all the slots show what deserialize resets: a slot without a section
        // gets the initial sound and name, but keeps its author text.
        for (int slot = 0; slot < 14; ++slot)
            library.getProgram (slot) = named ("old", "kept");

        CaptureStdout();
        ASSERT_TRUE (library.deserialize (c.container)) << c.what;
        // Fetching the text also ends the capture. This has to happen in each round, because
        // googletest allows one stdout capture at a time.
        EXPECT_EQ (GetCapturedStdout(), c.printed) << c.what;

        for (int slot = 0; slot < 14; ++slot)
            EXPECT_EQ (library.getProgram (slot).getName(), c.expectedNames[(size_t) slot]) << c.what << " slot " << slot;

        // Slot 13 is enough to show both outcomes: in the first two cases no section reaches it
        // and "kept" survives, while in the third N13 brings its own author text.
        EXPECT_EQ (library.getProgram (13).getInformation().Programmer, juce::String (c.expectedNames[13]) == "init" ? "kept" : "")
            << c.what << ": texts of slots without a section stay";
    }
}

TEST (LibraryData, RefusesOtherContainersAndBadPrograms)
{
    LibraryData library;
    EXPECT_FALSE (library.deserialize (named ("P").serialize())) << "a program container is not a library";

    data::SerializedData bad;
    data::SerializedSectionDataWriter writer (bad);
    const char junk[] = "junk";
    // The tag and the outer container are valid here, so the refusal comes from the program data
    // inside.
    writer.addSection ("zdrLibP", junk, sizeof (junk));
    writer.finish ("zdrLibD");
    EXPECT_FALSE (library.deserialize (bad));
}

TEST (LibraryData, OutOfRangeSlotsUseTheSpareAndPrintOneLine)
{
    LibraryData library;
    CaptureStdout();
    // Both indexes lead to the same spare program: what is written through -1 is read back through
    // 14. The cast selects the const overload, which prints its line too.
    library.getProgram (-1) = named ("spare");
    const auto& spare = static_cast<const LibraryData&> (library).getProgram (14);
    EXPECT_EQ (GetCapturedStdout(), "Program Number Error: -1\nProgram Number Error: 14\n");
    EXPECT_EQ (spare.getName(), "spare");

    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ (library.getProgram (slot).getName(), "init");

    // Seven slots per letter, numbered from 1: slot 13 is 13 / 7 = 1, hence B, and 13 % 7 + 1 = 7.
    EXPECT_EQ (LibraryData::getSlotName (0), "A1");
    EXPECT_EQ (LibraryData::getSlotName (6), "A7");
    EXPECT_EQ (LibraryData::getSlotName (7), "B1");
    EXPECT_EQ (LibraryData::getSlotName (13), "B7");
}

TEST (PresetData, SparePresetAndSpareProgram)
{
    x47263_data::PresetLibrary presets;
    x47263_data::PresetData one;
    one.getInformation().DataID = "ONE";
    presets.addPreset (one);

    // With one preset loaded only index 0 is valid, so these are the nearest wrong indexes on
    // either side.
    for (int index : { -1, 1 })
    {
        const auto& spare = presets.getPreset (index);
        EXPECT_TRUE (spare.getInformation().DataID.isEmpty()) << index;
        EXPECT_EQ (spare.getProgram (0).getBinary(), x47263_data::getInitialProgram());
        EXPECT_EQ (spare.getProgram (499).getBinary(), x47263_data::getInitialProgram());
    }

    CaptureStdout();
    // Valid program numbers end at 499. The assignment is accepted but must not spill into the
    // last real program.
    presets.getPreset (0).getProgram (500) = named ("lost");
    EXPECT_EQ (GetCapturedStdout(), "Preset Program Number Error: 500\n");
    EXPECT_EQ (presets.getPreset (0).getProgram (499).getName(), "init");
}

class CurrentProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        x47263_data::LibraryDocument::getInstance()->newLibrary();
        x47263_data::DataCenter::getInstance()->getPresetLibrary().clear();
        current.addListener (&observer);
        current.setHandOver (&handOver);
        // The resets above may have queued notifications. They are delivered first and the counter
        // is zeroed afterwards, so a test counts only what it causes itself.
        testing_support::pumpMessages();
        observer.count = 0;
    }

    // Must stay above current: members are initialised in declaration order, and current's
    // initialiser uses this object.
    ui::SelectedProgramStatus selection; // slot 0 alone, as at start
    x47263_data::CurrentProgramData current { *x47263_data::LibraryDocument::getInstance(), *x47263_data::DataCenter::getInstance(), selection };
    CountingObserver observer;
    RecordingHandOver handOver;
};

TEST_F (CurrentProgram, StartsOnTheSingleSelectedSlot)
{
    EXPECT_EQ (current.getSource(), x47263_data::CurrentProgramData::library);
    EXPECT_EQ (current.getProgramIndex(), 0);
    EXPECT_EQ (current.getPresetIndex(), -1);
}

TEST_F (CurrentProgram, HandsOverACopyAndNotifiesLater)
{
    auto* document = x47263_data::LibraryDocument::getInstance();
    document->setPrograms ("Test", { { 3, named ("Three", "Me") } });
    testing_support::pumpMessages();
    observer.count = 0;

    // The arguments are source, preset and program. The program is handed over before the call
    // returns, whereas the observer's count stays 0 until messages are pumped.
    current.setCurrentProgram (1, -1, 3);
    EXPECT_EQ (observer.count, 0);
    ASSERT_EQ (handOver.received.size(), 1u);
    EXPECT_EQ (handOver.received[0].getName(), "Three");
    EXPECT_EQ (handOver.received[0].getInformation().Programmer, "Me");

    testing_support::pumpMessages();
    EXPECT_EQ (observer.count, 1);

    document->setPrograms ("Test", { { 3, named ("Changed") } });
    EXPECT_EQ (handOver.received[0].getName(), "Three") << "a copy, not a reference";
}

TEST_F (CurrentProgram, IndexesThatNameNoProgramGiveTheDefault)
{
    x47263_data::PresetData preset;
    preset.getProgram (0) = named ("PresetProg");
    x47263_data::DataCenter::getInstance()->getPresetLibrary().addPreset (preset);

    struct Case
    {
        int source, preset, program;
        const char* expectedName;
        size_t handOvers;
    };

    // A library or preset source with a bad index still hands over a program, the default one.
    // Source 0 hands over nothing. Neighbouring cases end on the same "init" program and still
    // notify once each, so an equal result does not suppress the notification.
    const Case cases[] = {
        { 2, 0, 0, "PresetProg", 1 },
        { 2, 0, 500, "init", 1 }, // preset program 500: the default program
        { 2, 1, 0, "init", 1 },   // no such preset
        { 1, -1, 14, "init", 1 },
        { 0, -1, -1, "init", 0 }, // nothing is sent, but observers still hear of it
    };

    for (const auto& c : cases)
    {
        handOver.received.clear();
        observer.count = 0;
        current.setCurrentProgram (c.source, c.preset, c.program);
        EXPECT_EQ (current.getCurrentProgram().getName(), c.expectedName) << c.source << "/" << c.preset << "/" << c.program;
        EXPECT_EQ (handOver.received.size(), c.handOvers);
        testing_support::pumpMessages();
        EXPECT_EQ (observer.count, 1);
    }
}

TEST_F (CurrentProgram, LibraryChangesNotifyOnlyForALibraryProgram)
{
    auto* document = x47263_data::LibraryDocument::getInstance();

    for (int source : { 1, 2, 0 })
    {
        current.setCurrentProgram (source, source == 2 ? 0 : -1, 0);
        testing_support::pumpMessages();
        observer.count = 0;

        // The author text differs in each round, so the document really changes; the missing
        // notification for sources 2 and 0 is then due to the source alone.
        document->setProgramAuthor (0, "Author " + juce::String (source));
        testing_support::pumpMessages();
        EXPECT_EQ (observer.count, source == 1 ? 1 : 0) << "source " << source;
    }

    // The document outlives this test, so its edits are cleared away.
    document->newLibrary();
}
