/*
 * Runs the modal progress window of MIDI transfers against an emulated instrument on a private
 * JACK server and inspects it while it is open. runCommunicationDialog() returns only after the
 * window has closed, so a timer created before the call reads the widgets, takes pictures and
 * presses buttons from within the modal loop. What the timer saw is kept in local flags and
 * checked after the call, together with the return value and the emulator's output. The fixture
 * builds the server before the device manager and takes them down in the opposite order. Bounds
 * are compared to the pixel, so a change of layout has to be made here as well.
 */
#include "foundation/CTRVResource.h"
#include "application/ApplicationServices.h"
#include "midi/MidiCommunicationDialog.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/platform/JackMidiService.h"
#include "support/GuiTestSupport.h"
#include "support/JackTestFixture.h"
#include "support/TestSupport.h"
#include "ui/style/FontLibrary.h"

#include <gtest/gtest.h>

using namespace x47263_midi;
using testing_support::findChild;

namespace
{
/** Calls a step function every few milliseconds while the progress window is modal, from
    inside its modal loop. A window still up after a minute is closed, so no test hangs. */
class WhileDialogRuns : private juce::Timer
{
public:
    using Step = std::function<void (midi::DialogWithNoCloseButton&, midi::MidiCommunicationDialog&)>;

    // The watcher has to exist before runCommunicationDialog() is called. Its timer fires only
    // while messages are being dispatched, which the modal loop does.
    explicit WhileDialogRuns (Step stepToRun) : step (std::move (stepToRun)) { startTimer (10); }
    // The step refers to locals of the test, so no callback may come after the watcher is gone.
    ~WhileDialogRuns() override { stopTimer(); }

    // Counts only the callbacks that found the window, so a value above 0 proves that it was open.
    int ticks = 0;

private:
    void timerCallback() override
    {
        // The cast gives null when nothing is modal and also when some other component is, so the
        // step never sees a foreign window.
        auto* window = dynamic_cast<midi::DialogWithNoCloseButton*> (juce::Component::getCurrentlyModalComponent());

        if (window == nullptr)
            return;

        // 6000 ticks at 10 ms are one minute. 99 differs from the results 0 and 1 that the tests
        // expect.
        if (++ticks > 6000)
        {
            ADD_FAILURE() << "the progress window did not close";
            window->exitModalState (99);
            return;
        }

        if (auto* dialog = findChild<midi::MidiCommunicationDialog> (*window, "MidiCommunicationDialog"))
            step (*window, *dialog);
    }

    Step step;
};

// Finds the widgets by their component names. The pointers belong to the dialog, so each step
// builds a new Parts and keeps none of them from one tick to the next.
struct Parts
{
    explicit Parts (midi::MidiCommunicationDialog& dialog)
        : status (findChild<juce::Label> (dialog, "StatusMessage")),
          detail (findChild<juce::TextEditor> (dialog, "DetailMessage")),
          cancel (findChild<juce::TextButton> (dialog, "CancelButton")),
          ok (findChild<juce::TextButton> (dialog, "Button")),
          bar (findChild<juce::Slider> (dialog, "ProgressBar"))
    {
    }

    // A widget that was not found is a null pointer. Asserting this first turns a renamed child
    // into a failed test instead of a crash.
    bool complete() const { return status && detail && cancel && ok && bar; }

    juce::Label* status;
    juce::TextEditor* detail;
    juce::TextButton* cancel;
    juce::TextButton* ok;
    juce::Slider* bar;
};

using R = juce::Rectangle<int>;

struct CommunicationDialog : testing_support::OnPrivateJackServer
{
    void SetUp() override
    {
        OnPrivateJackServer::SetUp();

        // A failed ASSERT inside the base SetUp() leaves only that function. Without this check
        // the manager would be built with no server to connect to.
        if (HasFatalFailure())
            return;

        // The fonts as the program sets them up, so the pictures show what a user sees.
        x47263_application::ApplicationServices::startLanguageAndFonts();
        ui::FontLibrary::getInstance()->registerNamedFonts();
        manager = std::make_unique<midi::MidiDeviceManager> (std::make_unique<midi::JackMidiService>());
        manager->setIdentificationCodes (zundraFamilyCode, zundraMemberCode);
        // With the search switched off the two ports named in the next line are used as they are,
        // so a test does not depend on a search unless it turns it on.
        manager->setAutoScan (false);
        manager->setPortNames ("Zundra QX - midi_out", "Zundra QX - midi_in");
    }

    void TearDown() override
    {
        // The manager goes first, while the server it is connected to is still running.
        manager.reset();
        OnPrivateJackServer::TearDown();
    }

    testing_support::ChildProgram* startInstrument (juce::StringArray options = {})
    {
        // The checks on getOutput() look for the messages the emulator reports as heard, and this
        // option makes it print them.
        options.add ("--verbose");
        return emulator = server.startEmulator ("Zundra QX", options);
    }

    // Read from the manager at the time of the call, so a test has to change the manager's
    // settings before it asks for a connection.
    Connection connection() { return { manager->getPort(), manager->getFamilyCode() }; }

    std::unique_ptr<midi::MidiDeviceManager> manager;
    testing_support::ChildProgram* emulator = nullptr;
    x47263_data::LibraryData library;
};
} // namespace

TEST_F (CommunicationDialog, SuccessClosesTheWindowWithoutTheUserSeeingOk)
{
    ASSERT_NE (startInstrument(), nullptr);
    ReceiveLibraryProcess process (library, connection());
    bool okEverShown = false;
    juce::String title;
    // Starts as true, the wrong answer, so the check below also fails if the step never ran.
    bool hadCloseButton = true;

    WhileDialogRuns watcher ([&] (midi::DialogWithNoCloseButton& window, midi::MidiCommunicationDialog& dialog) {
        // Collected over all ticks, so a button that was visible in just one of them is
        // remembered.
        okEverShown = okEverShown || findChild<juce::TextButton> (dialog, "Button")->isVisible();
        title = window.getName();
        hadCloseButton = window.getCloseButton() != nullptr || window.isResizable();
    });

    EXPECT_EQ (midi::runCommunicationDialog (process, *manager), 0);
    EXPECT_GT (watcher.ticks, 0) << "the window was up";
    EXPECT_FALSE (okEverShown);
    EXPECT_EQ (title, localised ("ConnectionReceiveLibraryTitle"));
    EXPECT_FALSE (hadCloseButton);
    // Slot 13 is the last of the library, so its name shows that the transfer went through to the
    // end.
    EXPECT_EQ (library.getProgram (13).getName(), "EMU B7");
}

TEST_F (CommunicationDialog, RunningThenCancelled)
{
    // Each reply takes 300 ms, so the run is seen a quarter of the way through.
    ASSERT_NE (startInstrument ({ "--delay", "300" }), nullptr);
    // With four programs each is worth 25 percent, so the bar reaches 25 when A1 has been written
    // and A2 is under way.
    WriteSelectedProgramProcess process ({ 0, 1, 2, 3 }, library, connection());
    // The step is called anew on each tick and needs to know what it did before. running waits for
    // the first quarter, cancelling covers the time from the click to the OK button, and in done
    // the remaining ticks do nothing.
    enum { running, cancelling, done } phase = running;
    bool sawRunning = false, sawCancelDisabled = false, sawCancelled = false;

    WhileDialogRuns watcher ([&] (midi::DialogWithNoCloseButton& window, midi::MidiCommunicationDialog& dialog) {
        Parts p (dialog);
        ASSERT_TRUE (p.complete());

        // A reply takes about 30 ticks, so the bar stands at 25 long enough to be seen there, and
        // the exact text "25%" can be expected.
        if (phase == running && p.bar->getValue() >= 25.0)
        {
            sawRunning = true;
            EXPECT_EQ (p.status->getText(), localised ("CommunicationProcessWriteSelectedProgram"));
            EXPECT_EQ (dialog.getBounds().withZeroOrigin(), R (0, 0, 460, 150));
            EXPECT_EQ (p.status->getBounds(), R (20, 24, 420, 40));
            EXPECT_EQ (p.bar->getBounds(), R (20, 64, 420, 24));
            EXPECT_EQ (p.bar->getTextFromValue (p.bar->getValue()), "25%");
            EXPECT_FALSE (p.detail->isVisible());
            EXPECT_TRUE (p.cancel->isVisible() && p.cancel->isEnabled());
            EXPECT_EQ (p.cancel->getButtonText(), localised ("CommonCancel"));
            // The button's right edge is at 352 + 88 = 440, in line with the right edge of the
            // label and the bar.
            EXPECT_EQ (p.cancel->getBounds(), R (352, 104, 88, 24));
            EXPECT_FALSE (p.ok->isVisible());
            testing_support::saveSnapshot (window, "communication-running");

            p.cancel->triggerClick();
            // Changed at once, so the next tick neither repeats the checks nor clicks a second
            // time.
            phase = cancelling;
        }
        else if (phase == cancelling && ! p.ok->isVisible())
        {
            sawCancelDisabled = sawCancelDisabled || ! p.cancel->isEnabled();
        }
        else if (phase == cancelling)
        {
            // OK has appeared, which means that the process has reached the step where it noticed
            // the cancel.
            sawCancelled = true;
            EXPECT_EQ (p.status->getText(), localised ("MidiCommunicationCanceled"));
            EXPECT_EQ (p.ok->getButtonText(), localised ("CommonOK"));
            EXPECT_FALSE (p.cancel->isVisible());
            testing_support::saveSnapshot (window, "communication-cancelled");
            p.ok->triggerClick();
            phase = done;
        }
    });

    EXPECT_EQ (midi::runCommunicationDialog (process, *manager), 1);
    EXPECT_TRUE (sawRunning);
    EXPECT_TRUE (sawCancelDisabled) << "Cancel is disabled until the process reaches its next step";
    EXPECT_TRUE (sawCancelled);
    // Cancelled while A3 was on its way: A3 is finished, A4 never sent.
    EXPECT_TRUE (emulator->getOutput().contains ("heard F0 7D 30 00 02 45 4C 02 00"));
    // The two messages differ in the byte before the last, which counts programs from 0: 02 is A3
    // and 03 is A4.
    EXPECT_FALSE (emulator->getOutput().contains ("heard F0 7D 30 00 02 45 4C 03 00"));
}

TEST_F (CommunicationDialog, FailureShowsTheDetailAndOk)
{
    // The option counts from 0 as well, so the instrument refuses A2 after A1 was accepted.
    ASSERT_NE (startInstrument ({ "--nak-program", "1" }), nullptr);
    WriteSelectedProgramProcess process ({ 0, 1 }, library, connection());
    bool sawFailure = false;

    WhileDialogRuns watcher ([&] (midi::DialogWithNoCloseButton& window, midi::MidiCommunicationDialog& dialog) {
        Parts p (dialog);
        ASSERT_TRUE (p.complete());

        // Does nothing until the run has ended, and nothing more once the checks are done, as
        // further ticks may come before the window closes.
        if (! p.ok->isVisible() || sawFailure)
            return;

        sawFailure = true;
        EXPECT_EQ (p.status->getText(), localised ("MidiCommunicationErrorReceiveNakOnWrite"));
        EXPECT_TRUE (p.detail->isVisible());
        // Line breaks are turned into spaces so that only the wording counts.
        EXPECT_EQ (p.detail->getText().replace ("\n", " "),
                   "Writing A2 failed. Written before it: A1. No backup was kept. " + localised ("MidiCommunicationErrorReceiveNakOnWriteDetail"));
        EXPECT_FALSE (p.bar->isVisible()) << "no bar stays where the run stopped";

        // Every line of the longer detail shows, and the window grows with it.
        const auto extra = p.detail->getHeight() - 45;
        // 45 is the height of the detail in the standard layout, and extra is what this text needs
        // beyond it. A detail of 75 gives extra = 30: the dialog is then 223 high and OK moves
        // from 154 down to 184.
        EXPECT_GE (p.detail->getHeight(), p.detail->getTextHeight());
        EXPECT_GT (extra, 0);
        EXPECT_EQ (dialog.getBounds().withZeroOrigin(), R (0, 0, 460, 193 + extra));
        EXPECT_EQ (window.getContentComponent()->getHeight(), 193 + extra) << "the window follows its content";
        EXPECT_EQ (p.status->getBounds(), R (20, 24, 420, 40));
        EXPECT_EQ (p.detail->getBounds(), R (20, 52, 420, 45 + extra));
        EXPECT_EQ (p.ok->getBounds(), R (352, 154 + extra, 88, 24));
        EXPECT_TRUE (p.ok->isEnabled());
        EXPECT_EQ (p.ok->getButtonText(), localised ("CommonOK"));
        EXPECT_FALSE (p.cancel->isVisible());
        testing_support::saveSnapshot (window, "communication-failed");
        p.ok->triggerClick();
    });

    EXPECT_EQ (midi::runCommunicationDialog (process, *manager), 1);
    EXPECT_TRUE (sawFailure);
}

TEST_F (CommunicationDialog, PortErrorsNameWhatWentWrong)
{
    ASSERT_NE (startInstrument(), nullptr);

    // A null adviceKey means that no detail text is expected, and the layout checks below follow
    // from that.
    struct Case
    {
        const char* name;
        std::function<void (midi::MidiDeviceManager&)> setUp;
        const char* key;
        const char* adviceKey;
        const char* snapshot;
    };

    const Case cases[] {
        { "manual mode, no such port", [] (midi::MidiDeviceManager& m) { m.setPortNames ("Zundra QX - midi_out", "Gone - midi_in"); },
          "ConnectionErrorFailedToOpenPort", nullptr, "communication-port-error" },
        // The search it starts first hears only a device of another family. What to check is
        // what a lost connection advises.
        { "automatic mode, nothing answers the search", [] (midi::MidiDeviceManager& m) { m.setAutoScan (true); m.setIdentificationCodes (0x0246, -1); },
          "ConnectionErrorNotFoundZundra", "MidiCommunicationErrorPortLostDetail", "communication-not-found" },
    };

    for (const auto& c : cases)
    {
        // Runs again for each case, so each gets a new manager in manual mode with working port
        // names, whatever the case before it had changed.
        SetUp();
        // Must come before connection(), which takes the port and the family code from the manager
        // right away.
        c.setUp (*manager);
        ReceiveSelectedProgramProcess process ({ 4 }, library, connection());
        bool sawError = false;

        WhileDialogRuns watcher ([&] (midi::DialogWithNoCloseButton& window, midi::MidiCommunicationDialog& dialog) {
            Parts p (dialog);
            ASSERT_TRUE (p.complete());

            if (! p.ok->isVisible() || sawError)
                return;

            sawError = true;
            // With a detail text the bar lies below it at 114, otherwise at 64 as in a normal run.
            // OK follows 40 lower, so it ends up at 154 or 104.
            const int y = c.adviceKey != nullptr ? 114 : 64;
            EXPECT_EQ (p.status->getText(), localised (c.key)) << c.name;
            EXPECT_EQ (p.detail->isVisible(), c.adviceKey != nullptr) << c.name;
            EXPECT_EQ (p.detail->getText(), c.adviceKey != nullptr ? localised (c.adviceKey) : juce::String()) << c.name;
            const int height = c.adviceKey != nullptr ? 193 : 150;
            EXPECT_EQ (dialog.getBounds().withZeroOrigin(), R (0, 0, 460, height)) << c.name;
            EXPECT_EQ (window.getContentComponent()->getHeight(), height) << c.name;
            // The bar has not moved because the transfer was never started.
            EXPECT_EQ (p.bar->getValue(), 0.0) << c.name;
            EXPECT_EQ (p.bar->getBounds(), R (20, y, 420, 24)) << c.name;
            EXPECT_EQ (p.ok->getBounds(), R (352, y + 40, 88, 24)) << c.name;
            EXPECT_EQ (p.ok->getButtonText(), localised ("CommonOK")) << c.name;
            EXPECT_FALSE (p.cancel->isVisible()) << c.name;
            testing_support::saveSnapshot (window, c.snapshot);
            p.ok->triggerClick();
        });

        EXPECT_EQ (midi::runCommunicationDialog (process, *manager), 1) << c.name;
        EXPECT_TRUE (sawError) << c.name;
    }

    // Covers both cases, since the emulator's output is looked at only after the loop.
    EXPECT_FALSE (emulator->getOutput().contains ("heard F0 7E")) << "no identity inquiry: the process never ran";
}

TEST_F (CommunicationDialog, InAutomaticModeItSearchesFirstAndRunsWhenTheInstrumentAnswers)
{
    // Switched on after the last search: the dialog says it is searching, then simply runs.
    ASSERT_NE (startInstrument(), nullptr);
    manager->setAutoScan (true);
    ReceiveSelectedProgramProcess process ({ 4 }, library, connection());
    bool sawSearching = false;

    WhileDialogRuns watcher ([&] (midi::DialogWithNoCloseButton&, midi::MidiCommunicationDialog& dialog) {
        Parts p (dialog);
        // The search text gives way to that of the transfer, so it is enough to have seen it in
        // one tick.
        sawSearching = sawSearching || p.status->getText() == localised ("ConnectionSearchingZundra");
        EXPECT_FALSE (p.ok->isVisible());
    });

    EXPECT_EQ (midi::runCommunicationDialog (process, *manager), 0);
    EXPECT_TRUE (sawSearching);
    // The fixture opened nothing by search; the ports must be open now because the dialog's own
    // search found the instrument.
    EXPECT_TRUE (manager->arePortsOpen());
    EXPECT_TRUE (emulator->getOutput().contains ("heard F0 7E")) << "the process ran";
}
