/*
 * Checks the alert, write-warning and about dialogs in two ways: by building a component alone and
 * measuring its layout, and by running it modally and reading the result. A modal call blocks its
 * test, so a WhenDialogShows object must exist first; its callback receives the open window and
 * clicks, ticks or closes it while the call is still waiting. Preferences and the modal-dialog
 * state are singletons that outlive a test, so a case must hand them back or rely on the fixture
 * to reset them.
 */
#include "foundation/CTRVResource.h"
#include "application/PreferencesData.h"
#include "foundation/ModalDialogState.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/dialogs/AboutComponent.h"
#include "ui/dialogs/AlertDialogComponent.h"
#include "ui/dialogs/DialogWindows.h"
#include "ui/dialogs/WriteWarningComponent.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>

using testing_support::findChild;
using testing_support::WhenDialogShows;

namespace
{
struct DialogTest : ::testing::Test
{
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        // ConfirmWriteAnswers ends with this preference false, and the store is shared by the
        // tests, so it is switched on again before each one.
        preferences()->setBool ("WarnBeforeWriting", true);
    }

    static x47263_preferences::PreferencesData* preferences() { return x47263_preferences::PreferencesData::getInstance(); }
};
} // namespace

TEST_F (DialogTest, AlertLayoutsByKind)
{
    struct Case
    {
        int kind;
        std::vector<juce::String> visible;
        std::vector<int> xs;
    };

    // Buttons are 88 wide with a gap of 16, so neighbours lie 104 apart: 312 - 104 = 208 and 16 +
    // 104 = 120. In a box 420 wide, the button at 312 ends at 400.
    const Case cases[] = {
        { AlertDialogComponent::messageOnly, { "yes" }, { 312 } },
        { AlertDialogComponent::okCancel, { "yes", "cancel" }, { 312, 208 } },
        { AlertDialogComponent::yesNoCancel, { "yes", "no", "cancel" }, { 16, 120, 312 } },
        { 7, { "yes" }, { 312 } }, // unknown kinds behave as the plain message
    };

    for (const auto& c : cases)
    {
        AlertDialogComponent dialog (c.kind, "The file could not be read. It may be missing or damaged.");
        const int textHeight = dialog.getTextHeight();
        EXPECT_GT (textHeight, 0);
        EXPECT_EQ (dialog.getWidth(), 420);
        // 81 is what the box needs besides the text: 41 from the text height down to the buttons,
        // 24 for a button and 16 below it.
        EXPECT_EQ (dialog.getHeight(), 81 + textHeight);

        std::vector<juce::String> visible;
        for (auto* child : dialog.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->isVisible())
                visible.push_back (b->getName());

        // Only the number is compared here; the loop below looks each button up by name, so child
        // order does not matter.
        EXPECT_EQ (visible.size(), c.visible.size()) << "kind " << c.kind;
        testing_support::saveSnapshot (dialog, "alert-kind-" + juce::String (c.kind));

        for (size_t i = 0; i < c.visible.size(); ++i)
        {
            auto* button = findChild<juce::TextButton> (dialog, c.visible[i]);
            ASSERT_NE (button, nullptr);
            EXPECT_TRUE (button->isVisible()) << c.visible[i];
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (c.xs[i], textHeight + 41, 88, 24)) << c.visible[i];
            EXPECT_TRUE (button->getButtonText().isNotEmpty());
            EXPECT_EQ (dialog.getHeight() - button->getBottom(), 16);
        }
    }
}

TEST_F (DialogTest, LongMessageMakesTheBoxTaller)
{
    AlertDialogComponent shortOne (0, "Short.");
    AlertDialogComponent longOne (0, juce::String::repeatedString ("A long explanation of what went wrong. ", 12));
    EXPECT_GT (longOne.getHeight(), shortOne.getHeight() + 40);
    EXPECT_GE (findChild<juce::TextEditor> (longOne, "message")->getHeight(), longOne.getTextHeight());
}

TEST_F (DialogTest, AlertButtonsEndTheDialogWithTheirResults)
{
    for (const auto& [name, expected] : { std::pair { "yes", 1 }, { "no", 2 }, { "cancel", 0 } })
    {
        AlertDialogComponent content (AlertDialogComponent::yesNoCancel, "Save changes?");
        // The click is armed before the modal call that blocks. triggerClick only posts the click,
        // so the callback returns before the button ends the dialog.
        WhenDialogShows click ([n = juce::String (name)] (juce::DialogWindow& w) { findChild<juce::TextButton> (w, n)->triggerClick(); });
        EXPECT_EQ (ui::runModalDialog (content, "CommonErrorDialogTitle"), expected) << name;
        EXPECT_TRUE (click.hasRun());
    }
}

TEST_F (DialogTest, ConfirmWriteAnswers)
{
    // Switched off: no dialog at all.
    preferences()->setBool ("WarnBeforeWriting", false);
    EXPECT_TRUE (ui::confirmWrite());
    preferences()->setBool ("WarnBeforeWriting", true);

    // Ticked and cancelled: nothing stored.
    {
        WhenDialogShows act ([] (juce::DialogWindow& w) {
            findChild<juce::ToggleButton> (w, "DontWarning")->setToggleState (true, juce::sendNotification);
            findChild<juce::TextButton> (w, "CancelButton")->triggerClick();
        });
        EXPECT_FALSE (ui::confirmWrite());
        // The argument false is the opposite of what is expected, so the check cannot pass on a
        // fallback value.
        EXPECT_TRUE (preferences()->getBool ("WarnBeforeWriting", false));
    }

    // Escape answers no.
    {
        // The key goes in through the Component base, whose keyPressed is public; the virtual call
        // still reaches the window's own handling.
        WhenDialogShows act ([] (juce::DialogWindow& w) { static_cast<juce::Component&> (w).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
        EXPECT_FALSE (ui::confirmWrite());
        EXPECT_TRUE (act.hasRun());
    }

    // Ticked and confirmed: stored as "do not warn".
    {
        WhenDialogShows act ([] (juce::DialogWindow& w) {
            EXPECT_EQ (w.getName(), localised ("WriteWarningDialogTitle"));
            findChild<juce::ToggleButton> (w, "DontWarning")->setToggleState (true, juce::sendNotification);
            findChild<juce::TextButton> (w, "OkButton")->triggerClick();
        });
        EXPECT_TRUE (ui::confirmWrite());
        EXPECT_FALSE (preferences()->getBool ("WarnBeforeWriting", true));
    }

    EXPECT_FALSE (ui::ModalDialogState::getInstance()->isModalDialogOpen());
}

TEST_F (DialogTest, NothingOpensOverAnotherModalDialog)
{
    auto* state = ui::ModalDialogState::getInstance();
    const bool nested = state->beginModalDialog();

    // Should a dialog open after all, this closes it, so the test fails instead of hanging.
    WhenDialogShows unexpected ([] (juce::DialogWindow& w) { w.exitModalState (0); });
    EXPECT_FALSE (ui::confirmWrite());
    ui::showAlert ("Title", "Message");
    testing_support::pumpMessages (100);
    EXPECT_FALSE (unexpected.hasRun());

    // Takes the value that beginModalDialog returned, so the two calls must stay paired or later
    // tests would find a dialog still open.
    state->endModalDialog (nested);
}

TEST_F (DialogTest, AboutBoxShowsTheVersionAndClosesOnAClick)
{
    AboutComponent about;
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_EQ (about.getVersionLabel().getText(), "version: 1.0.0");
    EXPECT_EQ (about.getVersionLabel().getBounds(), juce::Rectangle<int> (344, 368, 246, 24));

    testing_support::saveSnapshot (about, "about");
    WriteWarningComponent warning;
    testing_support::saveSnapshot (warning, "write-warning");

    // The event is built by hand at 300, 200, the middle of the 600 by 400 box, and handed
    // straight to the component; the modal call must then end with 0.
    WhenDialogShows click ([&about] (juce::DialogWindow&) {
        about.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 300.0f, 200.0f }, {}, 1.0f, 0, 0, 0, 0,
                                         &about, &about, juce::Time::getCurrentTime(), { 300.0f, 200.0f }, juce::Time::getCurrentTime(),
                                         1, false));
    });
    EXPECT_EQ (ui::runModalDialog (about, "AboutDialogTitle"), 0);
    EXPECT_TRUE (click.hasRun());
}
