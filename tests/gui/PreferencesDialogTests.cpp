/*
 * Drives the preferences dialog through its own controls and checks what ends up in the stored
 * preferences. The fixture writes known starting values; a test then opens a dialog that reads
 * them, changes some controls, clicks OK or Cancel and reads the preferences back. Edits stay in
 * the dialog until OK, and Cancel leaves the stored values as they were. The preferences are a
 * singleton, so what one test stores is still there for the next.
 */
#include "foundation/CTRVResource.h"
#include "application/PreferencesData.h"
#include "application/PreferencesDataChangeBroadcaster.h"
#include "application/PreferencesEditComponent.h"
#include "application/SearchFolderPreferences.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/collection/MarksStrip.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>

namespace
{
struct PreferencesDialogTest : ::testing::Test
{
    // Overwrites what an earlier test may have stored. The output port is a name that makeDialog()
    // does not offer, which sets up the case of a port that has gone.
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        prefs().setBool ("MidiPortAutoScan", true);
        prefs().setString ("MidiInPort", "Zundra QX - MIDI 1");
        prefs().setString ("MidiOutPort", "Gone Interface - Out");
        prefs().setInt ("ProgramListHeight", 25);
        prefs().setBool ("AutoReceive", true);
        prefs().setBool ("WarnBeforeWriting", true);
        prefs().setBool ("ShowPresetWindow", false);
    }

    static x47263_preferences::PreferencesData& prefs() { return *x47263_preferences::PreferencesData::getInstance(); }

    static std::unique_ptr<PreferencesEditComponent> makeDialog()
    {
        return std::make_unique<PreferencesEditComponent> (juce::StringArray { "Thru - Port", "Zundra QX - MIDI 1" },
                                                           juce::StringArray { "Zundra QX - MIDI 1", "Thru - Port" });
    }

    // triggerClick() only posts a message, so the button's handler has not run until messages are
    // pumped. Checks can follow directly after this returns.
    static void click (juce::Button& b) { b.triggerClick(); testing_support::pumpMessages(); }
};
} // namespace

TEST_F (PreferencesDialogTest, SliderPositionsAndStoredHeights)
{
    struct Case
    {
        int stored, position;
        const char* label;
        int afterOk;
    };

    // Position 0 stands for a height of 20 and position 4 for 40, and the label is the position
    // plus one. A height between two steps opens at the upper one: 27 gives position 2, and OK
    // then stores 30 even though nothing was moved. 50 is held to the last step, 40, and 0 to the
    // first, 20.
    const Case cases[] = { { 27, 2, "3", 30 }, { 50, 4, "5", 40 }, { 25, 1, "2", 25 }, { 0, 0, "1", 20 }, { 40, 4, "5", 40 } };

    for (const auto& c : cases)
    {
        prefs().setInt ("ProgramListHeight", c.stored);
        auto dialog = makeDialog();
        EXPECT_EQ ((int) dialog->heightSlider.getValue(), c.position) << c.stored;
        EXPECT_EQ (dialog->heightValue.getText(), c.label) << c.stored;
        click (dialog->okButton);
        EXPECT_EQ (prefs().getInt ("ProgramListHeight", -1), c.afterOk) << c.stored;
    }
}

TEST_F (PreferencesDialogTest, PortsOpenFilledAndDisabledInAutomaticMode)
{
    auto dialog = makeDialog();
    EXPECT_EQ (dialog->getWidth(), 540);
    EXPECT_EQ (dialog->getHeight(), 601) << "taller by the preset window's check box, the MIDI system, the two write check boxes, the folders to search and the tag suggestions";
    EXPECT_EQ (dialog->systemBox.getText(), "Automatic");
    // The check box is the inverse of MidiPortAutoScan, which the fixture sets to true. In
    // automatic mode the port boxes are filled but disabled.
    EXPECT_FALSE (dialog->manualPorts.getToggleState());
    EXPECT_FALSE (dialog->inputBox.isEnabled());
    EXPECT_EQ (dialog->inputBox.getNumItems(), 2);
    EXPECT_EQ (dialog->inputBox.getText(), "Zundra QX - MIDI 1");
    EXPECT_EQ (dialog->outputBox.getSelectedItemIndex(), -1) << "a port that is gone is not selected";
    testing_support::saveSnapshot (*dialog, "preferences-dialog");

    click (dialog->manualPorts);
    EXPECT_TRUE (dialog->inputBox.isEnabled());
    EXPECT_TRUE (dialog->outputBox.isEnabled());

    // No notification is sent, so the false stored below shows that OK reads the state of the box
    // itself.
    dialog->warnBeforeWriting.setToggleState (false, juce::dontSendNotification);
    dialog->systemBox.setSelectedItemIndex (2);
    click (dialog->okButton);
    // The fallback passed to each getter differs from the expected value, so a key that was never
    // stored fails the check.
    EXPECT_EQ (prefs().getString ("MidiSystem", "x"), "jack");
    EXPECT_FALSE (prefs().getBool ("MidiPortAutoScan", true));
    EXPECT_FALSE (prefs().getBool ("WarnBeforeWriting", true));
    EXPECT_EQ (prefs().getString ("MidiInPort", "x"), "Zundra QX - MIDI 1");
    EXPECT_EQ (prefs().getString ("MidiOutPort", "x"), "") << "confirming without a selection stores an empty name";
}

TEST_F (PreferencesDialogTest, CancelRestoresTheHeightAndStillNotifies)
{
    struct Counter : application::PreferencesDataChangeBroadcasterObserver
    {
        void preferencesDataChanged() override { ++count; }
        int count = 0;
    } counter;
    application::PreferencesDataChangeBroadcaster::getInstance()->addListener (&counter);

    prefs().setInt ("ProgramListHeight", 27);
    auto dialog = makeDialog();
    dialog->heightSlider.setValue (4, juce::sendNotificationSync);
    EXPECT_EQ (dialog->heightValue.getText(), "5") << "moving the slider updates the label only";
    EXPECT_EQ (prefs().getInt ("ProgramListHeight", -1), 27);

    dialog->autoReceive.setToggleState (false, juce::dontSendNotification);
    dialog->showPresetWindow.setToggleState (true, juce::dontSendNotification);
    testing_support::pumpMessages();
    // Whatever the set-up and the opening of the dialog may have queued was delivered by the
    // pumping above, so the count of 1 below belongs to Cancel alone.
    counter.count = 0;
    click (dialog->cancelButton);
    EXPECT_EQ (prefs().getInt ("ProgramListHeight", -1), 27);
    EXPECT_TRUE (prefs().getBool ("AutoReceive", false)) << "cancel stores nothing else";
    EXPECT_FALSE (prefs().getBool ("ShowPresetWindow", true));
    EXPECT_EQ (counter.count, 1);

    // The counter is a local of this test, while the broadcaster lives on and would be left with a
    // pointer to it.
    application::PreferencesDataChangeBroadcaster::getInstance()->removeListener (&counter);
}

TEST_F (PreferencesDialogTest, ShowPresetWindowFollowsTheStoredValueAndIsStoredOnOk)
{
    for (const bool stored : { false, true })
    {
        prefs().setBool ("ShowPresetWindow", stored);
        auto dialog = makeDialog();
        EXPECT_EQ (dialog->showPresetWindow.getToggleState(), stored);
        EXPECT_EQ (dialog->showPresetWindow.getButtonText(), localised ("PreferencesDialogShowPresetWindow"));
        EXPECT_TRUE (dialog->getLocalBounds().contains (dialog->showPresetWindow.getBounds()));
        EXPECT_FALSE (dialog->showPresetWindow.getBounds().intersects (dialog->heightSlider.getBounds()));
        EXPECT_FALSE (dialog->showPresetWindow.getBounds().intersects (dialog->okButton.getBounds()));

        click (dialog->showPresetWindow);
        EXPECT_EQ (prefs().getBool ("ShowPresetWindow", ! stored), stored) << "nothing is stored before OK";
        click (dialog->okButton);
        EXPECT_EQ (prefs().getBool ("ShowPresetWindow", stored), ! stored);
    }
}

// The folders the search looks in: the stored list is shown, a folder that is not there is
// never added, Remove takes the selected rows, and only OK stores the list.
TEST_F (PreferencesDialogTest, FoldersToSearchAreListedEditedAndStoredOnOk)
{
    const testing_support::TemporaryFolder scratch;
    const auto music = scratch.folder.getChildFile ("music"), sounds = scratch.folder.getChildFile ("sounds"),
               more = scratch.folder.getChildFile ("more");

    for (const auto& folder : { music, sounds, more })
        ASSERT_TRUE (folder.createDirectory());

    x47263_preferences::setFoldersToSearch ({ music, sounds });

    // Cancel goes first: it leaves music and sounds stored, and the second pass starts from that
    // same list, so its opening check also proves that Cancel stored nothing. In the other order
    // the second pass would open with sounds and more.
    for (const bool confirm : { false, true })
    {
        auto dialog = makeDialog();
        ASSERT_EQ (dialog->folders, (juce::Array<juce::File> { music, sounds }));
        EXPECT_EQ (dialog->folderList.getModel()->getNumRows(), 2);
        EXPECT_FALSE (dialog->removeFolderButton.isEnabled());

        // Three calls add one row: the first folder does not exist, music is already listed, and
        // more goes to the end.
        dialog->addFolder (scratch.folder.getChildFile ("not there"));
        dialog->addFolder (music);
        dialog->addFolder (more);
        EXPECT_EQ (dialog->folders, (juce::Array<juce::File> { music, sounds, more }));

        dialog->folderList.selectRow (0);
        EXPECT_TRUE (dialog->removeFolderButton.isEnabled());
        click (dialog->removeFolderButton);
        EXPECT_EQ (dialog->folders, (juce::Array<juce::File> { sounds, more }));

        click (confirm ? dialog->okButton : dialog->cancelButton);
        const auto stored = x47263_preferences::getFoldersToSearch();
        EXPECT_EQ (stored, confirm ? (juce::Array<juce::File> { sounds, more }) : (juce::Array<juce::File> { music, sounds })) << confirm;
    }
}

// The words that suggest tags: the standard ones until the user sets some, kept as typed (commas
// between rules, blanks dropped), and none at all once the field is emptied.
TEST_F (PreferencesDialogTest, TagSuggestionRulesAreEditedAsOneLine)
{
    ui::setTagSuggestionRules (ui::standardSuggestionRules());

    auto dialog = makeDialog();
    EXPECT_EQ (dialog->tagRules.getText(), "Bass, Pad, Lead, Pluck, Keys, Brass, Bell, FX, Drum, Arp");
    // Splitting at the commas gives " Saw = Lead ", "", " Wobble" and ""; trimmed and without the
    // empty ones, two rules are left.
    dialog->tagRules.setText (" Saw = Lead ,, Wobble,", false);
    click (dialog->okButton);
    EXPECT_EQ (ui::tagSuggestionRules(), juce::StringArray ({ "Saw = Lead", "Wobble" }));
    // The left side of a rule is looked for in the name and its right side is the tag: "Big Saw 2"
    // contains "Saw" and so gets "Lead".
    EXPECT_EQ (ui::suggestedTags ("Big Saw 2", ui::tagSuggestionRules(), {}), juce::StringArray ("Lead"));

    dialog = makeDialog();
    dialog->tagRules.setText ("", false);
    click (dialog->okButton);
    EXPECT_TRUE (ui::tagSuggestionRules().isEmpty()) << "emptied: no suggestions, not the standard ones";

    dialog = makeDialog();
    click (dialog->cancelButton);
    EXPECT_TRUE (ui::tagSuggestionRules().isEmpty()) << "cancel keeps them";
    // Puts the standard rules back, as the stored list outlasts this test.
    ui::setTagSuggestionRules (ui::standardSuggestionRules());
}
