/*
 * Checks the preset list and the window that holds it. Presets go into the shared library, a
 * PresetListComponent shows them as a tree of preset and program rows, and the tests work on those
 * rows by calls, keys and a real pointer. A selected program becomes the current one and is handed
 * to a spy, while dragged programs travel as codes of preset x 1024 + program. Library,
 * preferences and current program are singletons, so the fixture resets them around its tests. The
 * window's placement, closing and stored bounds come last.
 */
#include "foundation/CTRVResource.h"
#include "application/PreferencesActions.h"
#include "application/PreferencesData.h"
#include "application/PreferencesDataChangeBroadcaster.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/dragdrop/PresetDataDragItem.h"
#include "ui/presets/PresetListComponent.h"
#include "ui/presets/PresetWindowManager.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>

namespace
{
using x47263_data::CurrentProgramData;

x47263_data::PresetLibrary& presets() { return x47263_data::DataCenter::getInstance()->getPresetLibrary(); }
x47263_preferences::PreferencesData& preferences() { return *x47263_preferences::PreferencesData::getInstance(); }

// Builds a preset whose first 20 programs are named after their index, such as p2-5 for program 5
// of p2, whatever numOfProg says. Programs from 20 on keep their initial name, which lets a test
// tell them from the named ones.
x47263_data::PresetData makePreset (const juce::String& dataId, int numOfProg)
{
    x47263_data::PresetData preset;
    preset.getInformation().DataID = dataId;
    preset.getInformation().Name = dataId + " name";
    preset.getInformation().NumOfProg = numOfProg;

    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock name;
        // The size covers the id, the hyphen and the digits, for example 7 + 1 + 2 = 10 for
        // count14-13, and leaves out the terminator. length() counts characters while the copy
        // counts bytes, so this holds for ASCII ids.
        name.append ((dataId + "-" + juce::String (i)).toRawUTF8(), (size_t) (dataId.length() + 1 + juce::String (i).length()));
        preset.getProgram (i).setNameBytes (name);
    }

    return preset;
}

/** Counts the programs handed to the background sender. */
struct HandOverSpy : x47263_data::CurrentProgramHandOver
{
    void handOverCurrentProgram (const x47263_data::ProgramData& program) override { names.add (program.getName()); }
    juce::StringArray names;
};

class PresetWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        presets().clear();
        // The spy is a member of the fixture, so TearDown() must withdraw this pointer before the
        // fixture is destroyed.
        CurrentProgramData::getInstance()->setHandOver (&spy);
        CurrentProgramData::getInstance()->setCurrentProgram (CurrentProgramData::none, -1, -1);
        preferences().setInt ("ProgramListHeight", 25);
    }

    void TearDown() override
    {
        // Withdrawn first, so that resetting the current program cannot reach the spy any more.
        CurrentProgramData::getInstance()->setHandOver (nullptr);
        CurrentProgramData::getInstance()->setCurrentProgram (CurrentProgramData::none, -1, -1);
        ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 0 });
        presets().clear();
        preferences().setInt ("ProgramListHeight", 25);
        x47263_preferences::applyProgramListHeight();
        // Delivers what the resets above may have queued here, rather than during the next test.
        testing_support::pumpMessages();
    }

    /** The index of a preset's row, or of one of its programs' rows. */
    static int rowOf (PresetListComponent& list, int preset, int program = -1)
    {
        // A program of -1 stands for the preset's own row. A program of a closed preset has no
        // row, so the preset must be opened first; a negative index is reported as a failure but
        // still returned.
        const int row = list.getRows().indexOf ({ preset, program });
        EXPECT_GE (row, 0) << "preset " << preset << " program " << program << " is not shown";
        return row;
    }

    static juce::String textOf (PresetListComponent& list, int preset, int program = -1)
    {
        return list.getRows().textOf (presets(), rowOf (list, preset, program));
    }

    /** The rows the list box itself shows. */
    static int numRowsShown (PresetListComponent& list) { return list.getList().getModel()->getNumRows(); }

    // Turns a drag description back into program codes, each of them preset x 1024 + program. A
    // description of another kind gives an empty list.
    static std::vector<int> codesOf (const juce::var& description)
    {
        std::vector<int> codes;
        if (! ui::ProgramPaneDragItem::describes (description, ui::DragTypeName::presetData))
            return codes;
        for (const auto& v : ui::ProgramPaneDragItem (description, ui::DragTypeName::presetData).getItems())
            codes.push_back ((int) v);
        return codes;
    }

    HandOverSpy spy;
};
} // namespace

TEST_F (PresetWindowTest, EachPresetShowsItsProgramsOr500WhenTheCountIsOutOfRange)
{
    // Each pair is the stored NumOfProg and the number of rows expected. Counts from 1 to 500 are
    // taken as they are; 0, -3 and 600 lie outside that range and give 500.
    const std::pair<int, int> counts[] = { { 14, 14 }, { 0, 500 }, { 600, 500 }, { 1, 1 }, { 500, 500 }, { -3, 500 } };

    for (const auto& [numOfProg, rows] : counts)
        presets().addPreset (makePreset ("count" + juce::String (numOfProg), numOfProg));

    PresetListComponent list;
    const auto& rows = list.getRows();
    ASSERT_EQ (rows.getNumPresets(), (int) std::size (counts));
    EXPECT_EQ (numRowsShown (list), (int) std::size (counts)) << "rebuilt lists start closed";

    int total = 0;

    for (int p = 0; p < (int) std::size (counts); ++p)
    {
        EXPECT_EQ (rows.getNumPrograms (p), counts[p].second) << "NumOfProg " << counts[p].first;
        EXPECT_FALSE (rows.isOpen (p));
        list.setPresetOpen (p, true);
        // One row for the preset plus its programs. Over the six presets that makes 15 + 501 + 501
        // + 2 + 501 + 501 = 2021.
        total += 1 + counts[p].second;
    }

    EXPECT_EQ (numRowsShown (list), total);
    EXPECT_EQ (textOf (list, 0, 0), "[001] count14-0");
    EXPECT_EQ (textOf (list, 0, 13), "[014] count14-13");
    EXPECT_EQ (textOf (list, 1, 499), "[500] init") << "past the named programs come initial ones";
    EXPECT_EQ (textOf (list, 2), "count600 name");
}

TEST_F (PresetWindowTest, RowHeightAndDragCodesInListOrder)
{
    presets().addPreset (makePreset ("FACTORY-1", 14));
    presets().addPreset (makePreset ("second", 3));
    presets().addPreset (makePreset ("third", 30));

    PresetListComponent list;
    auto& box = list.getList();
    EXPECT_EQ (box.getRowHeight(), 25);
    const auto codesOfSelection = [&] { return codesOf (PresetListComponent::makeDragDescription (list.getRows(), box.getSelectedRows())); };

    for (int p = 0; p < 3; ++p)
        list.setPresetOpen (p, true);

    EXPECT_TRUE (PresetListComponent::makeDragDescription (list.getRows(), box.getSelectedRows()).isVoid()) << "nothing selected, nothing dragged";

    // Selected in another order than the list's; a preset row adds no code.
    for (const auto& [preset, program] : { std::pair { 2, 7 }, { 1, -1 }, { 0, 3 }, { 2, 1 } })
        box.selectRow (rowOf (list, preset, program), true, false);

    // In list order the codes are 3, 2049 and 2055. With 1024 codes to a preset, the 500 programs
    // it can show at most never run into the codes of the next.
    EXPECT_EQ (codesOfSelection(), (std::vector<int> { 0 * 1024 + 3, 2 * 1024 + 1, 2 * 1024 + 7 }));

    // Presets open and close around the selection: the rows that stay keep it, those of a
    // preset that closes leave it.
    list.setPresetOpen (1, false);
    // Rows move while the selection has to stay on the same programs: program 7 of the third
    // preset is at row 27 with all open, at 24 once the second is closed, at 10 once the first is
    // closed too, and at 24 again when that one reopens.
    list.setPresetOpen (0, false);
    list.setPresetOpen (0, true);
    EXPECT_TRUE (box.isRowSelected (rowOf (list, 1)));
    EXPECT_TRUE (box.isRowSelected (rowOf (list, 2, 7)));
    EXPECT_FALSE (box.isRowSelected (rowOf (list, 0, 3)));
    EXPECT_EQ (box.getNumSelectedRows(), 3);
    EXPECT_EQ (codesOfSelection(), (std::vector<int> { 2 * 1024 + 1, 2 * 1024 + 7 }));

    box.selectRow (rowOf (list, 0));
    EXPECT_TRUE (PresetListComponent::makeDragDescription (list.getRows(), box.getSelectedRows()).isVoid()) << "only a preset row selected";
}

TEST_F (PresetWindowTest, SelectingAProgramMakesItCurrentOnceAndClearsTheListSelection)
{
    for (int p = 0; p < 3; ++p)
        presets().addPreset (makePreset ("p" + juce::String (p), 14));

    PresetListComponent list;
    auto& box = list.getList();
    list.setPresetOpen (0, true);
    list.setPresetOpen (2, true);
    // Puts a selection into the status object first; otherwise finding it empty below would prove
    // nothing.
    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 4 });
    testing_support::pumpMessages();
    spy.names.clear();

    box.selectRow (rowOf (list, 2, 5));
    auto* current = CurrentProgramData::getInstance();
    EXPECT_EQ (current->getSource(), CurrentProgramData::preset);
    EXPECT_EQ (current->getPresetIndex(), 2);
    EXPECT_EQ (current->getProgramIndex(), 5);
    EXPECT_TRUE (ui::SelectedProgramStatus::getInstance()->getSelectedPrograms().empty());
    EXPECT_EQ (spy.names, juce::StringArray ({ "p2-5" }));

    // Chosen again while it is still current: nothing more is sent; deselecting sends nothing,
    // and neither do preset rows or rows that move when a preset above opens.
    box.deselectRow (rowOf (list, 2, 5));
    box.selectRow (rowOf (list, 2, 5));
    box.selectRow (rowOf (list, 1), true, false);
    // Opening the second preset puts 14 more rows above program 5 of the third, which moves it
    // from row 22 to row 36. The selection follows, and the move is not taken for a new choice.
    list.setPresetOpen (1, true);
    EXPECT_EQ (spy.names.size(), 1);
    EXPECT_TRUE (box.isRowSelected (rowOf (list, 2, 5)));

    // A row added to the selection is chosen, and so is the next one the down key reaches.
    box.selectRow (rowOf (list, 0, 13), true, false);
    // The key starts from the row selected last, 14, and reaches row 15, the second preset's own,
    // which sends nothing. The next press reaches row 16, its first program, and that one is sent.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (list.getRows().getRow (box.getLastRowSelected()), (PresetRowModel::Row { 1, -1 }));
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (spy.names, juce::StringArray ({ "p2-5", "p0-13", "p1-0" }));
    EXPECT_EQ (box.getNumSelectedRows(), 1);
    testing_support::pumpMessages();
}

TEST_F (PresetWindowTest, KeysOpenCloseAndMoveAsOnATree)
{
    presets().addPreset (makePreset ("first", 3));
    presets().addPreset (makePreset ("second", 2));
    PresetListComponent list;
    auto& box = list.getList();
    const auto press = [&] (int key) { return box.keyPressed (juce::KeyPress (key)); };
    const auto selectedRow = [&] { return list.getRows().getRow (box.getLastRowSelected()); };

    box.selectRow (rowOf (list, 0));
    // One key press, with the selected row and the state of the first preset expected after it.
    // The steps build on each other, so their order matters.
    struct Step
    {
        int key;
        PresetRowModel::Row selected;
        bool firstOpen;
    };

    const Step steps[] = {
        { juce::KeyPress::rightKey, { 0, -1 }, true },  // opens the preset
        { juce::KeyPress::rightKey, { 0, 0 }, true },   // and goes into it
        { juce::KeyPress::downKey, { 0, 1 }, true },    { juce::KeyPress::leftKey, { 0, -1 }, true }, // up to its preset
        { juce::KeyPress::leftKey, { 0, -1 }, false },  // which closes
        { juce::KeyPress::returnKey, { 0, -1 }, true }, { juce::KeyPress::returnKey, { 0, -1 }, false },
        { juce::KeyPress::downKey, { 1, -1 }, false },  { juce::KeyPress::homeKey, { 0, -1 }, false },
    };

    for (const auto& step : steps)
    {
        EXPECT_TRUE (press (step.key)) << step.key;
        EXPECT_EQ (selectedRow().preset, step.selected.preset) << step.key;
        EXPECT_EQ (selectedRow().program, step.selected.program) << step.key;
        EXPECT_EQ (list.getRows().isOpen (0), step.firstOpen) << step.key;
    }

    // Keys the tree left alone go on to the window's shortcuts.
    EXPECT_FALSE (box.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (box.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (box.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
}

namespace
{
/** A window that keeps the descriptions of what is dropped on it. */
struct DropRecorder : juce::Component, juce::DragAndDropTarget
{
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDropped (const SourceDetails& details) override { dropped.push_back (details.description); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    std::vector<juce::var> dropped;
};
} // namespace

TEST_F (PresetWindowTest, ThePointerOpensSelectsAndDragsAndTheKeysMove)
{
    using testing_support::pumpUntil;
    using testing_support::xdotool;

    // The test moves the real X pointer through this tool, so without it the test is skipped and
    // not failed.
    if (! xdotool ("version"))
        GTEST_SKIP() << "xdotool is not installed";

    presets().addPreset (makePreset ("first", 14));
    presets().addPreset (makePreset ("second", 14));
    PresetListComponent list;
    // At 25 a row, 500 pixels show rows 0 to 19 without scrolling, enough for the highest row
    // clicked below, 17. The drop target starts at x = 500, clear of the list's right edge at 350.
    list.setBounds (100, 100, 250, 500);
    list.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    list.setVisible (true);
    DropRecorder target;
    target.setBounds (500, 100, 300, 300);
    target.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    target.setVisible (true);
    auto& box = list.getList();
    ASSERT_TRUE (pumpUntil ([&] { return list.isShowing() && box.getComponentForRowNumber (0) != nullptr; }));

    const auto pointAt = [&] (juce::Component& c, int x, int y) {
        const auto p = c.localPointToGlobal (juce::Point<int> (x, y));
        EXPECT_TRUE (xdotool ("mousemove --sync " + juce::String (p.x) + " " + juce::String (p.y)));
        testing_support::pumpMessages (60);
    };
    const auto click = [&] (int x, int row, const char* modifier = nullptr) {
        // Aims at the middle of a row, for example y = 6 x 25 + 12 = 162 for row 6. This relies on
        // the fixture's row height of 25 and on a list that has not scrolled.
        pointAt (list, x, row * 25 + 12);
        const juce::String held (modifier != nullptr ? modifier : "");
        EXPECT_TRUE (held.isEmpty() || xdotool ("keydown " + held));
        EXPECT_TRUE (xdotool ("click 1"));
        EXPECT_TRUE (held.isEmpty() || xdotool ("keyup " + held));
        testing_support::pumpMessages (100);
    };
    const auto selectedRows = [&] {
        std::vector<PresetRowModel::Row> rows;
        for (int i = 0; i < box.getNumSelectedRows(); ++i)
            rows.push_back (list.getRows().getRow (box.getSelectedRow (i)));
        return rows;
    };
    using Rows = std::vector<PresetRowModel::Row>;

    // The box opens a preset without selecting it.
    click (10, 0);
    ASSERT_TRUE (pumpUntil ([&] { return list.getRows().isOpen (0); }));
    EXPECT_EQ (box.getNumSelectedRows(), 0);

    // A click chooses a program; Ctrl adds rows, a preset's among them, and opening the next
    // preset below keeps them.
    click (120, 3);
    EXPECT_EQ (spy.names, juce::StringArray ({ "first-2" }));
    click (120, 6, "ctrl");
    click (120, 0, "ctrl");
    click (10, 15);
    ASSERT_TRUE (list.getRows().isOpen (1));
    click (120, 17, "ctrl");
    EXPECT_EQ (selectedRows(), (Rows { { 0, -1 }, { 0, 2 }, { 0, 5 }, { 1, 1 } }));
    EXPECT_EQ (spy.names, juce::StringArray ({ "first-2", "first-5", "second-1" }));

    // Dragged from one of them onto another window: the selected programs in list order.
    pointAt (list, 120, 6 * 25 + 12);
    EXPECT_TRUE (xdotool ("mousedown 1"));
    // Six moves over the target, from x = 25 to x = 150 in steps of 25, so that the drag has begun
    // and is over the target before the button is released.
    for (int step = 1; step <= 6; ++step)
        pointAt (target, 150 * step / 6, 150);
    EXPECT_TRUE (xdotool ("mouseup 1"));
    ASSERT_TRUE (pumpUntil ([&] { return ! target.dropped.empty(); })) << "the drop arrived";
    EXPECT_EQ (codesOf (target.dropped.front()), (std::vector<int> { 2, 5, 1024 + 1 }));
    EXPECT_EQ (selectedRows().size(), 4u) << "a drag leaves the selection as it was";

    // Shift selects a run; a plain click on a row leaves it alone.
    click (120, 4);
    click (120, 8, "shift");
    EXPECT_EQ (selectedRows(), (Rows { { 0, 3 }, { 0, 4 }, { 0, 5 }, { 0, 6 }, { 0, 7 } }));
    click (120, 4);
    EXPECT_EQ (selectedRows(), (Rows { { 0, 3 } }));

    // Left goes up to the preset, and closes it the second time.
    ASSERT_TRUE (pumpUntil ([&] { return box.hasKeyboardFocus (true); }));
    EXPECT_TRUE (xdotool ("key Left"));
    ASSERT_TRUE (pumpUntil ([&] { return selectedRows() == Rows { { 0, -1 } }; }));
    EXPECT_TRUE (xdotool ("key Left"));
    EXPECT_TRUE (pumpUntil ([&] { return ! list.getRows().isOpen (0); }));
    // With the first preset closed, Down goes to the second preset's row. That one is still open
    // from the click at row 15, so Right goes into it instead of opening it.
    EXPECT_TRUE (xdotool ("key Down Right"));
    EXPECT_TRUE (pumpUntil ([&] { return selectedRows() == Rows { { 1, 0 } }; }));

    const auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&box);
    // The list and the target are locals, so the drag has to be over before they are destroyed.
    ASSERT_TRUE (pumpUntil ([&] { return ! container->isDragAndDropActive(); }));
}

TEST_F (PresetWindowTest, PresetAndPreferenceChangesRebuildTheList)
{
    presets().addPreset (makePreset ("one", 14));
    PresetListComponent list;
    list.setPresetOpen (0, true);
    list.getList().selectRow (rowOf (list, 0, 2));

    preferences().setInt ("ProgramListHeight", 40);
    x47263_preferences::applyProgramListHeight();
    testing_support::pumpMessages (50);
    EXPECT_EQ (list.getList().getRowHeight(), 40);
    EXPECT_FALSE (list.getRows().isOpen (0));
    EXPECT_EQ (list.getList().getNumSelectedRows(), 0);

    presets().addPreset (makePreset ("two", 2));
    // The change is announced by hand here, and the update is asynchronous, so the list is checked
    // after the pumping that follows.
    data::PresetDataChangeBroadcaster::getInstance()->triggerAsyncUpdate();
    testing_support::pumpMessages (50);
    ASSERT_EQ (list.getRows().getNumPresets(), 2);
    EXPECT_EQ (list.getRows().getNumPrograms (1), 2);
    EXPECT_EQ (numRowsShown (list), 2);

    // Drawn as a list: light text on the dark background, and every selected row, a preset's
    // as well as a program's, on its own dark grey with its text still light on it.
    list.setSize (250, 300);
    list.setPresetOpen (0, true);
    list.getList().selectRow (rowOf (list, 0, 1));
    list.getList().selectRow (rowOf (list, 0), true, false);
    testing_support::pumpMessages (50);
    const auto image = list.createComponentSnapshot (list.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (200, 290).getARGB(), 0xff111111u);

    for (const int row : { 0, 2 })
    {
        // The middle of a row 40 high: y = 20 for the preset in row 0 and y = 100 for its program
        // 1 in row 2.
        const int middle = 40 * row + 20;
        EXPECT_EQ (image.getPixelAt (200, middle).getARGB(), 0xff333333u) << "row " << row << " selected";
        int lightPixels = 0;

        // Counts light pixels in a band 20 high around the middle, left of the point sampled at x
        // = 200. Text that vanished against the selection colour would leave the count near zero.
        for (int x = 24; x < 190; ++x)
            for (int y = middle - 10; y < middle + 10; ++y)
                lightPixels += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;

        EXPECT_GT (lightPixels, 20) << "row " << row << ": its text shows on the selection";
    }

    testing_support::saveSnapshot (list, "preset-list");
}

TEST_F (PresetWindowTest, AllPresetsOpenStillShowTheRowsAtTheEnd)
{
    for (int p = 0; p < 64; ++p)
        presets().addPreset (makePreset ("big" + juce::String (p), 500));

    PresetListComponent list;
    list.setSize (250, 300);

    for (int p = 0; p < 64; ++p)
        list.setPresetOpen (p, true);

    // 64 presets of 501 rows each make 32064 rows, or 801600 pixels at 25 a row.
    ASSERT_EQ (numRowsShown (list), 64 * 501);
    auto& box = list.getList();
    box.scrollToEnsureRowIsOnscreen (numRowsShown (list) - 1);
    testing_support::pumpMessages();
    const int last = numRowsShown (list) - 1;
    // A list box keeps components for the rows in or near its view, so a component for the last
    // row shows that the scrolling got there.
    ASSERT_NE (box.getComponentForRowNumber (last), nullptr);
    EXPECT_EQ (textOf (list, 63, 499), "[500] init");
    EXPECT_EQ (list.getRows().getRow (last), (PresetRowModel::Row { 63, 499 }));
    // The bottom of the last row, (last + 1) x 25, meets the bottom of the view.
    EXPECT_EQ (box.getViewport()->getViewPositionY(), last * 25 + 25 - box.getViewport()->getViewHeight());
}

TEST (PresetWindowPlacement, BesideTheMainWindowAndInsideTheScreen)
{
    using x47263_ui::PresetWindowManager;
    const juce::Rectangle<int> screen (0, 0, 1280, 1024);
    const juce::BorderSize<int> noFrame, frame (20, 2, 2, 2); // title bar 20, borders 2

    // main and expected are the windows without their frames. frame is the border around them, in
    // the order top, left, bottom, right, and the same one is used for both windows.
    struct Case
    {
        const char* what;
        juce::Rectangle<int> main;
        juce::BorderSize<int> frame;
        int width, height;
        juce::Rectangle<int> expected;
    };

    // Right of the frames: the main window ends at 2 + 880 = 882, and two borders of 2 put the
    // other at 886. If neither side has the full width, the roomier one is used and the window
    // narrowed, the right winning a tie. 60 on both sides is too little, so the window keeps its
    // 250 and sits at 1280 - 250 = 1030, over the main window.
    const Case cases[] = {
        { "room on the right", { 0, 0, 880, 600 }, noFrame, 250, 500, { 880, 0, 250, 500 } },
        { "right of the frames", { 2, 20, 880, 600 }, frame, 250, 500, { 886, 20, 250, 500 } },
        { "no room on the right", { 400, 100, 880, 600 }, noFrame, 250, 500, { 150, 100, 250, 500 } },
        { "left of the frames", { 400, 100, 876, 600 }, frame, 250, 500, { 146, 100, 250, 500 } },
        { "no room either side: the right, narrowed", { 200, 0, 880, 600 }, noFrame, 250, 500, { 1080, 0, 200, 500 } },
        { "the left has more room", { 210, 0, 1050, 600 }, noFrame, 250, 500, { 0, 0, 210, 500 } },
        { "narrowed with the frames", { 172, 20, 936, 600 }, frame, 250, 500, { 1112, 20, 166, 500 } },
        { "too little room either side: whole, at the edge", { 60, 0, 1160, 600 }, noFrame, 250, 500, { 1030, 0, 250, 500 } },
        { "level with the main window but not below the screen", { 0, 700, 880, 300 }, noFrame, 250, 500, { 880, 524, 250, 500 } },
        { "taller than the screen", { 0, 0, 880, 600 }, frame, 250, 2000, { 884, 20, 250, 1002 } },
        { "wider than the screen", { 0, 0, 880, 600 }, noFrame, 3000, 500, { 880, 0, 400, 500 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetWindowManager::placementBeside (c.main, c.frame, screen, c.width, c.height), c.expected) << c.what;
}

TEST_F (PresetWindowTest, WindowPlacementClosingAndPreference)
{
    using x47263_ui::PresetWindowManager;
    EXPECT_FALSE (PresetWindowManager::storedPlacement (-1, 10, 300, 400).has_value());
    EXPECT_FALSE (PresetWindowManager::storedPlacement (10, -1, 300, 400).has_value());
    EXPECT_EQ (PresetWindowManager::storedPlacement (0, 0, 300, 400), juce::Rectangle<int> (0, 0, 300, 400));
    // The position is kept, while width and height are raised to at least 100: 20 and 99 both
    // become 100.
    EXPECT_EQ (PresetWindowManager::storedPlacement (5, 6, 20, 99), juce::Rectangle<int> (5, 6, 100, 100));

    presets().addPreset (makePreset ("windowed", 14));
    auto* manager = PresetWindowManager::getInstance();

    // With -1 in the stored values the window opens at its default size, whatever an earlier run
    // has left.
    for (const auto* key : { "PresetWindowPositionX", "PresetWindowPositionY", "PresetWindowWidth", "PresetWindowHeight" })
        preferences().setInt (key, -1);
    preferences().setBool ("ShowPresetWindow", false);

    auto* window = manager->createWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), localised ("PresetWindowTitle"));
    EXPECT_EQ (window->getContentComponent()->getWidth(), 250) << "centred at the list's own size";
    EXPECT_EQ (window->getContentComponent()->getHeight(), 500);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (preferences().getBool ("ShowPresetWindow", false));
    EXPECT_EQ (manager->createWindow(), window) << "one window only";

    window->setBounds (30, 40, 320, 410);
    window->closeButtonPressed();
    // The pointer must not be used after the pumping below, which deletes the window; the manager
    // then answers with null.
    EXPECT_EQ (manager->getWindow(), window) << "deleted later, not inside its own callback";
    testing_support::pumpMessages (50);
    EXPECT_EQ (manager->getWindow(), nullptr);
    EXPECT_FALSE (preferences().getBool ("ShowPresetWindow", true));
    EXPECT_EQ (preferences().getInt ("PresetWindowPositionX", 0), 30);
    EXPECT_EQ (preferences().getInt ("PresetWindowWidth", 0), 320);
    EXPECT_EQ (preferences().getInt ("PresetWindowHeight", 0), 410);

    // The stored bounds come back; following the preference opens and closes it.
    preferences().setBool ("ShowPresetWindow", true);
    manager->followPreference();
    ASSERT_NE (manager->getWindow(), nullptr);
    EXPECT_EQ (manager->getWindow()->getBounds(), juce::Rectangle<int> (30, 40, 320, 410));

    preferences().setBool ("ShowPresetWindow", false);
    manager->followPreference();
    // Here the window is gone at once, with no messages pumped, unlike after closeButtonPressed().
    EXPECT_EQ (manager->getWindow(), nullptr);
    EXPECT_FALSE (preferences().getBool ("ShowPresetWindow", true));
}
