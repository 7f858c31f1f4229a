#include "application/SearchFolderPreferences.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/DataCenter.h"
#include "support/LibraryFixture.h"
#include "support/GuiTestSupport.h"
#include "support/ProgramFileFixtures.h"
#include "support/TestSupport.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/collection/CollectionKeeper.h"
#include "ui/search/ProgramSearchComponent.h"
#include "ui/search/IndexedProgramActions.h"
#include "file/ProgramFiles.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::makeProgram;

/** The search pane over a real index of a folder of its own, kept current by the real updater. */
struct ProgramSearchTest : ::testing::Test
{
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        testing_support::document().newLibrary();
        ASSERT_TRUE (files.createDirectory());
        ASSERT_TRUE (testing_support::writeLibrary (files.getChildFile ("bank.zdrlib"),
                                                    { makeProgram ("Quartz Bass", 1, "Ann Lee"), makeProgram ("Warm Pad", 2, "Quartz Collective"),
                                                      makeProgram ("Low End", 3, {}, juce::CharPointer_UTF8 ("\xe6\xb7\xb1\xe3\x81\x84\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9\xe3\x81\xae\xe9\x9f\xb3")) }));
        x47263_preferences::setFoldersToSearch ({ files });

        auto* keeper = ui::ProgramIndexKeeper::getInstance();
        keeper->setDatabaseFile (scratch.folder.getChildFile ("index.sqlite"));
        keeper->setCollectionFile (scratch.folder.getChildFile ("collection.sqlite"));
        ui::CollectionKeeper::getInstance()->setDatabaseFile (scratch.folder.getChildFile ("collection.sqlite"));
        keeper->start();
        ASSERT_TRUE (waitFor ([keeper] { return keeper->getProgress().upToDate; })) << "the first pass never ended";

        ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 2 });
        search.setSize (280, 500);
    }

    // Each test has an index of its own.
    void TearDown() override { delete ui::ProgramIndexKeeper::getExistingInstance(); }

    static bool waitFor (std::function<bool()> done, int milliseconds = 10000)
    {
        for (int waited = 0; waited < milliseconds && ! done(); waited += 10)
            testing_support::pumpMessages (10);

        return done();
    }

    /** Types the text as the user would and waits for the answer to it. */
    void type (const juce::String& text)
    {
        search.getField().setText (text, true);
        ASSERT_TRUE (ui::ProgramIndexKeeper::getInstance()->waitForQueries (5000));
        testing_support::pumpMessages (20);
    }

    std::vector<juce::String> resultNames() const
    {
        std::vector<juce::String> names;

        for (const auto& row : search.getResults().rows)
            names.push_back (row.name);

        return names;
    }

    testing_support::TemporaryFolder scratch;
    juce::File files = scratch.folder.getChildFile ("files");
    ui::ProgramSearchComponent search;
};
} // namespace

// Names before authors, comments in any language, what is shown and how many; Escape gives the
// pane back.
TEST_F (ProgramSearchTest, TypingShowsMatchesAcrossNamesAndAuthorsAndEscapeClears)
{
    EXPECT_FALSE (search.isSearching());

    type ("quartz");
    EXPECT_TRUE (search.isSearching());
    EXPECT_TRUE (search.getList().isVisible());
    ASSERT_EQ (resultNames(), (std::vector<juce::String> { "Quartz Bass", "Warm Pad" })) << "the name match first, then the author's";
    EXPECT_EQ (search.getResults().rows[0].positionLabel, "A1");
    EXPECT_EQ (search.getResults().rows[0].file, files.getChildFile ("bank.zdrlib"));
    EXPECT_EQ (search.getStatusText(), "2 programs");

    type (juce::CharPointer_UTF8 ("\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9"));
    ASSERT_EQ (resultNames(), (std::vector<juce::String> { "Low End" })) << "found by its Japanese comment";
    EXPECT_EQ (search.getResults().rows[0].positionLabel, "A3");

    type ("nothing like it");
    EXPECT_TRUE (resultNames().empty());
    EXPECT_EQ (search.getStatusText(), "No programs found");

    EXPECT_TRUE (search.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (search.isSearching());
    EXPECT_TRUE (search.getField().isEmpty());
    EXPECT_FALSE (search.getList().isVisible());
}

// Return loads the chosen result into the selected slot, read from its file, as one undo step;
// a result drags as the program of its file.
TEST_F (ProgramSearchTest, ReturnLoadsIntoTheSelectedSlotAndResultsDragAsTheirPrograms)
{
    auto& library = testing_support::library();
    const auto before = library.getProgram (2).getName();

    type ("warm");
    ASSERT_EQ (resultNames(), (std::vector<juce::String> { "Warm Pad" }));
    search.getList().selectRow (0);
    search.perform (ui::IndexedProgramActions::loadItem, 0);
    EXPECT_EQ (library.getProgram (2).getName(), "Warm Pad");

    auto undo = testing_support::history();
    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (library.getProgram (2).getName(), before);
    EXPECT_FALSE (undo->canUndo()) << "one step";

    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 2 }); // a row past the results is left out
    const ui::IndexedProgramDragItem dragged (search.getList().getModel()->getDragSourceDescription (rows));
    ASSERT_TRUE (dragged.isValid());
    ASSERT_EQ (dragged.getNumItems(), 1);
    EXPECT_EQ (dragged.getItem (0)[0].toString(), files.getChildFile ("bank.zdrlib").getFullPathName());
    EXPECT_EQ (dragged.getItem (0)[1].toString(), "library");
    EXPECT_EQ ((int) dragged.getItem (0)[2], 1);
}

// Marks set on selected results narrow the search through the chips, with an empty field too;
// the undo takes them back, and an unknown term is said.
TEST_F (ProgramSearchTest, ChipsFilterByTheMarksOfSelectedResultsAndUndoTakesThemBack)
{
    type ("quartz");
    ASSERT_EQ (resultNames(), (std::vector<juce::String> { "Quartz Bass", "Warm Pad" }));

    // Both results marked in one step from the list's selection.
    search.getList().selectRangeOfRows (0, 1);
    const auto sounds = search.getSoundsToMark();
    ASSERT_EQ (sounds.size(), 2u);
    file::collection::MarkChange change;
    change.favourite = true;
    change.addTags.add ("bass");
    ASSERT_TRUE (ui::CollectionKeeper::getInstance()->mark (sounds, change));
    change = {};
    change.addTags.add ("keys");
    ASSERT_TRUE (ui::CollectionKeeper::getInstance()->mark ({ sounds[1] }, change));
    testing_support::pumpMessages (20);

    search.clear();
    ui::ProgramSearchComponent::Filters filters;
    filters.tags.add ("keys");
    search.setFilters (filters);
    ASSERT_TRUE (ui::ProgramIndexKeeper::getInstance()->waitForQueries (5000));
    testing_support::pumpMessages (20);
    EXPECT_TRUE (search.isSearching());
    EXPECT_EQ (resultNames(), (std::vector<juce::String> { "Warm Pad" })) << "an empty field with a chip lists every match";

    filters.tags.add ("bass");
    search.setFilters (filters);
    ASSERT_TRUE (ui::ProgramIndexKeeper::getInstance()->waitForQueries (5000));
    testing_support::pumpMessages (20);
    EXPECT_EQ (resultNames(), (std::vector<juce::String> { "Quartz Bass", "Warm Pad" })) << "any of the tags";

    filters.allTags = true;
    search.setFilters (filters);
    type ("");
    EXPECT_EQ (resultNames(), (std::vector<juce::String> { "Warm Pad" })) << "all of the tags";

    auto undo = testing_support::history();
    ASSERT_TRUE (undo->undo()); // the "keys" tag
    testing_support::pumpMessages (50);
    ASSERT_TRUE (ui::ProgramIndexKeeper::getInstance()->waitForQueries (5000));
    testing_support::pumpMessages (20);
    EXPECT_TRUE (resultNames().empty()) << "no sound has both tags any more";

    search.clear();
    type ("is:loud pad");
    EXPECT_TRUE (search.getStatusText().contains ("is:loud")) << search.getStatusText();
}

// A file saved into a searched folder while the window is open turns up in the results shown.
TEST_F (ProgramSearchTest, AFileSavedWhileSearchingJoinsTheResults)
{
    type ("quartz");
    ASSERT_EQ (resultNames().size(), 2u);

    ASSERT_TRUE (testing_support::writeProgram (files.getChildFile ("new.zdrprog"), makeProgram ("Quartz Lead", 9)));
    EXPECT_TRUE (waitFor ([this] { return resultNames().size() == 3; })) << "still " << resultNames().size() << " results";
    EXPECT_EQ (resultNames()[1], "Quartz Lead");
}

namespace
{
juce::Image pictureOf (juce::Component& component) { return component.createComponentSnapshot (component.getLocalBounds()); }

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

// In the background the field holds no editor (each one keeps the framework polling the
// pointer) but looks the same, follows changes of its text and hint, and wakes with them.
TEST (SearchFieldTest, InTheBackgroundItIsAPictureOfAnEditorThatFollowsChanges)
{
    ui::FontLibrary::getInstance()->registerNamedFonts();
    const juce::Rectangle<int> bounds (0, 0, 260, 22);
    ui::SearchField field;
    field.setBounds (bounds);
    field.setHint ("Search programs");
    field.setText ("quartz", false);
    int changes = 0;
    field.onTextChange = [&changes] { ++changes; };

    const auto awake = pictureOf (field);
    field.programInFrontChanged (false);
    EXPECT_FALSE (field.isAwake());
    EXPECT_EQ (field.getText(), "quartz");
    EXPECT_TRUE (samePixels (pictureOf (field), awake));

    field.setText ({}, true);
    field.setHint ("Indexing 3 of 9 files");
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (field.isAwake());

    ui::SearchField reference;
    reference.setBounds (bounds);
    reference.setHint ("Indexing 3 of 9 files");
    const auto expected = pictureOf (reference);
    EXPECT_FALSE (samePixels (expected, awake));
    EXPECT_TRUE (samePixels (pictureOf (field), expected)) << "the picture shows the new hint";

    field.programInFrontChanged (true);
    EXPECT_TRUE (field.isAwake());
    EXPECT_TRUE (field.isEmpty());
    EXPECT_TRUE (samePixels (pictureOf (field), expected));
    field.setText ("pad", true);
    EXPECT_EQ (field.getText(), "pad");
    testing_support::pumpUntil ([&changes] { return changes == 2; });
    EXPECT_EQ (changes, 2) << "the woken editor reports typing";
}

// The window gets the keyboard focus back before the editor is back; the field takes it if
// the window left with it, and leaves it where it is otherwise.
TEST (SearchFieldTest, TheFieldHasTheFocusAgainIfTheWindowLeftWithIt)
{
    ui::FontLibrary::getInstance()->registerNamedFonts();

    for (const bool fieldHadFocus : { true, false })
    {
        SCOPED_TRACE (fieldHadFocus ? "the field had the focus" : "the list had the focus");
        juce::Component content;
        ui::SearchField field;
        juce::ListBox list ("list");
        content.setSize (300, 200);
        field.setBounds (0, 0, 300, 22);
        list.setBounds (0, 30, 300, 170);
        content.addAndMakeVisible (field);
        content.addAndMakeVisible (list);
        content.setOpaque (true);
        content.addToDesktop (0);
        content.setVisible (true);

        juce::TextButton elsewhere ("Another program");
        elsewhere.setBounds (400, 0, 100, 30);
        elsewhere.addToDesktop (0);
        elsewhere.setVisible (true);

        // Focus moves between windows as the X server tells it (the framework's own requests
        // carry a time the server may find stale).
        const auto focusWindow = [] (juce::Component& c) {
            return testing_support::xdotool ("windowfocus --sync " + juce::String ((juce::pointer_sized_uint) c.getPeer()->getNativeHandle()));
        };
        ASSERT_TRUE (focusWindow (content));
        ASSERT_TRUE (testing_support::pumpUntil ([&content] { return content.hasKeyboardFocus (true); }));

        field.setText ("bass", false);

        if (fieldHadFocus)
            field.focus();
        else
            list.grabKeyboardFocus();

        ASSERT_EQ (field.hasKeyboardFocus (true), fieldHadFocus);

        // Another program's window takes the focus.
        ASSERT_TRUE (focusWindow (elsewhere));
        ASSERT_TRUE (testing_support::pumpUntil ([&content] { return ! content.hasKeyboardFocus (true); }));
        const auto left = pictureOf (field);
        field.programInFrontChanged (false);
        ASSERT_FALSE (field.isAwake());
        EXPECT_TRUE (samePixels (pictureOf (field), left)) << "asleep it looks as it did";

        ASSERT_TRUE (focusWindow (content));
        ASSERT_TRUE (testing_support::pumpUntil ([&content] { return content.hasKeyboardFocus (true); }));

        field.programInFrontChanged (true);
        EXPECT_TRUE (field.isAwake());
        EXPECT_EQ (field.hasKeyboardFocus (true), fieldHadFocus);
        EXPECT_EQ (list.hasKeyboardFocus (true), ! fieldHadFocus) << "focus taken from the list";
    }
}

// A row names where its program lives as the user knows the place: a preset by its title, not
// by the name its file has in the program's own preset folder.
TEST (SearchRowTest, APresetIsNamedByItsTitle)
{
    testing_support::TemporaryFolder folder;
    auto preset = std::make_unique<x47263_data::PresetData>();
    preset->getInformation().Name = "Factory Sounds";
    const auto presetFile = folder / "ZUNDRAQX-FACTORY-001.izdrpreset";
    ASSERT_EQ (x47263_file::PresetFileWriter (preset.get()).write (presetFile), 0);

    const auto place = [] (const juce::File& file, const char* kind, const char* label) {
        file::index::IndexedProgram program;
        program.file = file;
        program.kind = kind;
        program.positionLabel = label;
        return ui::IndexedProgramActions::placeOf (program);
    };

    EXPECT_EQ (place (presetFile, "preset", "12"), "Factory Sounds  12");
    EXPECT_EQ (place (folder / "Bass.zdrlib", "library", "A3"), "Bass.zdrlib  A3");
    EXPECT_EQ (place (folder / "gone.zdrpreset", "preset", "3"), "gone.zdrpreset  3") << "a file that does not read keeps its name";
}
