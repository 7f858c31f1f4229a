/*
 * Checks how change notifications reach observers. A setter or triggerAsyncUpdate() only marks a
 * change as pending, and the observers run later, when pumpMessages() lets the message loop
 * deliver it. The tests register a recorder, make changes, pump, and compare what was recorded.
 * Pumping between two changes keeps their deliveries apart, while leaving the pump out lets them
 * merge into one.
 */
#include "application/PreferencesDataChangeBroadcaster.h"
#include "foundation/DataEditStatus.h"
#include "foundation/LastSavedFileStatus.h"
#include "foundation/ModalDialogState.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/LibraryDocument.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::pumpMessages;

namespace
{
// Keeps the delivered values in order, so a test sees both how often the status was announced and
// which value each call carried.
struct EditStatusRecorder : application::DataEditStatusListener
{
    void dataEditStatusChanged (const bool& modified) override { calls.push_back (modified); }
    std::vector<bool> calls;
};

struct PathRecorder : application::LastSavedFileStatusListener
{
    void lastSavedFileChanged (const juce::String& path) override { calls.add (path); }
    juce::StringArray calls;
};

// All five callbacks raise the same counter, so the count tells how many calls arrived but not
// from which source. Each test registers it with one source only.
struct CountingObserver : data::DataChangeObserver,
                          data::PresetDataChangeBroadcasterObserver,
                          application::PreferencesDataChangeBroadcasterObserver,
                          ui::ModalDialogStateObserver,
                          ui::SelectedProgramStatusObserver
{
    void dataChanged() override { ++count; }
    void presetDataChanged() override { ++count; }
    void preferencesDataChanged() override { ++count; }
    void modalDialogStateChanged() override { ++count; }
    void selectedProgramStatusChanged() override { ++count; }
    int count = 0;
};

} // namespace

TEST (Notifications, DeliveryIsLaterAndCoalesced)
{
    application::DataEditStatus status;
    EditStatusRecorder recorder;
    status.addListener (&recorder);

    status.setModified (true);
    status.setModified (false);
    status.setModified (true);
    EXPECT_TRUE (recorder.calls.empty()) << "observers are never called from inside the change";

    pumpMessages();
    // The changes true, false, true arrive as one call that carries the value held at delivery
    // time.
    EXPECT_EQ (recorder.calls, std::vector<bool> { true });

    // Set and cleared again before delivery: one call carrying the cleared value.
    status.setModified (false);
    status.setModified (true);
    status.setModified (false);
    pumpMessages();
    EXPECT_EQ (recorder.calls, (std::vector<bool> { true, false }));

    status.setModified (false);
    pumpMessages();
    EXPECT_EQ (recorder.calls.size(), 2u) << "setting the stored value again does not notify";
}

TEST (Notifications, TwoEditsBeforeTheLoopRunsGiveOneDataChangedCall)
{
    x47263_data::LibraryDocument document;
    CountingObserver observer;
    document.addObserver (&observer);

    // The edits touch two different programs and still give one call, because dataChanged() says
    // that something changed and not which program.
    document.setProgramAuthor (0, "First");
    document.setProgramAuthor (1, "Second");
    pumpMessages();
    EXPECT_EQ (observer.count, 1);

    document.undo();
    pumpMessages();
    EXPECT_EQ (observer.count, 2);

    document.newLibrary();
    pumpMessages();
    EXPECT_EQ (observer.count, 3);
}

TEST (Notifications, ObserversAreCalledInOrderAndTwiceWhenAddedTwice)
{
    data::PresetDataChangeBroadcaster broadcaster;
    std::vector<int> order;

    // Both objects write to the same vector, so it records the order of calls across observers and
    // not only how many each one got.
    struct Tagged : data::PresetDataChangeBroadcasterObserver
    {
        Tagged (std::vector<int>& o, int t) : out (o), tag (t) {}
        void presetDataChanged() override { out.push_back (tag); }
        std::vector<int>& out;
        int tag;
    } a (order, 1), b (order, 2);

    broadcaster.addListener (&a);
    broadcaster.addListener (&b);
    broadcaster.addListener (&a);
    broadcaster.triggerAsyncUpdate();
    pumpMessages();
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 1 }));

    broadcaster.removeListener (&a); // only the first entry goes
    order.clear();
    broadcaster.triggerAsyncUpdate();
    pumpMessages();
    // The list is now b, a. Had the last entry been removed instead, the order would be 1, 2.
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));

    CountingObserver absent;
    broadcaster.removeListener (&absent); // no effect
    EXPECT_EQ (broadcaster.getNumListeners(), 2);
}

TEST (Notifications, AnObserverRemovedDuringDeliveryIsNotCalled)
{
    data::PresetDataChangeBroadcaster broadcaster;

    // Changes the listener list from inside a delivery. Both pointers must be set before the
    // broadcaster is triggered, since the callback uses holder without a null check.
    struct Remover : data::PresetDataChangeBroadcasterObserver
    {
        void presetDataChanged() override { holder->removeListener (victim); }
        data::PresetDataChangeBroadcaster* holder = nullptr;
        data::PresetDataChangeBroadcasterObserver* victim = nullptr;
    } remover;

    CountingObserver victim;
    remover.holder = &broadcaster;
    remover.victim = &victim;
    // The remover has to be registered first. Observers are called in list order, so the other way
    // round the victim would be called before its removal and count 1.
    broadcaster.addListener (&remover);
    broadcaster.addListener (&victim);

    broadcaster.triggerAsyncUpdate();
    pumpMessages();
    EXPECT_EQ (victim.count, 0);
}

TEST (Notifications, LastSavedFileComparesPathsExactly)
{
    // On Linux a name that differs only in case is another file: it must become the title.
    application::LastSavedFileStatus status;
    PathRecorder recorder;
    status.addListener (&recorder);

    status.setLastSavedFile ("/home/user/Library.zdrlib");
    pumpMessages();
    // The first path has already been delivered, so this call cannot merge with it. A single
    // recorded entry therefore shows that the equal path was ignored.
    status.setLastSavedFile ("/home/user/Library.zdrlib");
    pumpMessages();
    EXPECT_EQ (recorder.calls, juce::StringArray { "/home/user/Library.zdrlib" }) << "the same path again is no change";

    status.setLastSavedFile ("/home/user/library.ZDRLIB");
    pumpMessages();
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "/home/user/Library.zdrlib", "/home/user/library.ZDRLIB" }));
    EXPECT_EQ (status.getLastSavedFile(), "/home/user/library.ZDRLIB");

    status.triggerAsyncUpdate(); // a save of a program file re-announces the unchanged path
    pumpMessages();
    EXPECT_EQ (recorder.calls.size(), 3);
    // The direct trigger skips the comparison made in setLastSavedFile(), which is why a third
    // call arrives with a path equal to the second.
    EXPECT_EQ (recorder.calls[2], "/home/user/library.ZDRLIB");
}

TEST (Notifications, SameSelectionStillNotifies)
{
    ui::SelectedProgramStatus status;
    // Program 0 is selected from the start, so even the first setSelectedPrograms ({ 0 }) below
    // repeats the stored value, and both calls must count.
    EXPECT_EQ (status.getSelectedPrograms(), std::vector<int> { 0 });

    CountingObserver observer;
    status.addListener (&observer);
    status.setSelectedPrograms ({ 0 });
    pumpMessages();
    status.setSelectedPrograms ({ 0 });
    pumpMessages();
    EXPECT_EQ (observer.count, 2);
}

TEST (Notifications, OnlyTheOutermostModalDialogClearsTheFlag)
{
    ui::ModalDialogState state;
    CountingObserver observer;
    state.addListener (&observer);

    // beginModalDialog() returns whether a dialog was open before the call: false for the outer
    // one, true for the inner one. Each caller hands its own value back to endModalDialog(), which
    // makes it the current state again, so nested dialogs must end in reverse order.
    const bool outer = state.beginModalDialog();
    const bool inner = state.beginModalDialog();
    EXPECT_FALSE (outer);
    EXPECT_TRUE (inner);

    state.endModalDialog (inner);
    EXPECT_TRUE (state.isModalDialogOpen());

    state.endModalDialog (outer);
    EXPECT_FALSE (state.isModalDialogOpen());

    pumpMessages();
    EXPECT_EQ (observer.count, 1) << "open and close before delivery coalesce";
}

TEST (Notifications, PendingNotificationIsCancelledWhenTheObjectGoes)
{
    // Declared outside the block so that it outlives the broadcaster and its count can still be
    // read.
    CountingObserver observer;
    {
        application::PreferencesDataChangeBroadcaster broadcaster;
        broadcaster.addListener (&observer);
        broadcaster.triggerAsyncUpdate();
    }
    // Anything still queued would be delivered here, so a count of 0 shows that destroying the
    // broadcaster dropped its pending update.
    pumpMessages();
    EXPECT_EQ (observer.count, 0);
}
