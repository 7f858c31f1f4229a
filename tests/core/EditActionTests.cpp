/*
 * Runs the undoable edit actions through a real juce::UndoManager against a library and a modified
 * flag owned by the fixture. A test opens a transaction, performs one or more actions, and then
 * compares library and flag after undo and redo. Content written straight into a slot bypasses the
 * manager, so it becomes the starting state that undo has to bring back. The last tests fill the
 * history past its unit limit and count how many transactions can still be undone.
 */
#include "data/EditActions.h"
#include "data/LibraryDocument.h"

#include <gtest/gtest.h>

using namespace x47263_action;
using x47263_data::ProgramData;

namespace
{
// The name goes in as bytes with an explicit length, so its terminating zero is not part of it.
// The binary part keeps whatever a fresh ProgramData holds, so two calls with equal arguments
// compare equal.
ProgramData programWith (const char* name, const char* author, const char* comment)
{
    ProgramData program;
    program.setNameBytes ({ name, strlen (name) });
    program.getInformation().Programmer = author;
    program.getInformation().Comment = comment;
    return program;
}

class EditActions : public ::testing::Test
{
protected:
    // One test also calls this by hand between its cases, so every member has to be put back here;
    // relying on a newly built fixture would not be enough.
    void SetUp() override
    {
        undo.clearUndoHistory();
        undo.setMaxNumberOfStoredUnits (x47263_data::LibraryDocument::maxStoredUnits, x47263_data::LibraryDocument::minTransactionsKept);
        edited = x47263_data::LibraryData();
        editStatus.setModified (false);
    }

    x47263_data::LibraryData& library() { return edited; }
    application::DataEditStatus& status() { return editStatus; }
    juce::UndoManager& undoManager() { return undo; }
    EditTarget target() { return { edited, editStatus }; }

    template <typename Action, typename... Args>
    void performInTransaction (const char* name, Args&&... args)
    {
        undoManager().beginNewTransaction (name);
        // The manager takes ownership of the action, hence no delete. Since each call opens its
        // own transaction first, one undo() takes back exactly one call.
        undoManager().perform (new Action (target(), std::forward<Args> (args)...));
    }

    x47263_data::LibraryData edited;
    application::DataEditStatus editStatus;
    // Declared last so that it is destroyed first, together with its stored actions, while the
    // library and status they work on still exist.
    juce::UndoManager undo;
};
} // namespace

TEST_F (EditActions, EachActionChangesOnlyItsSlotAndUndoRestoresIt)
{
    const auto original = programWith ("Orig", "Author", "Comment");
    juce::MemoryBlock newName ("NewName", 7);

    struct Case
    {
        const char* what;
        std::function<juce::UndoableAction*()> make;
        int units;
        // Called after perform and again after redo, so it may only describe the edited slot's
        // final state.
        std::function<void (const ProgramData&)> check;
    };

    const Case cases[] = {
        { "set program", [this] { return new SetProgramDataAction (target(), 4, programWith ("Other", "X", "Y")); }, 260,
          [] (const ProgramData& p) { EXPECT_EQ (p, programWith ("Other", "X", "Y")); } },
        { "set name", [&] { return new SetProgramNameAction (target(), 4, newName); }, 152,
          [] (const ProgramData& p) {
              EXPECT_EQ (p.getName(), "NewName");
              EXPECT_EQ (p.getInformation().Programmer, "Author");
          } },
        { "set author", [this] { return new SetProgramAuthorAction (target(), 4, juce::String::fromUTF8 ("Zo\xc3\xab")); }, 152,
          [] (const ProgramData& p) {
              EXPECT_EQ (p.getInformation().Programmer, juce::String::fromUTF8 ("Zo\xc3\xab"));
              EXPECT_EQ (p.getName(), "Orig");
          } },
        { "initialise keeps the comment", [this] { return new InitializeProgramDataAction (target(), 4); }, 132,
          [] (const ProgramData& p) {
              EXPECT_EQ (p.getBinary(), x47263_data::getInitialProgram());
              EXPECT_EQ (p.getInformation().Programmer, "");
              EXPECT_EQ (p.getInformation().Comment, "Comment");
          } },
    };

    for (const auto& c : cases)
    {
        // Gives each case an empty history and a default library, otherwise slot 4 and the stored
        // units would carry over from the case before.
        SetUp();
        library().getProgram (4) = original;

        undoManager().beginNewTransaction ("Test");
        auto* action = c.make();
        EXPECT_EQ (action->getSizeInUnits(), c.units) << c.what;
        // A null result tells the manager not to merge neighbouring actions. This is asked before
        // perform, because from then on the manager owns the action.
        EXPECT_EQ (action->createCoalescedAction (action), nullptr);
        undoManager().perform (action);

        c.check (library().getProgram (4));
        // The slot next door still has the default name, which shows that the edit did not spill
        // over.
        EXPECT_EQ (library().getProgram (3).getName(), "init") << c.what;

        ASSERT_TRUE (undoManager().undo());
        EXPECT_EQ (library().getProgram (4), original) << c.what;

        ASSERT_TRUE (undoManager().redo());
        c.check (library().getProgram (4));
    }
}

TEST_F (EditActions, SetLibraryReplacesAllSlotsAsOneUnit)
{
    x47263_data::LibraryData received;

    for (int slot = 0; slot < 14; ++slot)
        received.getProgram (slot) = programWith ("Recv", "R", "");

    // Built on the stack and never performed; it only reports its size. The history test below
    // divides by the same 3872.
    SetLibraryDataAction probe (target(), received);
    EXPECT_EQ (probe.getSizeInUnits(), 3872);

    performInTransaction<SetLibraryDataAction> (TransactionName::receiveLibrary, received);
    EXPECT_EQ (library(), received);
    EXPECT_EQ (undoManager().getUndoDescription(), "Receive Library");

    undoManager().undo();
    EXPECT_EQ (library(), x47263_data::LibraryData());
}

TEST_F (EditActions, ClearOfThreeSlotsIsOneTransaction)
{
    for (int slot : { 1, 5, 9 })
        library().getProgram (slot) = programWith ("Busy", "A", "C");

    // One transaction is opened before the loop and none inside it, so the three actions share it
    // and a single undo() reverts them all.
    undoManager().beginNewTransaction (TransactionName::clearProgramData);

    for (int slot : { 1, 5, 9 })
        undoManager().perform (new InitializeProgramDataAction (target(), slot));

    EXPECT_EQ (library().getProgram (5).getName(), "init");

    undoManager().undo();

    for (int slot : { 1, 5, 9 })
        EXPECT_EQ (library().getProgram (slot), programWith ("Busy", "A", "C")) << slot;

    // Nothing is left to undo, which proves that the three clears did not become separate steps.
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (EditActions, ModifiedFlagFollowsTheFirstEditAfterOpening)
{
    // Open (flag false), rename (true), undo (false), redo (true).
    performInTransaction<SetProgramNameAction> (TransactionName::pasteProgramName, 0, juce::MemoryBlock ("A", 1));
    EXPECT_TRUE (status().isModified());
    undoManager().undo();
    EXPECT_FALSE (status().isModified());
    undoManager().redo();
    EXPECT_TRUE (status().isModified());

    // A later edit's undo leaves the flag set.
    performInTransaction<SetProgramAuthorAction> (TransactionName::pasteProgramAuthor, 0, "B");
    // The flag was already true when this edit began, so undoing it goes back to true. Only
    // undoing the first edit returns to false.
    undoManager().undo();
    EXPECT_TRUE (status().isModified());
}

TEST_F (EditActions, HistoryKeepsAboutFiveHundredLibraryReceptionsAndAtLeastTwenty)
{
    const x47263_data::LibraryData received;

    for (int i = 0; i < 600; ++i)
        performInTransaction<SetLibraryDataAction> (TransactionName::receiveLibrary, received);

    int undoable = 0;

    while (undoManager().undo())
        ++undoable;

    // 600 receptions need 2,323,200 units, more than the limit. 516 of them take 1,997,952 and a
    // 517th would reach 2,001,824, so the oldest are dropped and the integer division gives 516.
    EXPECT_EQ (undoable, 2000000 / 3872);
}

TEST_F (EditActions, AtLeastTwentyTransactionsSurviveTheUnitLimit)
{
    // A single reception (3872 units) already exceeds this limit, so only the minimum transaction
    // count keeps anything: 20 of the 30 remain.
    undoManager().setMaxNumberOfStoredUnits (1000, x47263_data::LibraryDocument::minTransactionsKept);
    const x47263_data::LibraryData received;

    for (int i = 0; i < 30; ++i)
        performInTransaction<SetLibraryDataAction> (TransactionName::receiveLibrary, received);

    int undoable = 0;

    // undo() returns false once the history is used up, so the loop counts the transactions that
    // were kept.
    while (undoManager().undo())
        ++undoable;

    EXPECT_EQ (undoable, 20);
}

TEST_F (EditActions, UndoWithAnEmptyHistoryDoesNothing)
{
    library().getProgram (2) = programWith ("Keep", "", "");
    EXPECT_FALSE (undoManager().undo());
    EXPECT_EQ (library().getProgram (2).getName(), "Keep");
    EXPECT_FALSE (status().isModified());
}
