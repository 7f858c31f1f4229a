#include "application/CTRVResource.h"
#include "application/PreferencesActions.h"
#include "application/PreferencesData.h"
#include "application/PreferencesDataChangeBroadcaster.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/style/FontLibrary.h"
#include "ui/dragdrop/PresetDataDragItem.h"
#include "ui/presets/PresetListComponent.h"
#include "ui/presets/PresetListItems.h"
#include "ui/presets/PresetWindowManager.h"
#include "application/foundation/SelectedProgramStatus.h"

#include <gtest/gtest.h>

namespace
{
using x47263_data::CurrentProgramData;

x47263_data::PresetLibrary& presets() { return x47263_data::DataCenter::getInstance()->getPresetLibrary(); }
x47263_preferences::PreferencesData& preferences() { return *x47263_preferences::PreferencesData::getInstance(); }

x47263_data::PresetData makePreset (const juce::String& dataId, int numOfProg)
{
    x47263_data::PresetData preset;
    preset.getInformation().DataID = dataId;
    preset.getInformation().Name = dataId + " name";
    preset.getInformation().NumOfProg = numOfProg;

    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock name;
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
        CurrentProgramData::getInstance()->setHandOver (&spy);
        CurrentProgramData::getInstance()->setCurrentProgram (CurrentProgramData::none, -1, -1);
        preferences().setInt ("ProgramListHeight", 25);
    }

    void TearDown() override
    {
        CurrentProgramData::getInstance()->setHandOver (nullptr);
        CurrentProgramData::getInstance()->setCurrentProgram (CurrentProgramData::none, -1, -1);
        ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 0 });
        presets().clear();
        preferences().setInt ("ProgramListHeight", 25);
        x47263_preferences::applyProgramListHeight();
        testing_support::pumpMessages();
    }

    static juce::TreeViewItem& presetRow (PresetListComponent& list, int preset) { return *list.getTree().getRootItem()->getSubItem (preset); }
    static PresetDataItem& programRow (PresetListComponent& list, int preset, int program)
    {
        return dynamic_cast<PresetDataItem&> (*presetRow (list, preset).getSubItem (program));
    }

    HandOverSpy spy;
};
} // namespace

TEST_F (PresetWindowTest, EachPresetShowsItsProgramsOr500WhenTheCountIsOutOfRange)
{
    const std::pair<int, int> counts[] = { { 14, 14 }, { 0, 500 }, { 600, 500 }, { 1, 1 }, { 500, 500 }, { -3, 500 } };

    for (const auto& [numOfProg, rows] : counts)
        presets().addPreset (makePreset ("count" + juce::String (numOfProg), numOfProg));

    PresetListComponent list;
    auto* root = list.getTree().getRootItem();
    ASSERT_NE (root, nullptr);
    EXPECT_FALSE (list.getTree().isRootItemVisible());
    EXPECT_TRUE (list.getTree().isMultiSelectEnabled());
    ASSERT_EQ (root->getNumSubItems(), (int) std::size (counts));

    for (int p = 0; p < (int) std::size (counts); ++p)
    {
        auto& preset = *root->getSubItem (p);
        EXPECT_EQ (preset.getNumSubItems(), counts[p].second) << "NumOfProg " << counts[p].first;
        EXPECT_FALSE (preset.isOpen()) << "rebuilt trees start closed";
    }

    EXPECT_EQ (programRow (list, 0, 0).getText(), "[001] count14-0");
    EXPECT_EQ (programRow (list, 0, 13).getText(), "[014] count14-13");
    EXPECT_EQ (programRow (list, 1, 499).getText(), "[500] init") << "past the named programs come initial ones";
    EXPECT_EQ (dynamic_cast<PresetRootItem&> (presetRow (list, 2)).getText(), "count600 name");
}

TEST (PresetListItems, NamesAreCutAtTheFirstZeroOrHighByte)
{
    struct Case
    {
        std::vector<juce::uint8> bytes;
        const char* shown;
    };

    const Case cases[] = {
        { { 'B', 'a', 's', 's', 0x80, 'X', 'Y' }, "[008] Bass" },
        { { 'B', 'a', 's', 's', 0xff }, "[008] Bass" },
        { { 'L', 'e', 0, 'a', 'd' }, "[008] Le" },
        { { 0x9f, 'A' }, "[008] " },
        { { 'S', 'i', 'x', 't', 'e', 'e', 'n', ' ', 'l', 'e', 't', 't', 'e', 'r', 's', '!' }, "[008] Sixteen letters!" },
        { { 0x7f, 'A' }, "[008] \x7f" "A" },
    };

    for (const auto& c : cases)
    {
        x47263_data::ProgramData program;
        auto& binary = program.getBinary();
        std::fill (binary.begin() + 16, binary.begin() + 32, 0);
        std::copy (c.bytes.begin(), c.bytes.end(), binary.begin() + 16);
        EXPECT_EQ (PresetDataItem::makeText (7, program), juce::String (c.shown));
    }

    EXPECT_EQ (PresetDataItem::makeText (99, {}), "[100] init");
    EXPECT_EQ (PresetDataItem::makeText (499, {}), "[500] init");
}

TEST_F (PresetWindowTest, UniqueNamesHeightsAndDragCodesInTreeOrder)
{
    presets().addPreset (makePreset ("FACTORY-1", 14));
    presets().addPreset (makePreset ("second", 3));
    presets().addPreset (makePreset ("third", 30));

    PresetListComponent list;
    EXPECT_EQ (presetRow (list, 0).getUniqueName(), "FACTORY-1");
    EXPECT_EQ (programRow (list, 0, 12).getUniqueName(), "Preset:0-12");
    EXPECT_EQ (programRow (list, 2, 29).getUniqueName(), "Preset:2-29");
    EXPECT_EQ (list.getTree().getRootItem()->getItemHeight(), 20);
    EXPECT_EQ (presetRow (list, 1).getItemHeight(), 25);
    EXPECT_EQ (programRow (list, 1, 2).getItemHeight(), 25);

    EXPECT_TRUE (PresetDataItem::makeDragDescription (list.getTree()).isVoid()) << "nothing selected, nothing dragged";

    // Selected in another order than the tree's; a preset row adds no code.
    programRow (list, 2, 7).setSelected (true, false);
    presetRow (list, 1).setSelected (true, false);
    programRow (list, 0, 3).setSelected (true, false);
    programRow (list, 2, 1).setSelected (true, false);

    const auto description = programRow (list, 0, 3).getDragSourceDescription();
    ASSERT_TRUE (ui::ProgramPaneDragItem::describes (description, ui::DragTypeName::presetData));
    const ui::ProgramPaneDragItem item (description, ui::DragTypeName::presetData);
    std::vector<int> codes;
    for (const auto& v : item.getItems())
        codes.push_back ((int) v);
    EXPECT_EQ (codes, (std::vector<int> { 0 * 1024 + 3, 2 * 1024 + 1, 2 * 1024 + 7 }));

    presetRow (list, 0).setSelected (true, true);
    EXPECT_TRUE (PresetDataItem::makeDragDescription (list.getTree()).isVoid()) << "only a preset row selected";
}

TEST_F (PresetWindowTest, SelectingAProgramMakesItCurrentOnceAndClearsTheListSelection)
{
    for (int p = 0; p < 3; ++p)
        presets().addPreset (makePreset ("p" + juce::String (p), 14));

    PresetListComponent list;
    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 4 });
    testing_support::pumpMessages();
    spy.names.clear();

    programRow (list, 2, 5).setSelected (true, true);
    auto* current = CurrentProgramData::getInstance();
    EXPECT_EQ (current->getSource(), CurrentProgramData::preset);
    EXPECT_EQ (current->getPresetIndex(), 2);
    EXPECT_EQ (current->getProgramIndex(), 5);
    EXPECT_TRUE (ui::SelectedProgramStatus::getInstance()->getSelectedPrograms().empty());
    EXPECT_EQ (spy.names, juce::StringArray ({ "p2-5" }));

    // Chosen again while it is still current: nothing more is sent; deselecting sends nothing.
    programRow (list, 2, 5).setSelected (false, false);
    programRow (list, 2, 5).setSelected (true, true);
    EXPECT_EQ (spy.names.size(), 1);

    programRow (list, 0, 13).setSelected (true, true);
    EXPECT_EQ (spy.names, juce::StringArray ({ "p2-5", "p0-13" }));
    testing_support::pumpMessages();
}

TEST_F (PresetWindowTest, PresetAndPreferenceChangesRebuildTheTree)
{
    presets().addPreset (makePreset ("one", 14));
    PresetListComponent list;
    presetRow (list, 0).setOpen (true);
    programRow (list, 0, 2).setSelected (true, true);

    preferences().setInt ("ProgramListHeight", 40);
    x47263_preferences::applyProgramListHeight();
    testing_support::pumpMessages (50);
    EXPECT_EQ (presetRow (list, 0).getItemHeight(), 40);
    EXPECT_EQ (programRow (list, 0, 2).getItemHeight(), 40);
    EXPECT_FALSE (presetRow (list, 0).isOpen());
    EXPECT_EQ (list.getTree().getNumSelectedItems(), 0);

    presets().addPreset (makePreset ("two", 2));
    data::PresetDataChangeBroadcaster::getInstance()->triggerAsyncUpdate();
    testing_support::pumpMessages (50);
    ASSERT_EQ (list.getTree().getRootItem()->getNumSubItems(), 2);
    EXPECT_EQ (presetRow (list, 1).getNumSubItems(), 2);

    // Drawn as a list: light text on the dark tree, the selected program on its own grey.
    list.setSize (250, 300);
    presetRow (list, 0).setOpen (true);
    programRow (list, 0, 1).setSelected (true, true);
    testing_support::pumpMessages (50);
    const auto image = list.createComponentSnapshot (list.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (200, 290).getARGB(), 0xff111111u);
    EXPECT_EQ (image.getPixelAt (200, 40 * 2 + 20).getARGB(), 0xff333333u) << "second program row, selected";
    testing_support::saveSnapshot (list, "preset-list");
}

TEST_F (PresetWindowTest, WindowPlacementClosingAndPreference)
{
    using x47263_ui::PresetWindowManager;
    EXPECT_FALSE (PresetWindowManager::storedPlacement (-1, 10, 300, 400).has_value());
    EXPECT_FALSE (PresetWindowManager::storedPlacement (10, -1, 300, 400).has_value());
    EXPECT_EQ (PresetWindowManager::storedPlacement (0, 0, 300, 400), juce::Rectangle<int> (0, 0, 300, 400));
    EXPECT_EQ (PresetWindowManager::storedPlacement (5, 6, 20, 99), juce::Rectangle<int> (5, 6, 100, 100));

    presets().addPreset (makePreset ("windowed", 14));
    auto* manager = PresetWindowManager::getInstance();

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
    EXPECT_EQ (manager->getWindow(), nullptr);
    EXPECT_FALSE (preferences().getBool ("ShowPresetWindow", true));
}
