/*
 * Checks the program table of the right pane against the shared library document: what its cells
 * show, how edits are filtered and stored, and how the selection decides the current program. Cell
 * texts are read straight from a ProgramListView, while the other tests build a whole pane and
 * reach into its table for cell wrappers. The fixture's document, the selection status and the
 * current program are shared objects that outlive a test, so each test begins from a new library
 * with slot 0 selected. Changes may travel as queued messages, so the tests pump messages before
 * they look at most results. Slots and rows count from zero throughout.
 */
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "foundation/CTRVResource.h"
#include "support/GuiTestSupport.h"
#include "support/LibraryFixture.h"
#include "support/TestSupport.h"
#include "ui/style/FontLibrary.h"
#include "ui/window/RightPaneComponent.h"

#include <gtest/gtest.h>

using x47263_ui::ProgramListView;

namespace
{
struct ProgramListTest : ::testing::Test
{
    // The selection status is one shared object, so a selection left by an earlier test has to be
    // replaced here. Pumping last delivers any notices these steps queued before the test body
    // starts counting or comparing.
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();
        document().newLibrary();
        ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 0 });
        testing_support::pumpMessages();
    }

    static x47263_data::LibraryDocument& document() { return testing_support::document(); }
    static const x47263_data::LibraryData& library() { return document().getLibrary(); }
    static testing_support::HistoryProbe undo() { return testing_support::history(); }
    static bool modified() { return document().isModified(); }

    // Puts raw bytes into the 16-byte name field at offsets 16 to 31, past the filter that edits
    // go through, so a test can store bytes a user could not type. The field is zeroed first,
    // otherwise a shorter name would keep the tail of the old one. Pass at most 16 bytes; more
    // would run on into the bytes after the name.
    static void setName (x47263_data::LibraryData& library, int slot, std::initializer_list<juce::uint8> bytes)
    {
        auto& binary = library.getProgram (slot).getBinary();
        std::fill (binary.begin() + 16, binary.begin() + 32, 0);
        std::copy (bytes.begin(), bytes.end(), binary.begin() + 16);
    }

    // Takes the row first, whereas the table's own call takes the column first. The result is null
    // when the table has no component for that row, as when it is scrolled out of view, or when
    // the cell is of another type. The table owns the component.
    ProgramListItemComponentWrapper* cell (RightPaneComponent& pane, int row, int column)
    {
        return dynamic_cast<ProgramListItemComponentWrapper*> (pane.getProgramList().getTable().getCellComponent (column, row));
    }

    // Ends an edit without opening an editor: the text is set silently and the listener is called
    // by hand, so the change is handled once. The per-key filter of a real editor is bypassed,
    // which leaves the filtering on commit to be tested by itself.
    static void finishEdit (ProgramListItemComponentWrapper& wrapper, const juce::String& typed)
    {
        wrapper.getLabel().setText (typed, juce::dontSendNotification);
        wrapper.labelTextChanged (&wrapper.getLabel());
        testing_support::pumpMessages();
    }
};
} // namespace

TEST_F (ProgramListTest, CellTexts)
{
    testing_support::arrangeLibrary ([] (x47263_data::LibraryData& library) {
        auto& b = library.getProgram (3).getBinary();
        setName (library, 3, { 'i', 'n', 'i', 't' });
        b[56] = 5;                 // scale index past the table
        // The low byte comes first: 0x3f * 256 + 0xff = 0x3fff. With repeat switched on below, the
        // repeat column is expected to read "360 BPM".
        b[42] = 0xff, b[43] = 0x3f; // tempo field 0x3fff: index 255
        b[63] = 1;                 // repeat on
        b[57] = 2, b[58] = 4;
        library.getProgram (3).getInformation().Programmer = juce::String::fromUTF8 ("Åsa");

        setName (library, 4, { 'B', 'a', 's', 0x80, 's' }); // a high-bit byte ends the name
        // Sixteen letters fill the field and leave no zero behind them, so reading the name has to
        // stop by length.
        setName (library, 5, { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P' });
    });

    ProgramListView view (document());

    struct Case
    {
        int slot, column;
        const char* text;
    };

    // Slot labels come in banks of seven, the letter from slot / 7 and the number from slot % 7 +
    // 1: slot 13 gives 1 and 6 + 1, hence "B7". The scale index past its table is expected to read
    // "0", and "Bas" ends at the high-bit byte although an "s" follows it.
    const Case cases[] = {
        { 3, ProgramListView::slotColumn, "A4" },     { 7, ProgramListView::slotColumn, "B1" },
        { 13, ProgramListView::slotColumn, "B7" },    { 3, ProgramListView::nameColumn, "init" },
        { 4, ProgramListView::nameColumn, "Bas" },    { 5, ProgramListView::nameColumn, "ABCDEFGHIJKLMNOP" },
        { 3, ProgramListView::scaleColumn, "0" },     { 3, ProgramListView::repeatColumn, "360 BPM" },
        { 0, ProgramListView::repeatColumn, "OFF" },  { 3, ProgramListView::vco1Column, "SAW" },
        { 3, ProgramListView::vco2Column, "NOISE1" }, { 3, ProgramListView::authorColumn, "\xc3\x85sa" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (view.getCellText (c.slot, c.column), juce::String::fromUTF8 (c.text)) << c.slot << "/" << c.column;

    EXPECT_EQ (view.getColumnMinimumWidth (ProgramListView::slotColumn), 25);
    EXPECT_EQ (view.getColumnMinimumWidth (ProgramListView::repeatColumn), 30);
    EXPECT_GT (view.getColumnMinimumWidth (ProgramListView::nameColumn), 25) << "the 16-letter name is wider than the floor";
    EXPECT_EQ (view.getColumnName (8), "");
    EXPECT_EQ (view.getColumnWidth (8), 70);
}

// Rows 6 and 7 are A7 and B1, on either side of a bank boundary, so two slot colours are seen at
// once. Selection turns the name white but must leave the slot label its own colour.
TEST_F (ProgramListTest, SlotColoursStayWhenSelected)
{
    RightPaneComponent pane;
    pane.setBounds (0, 0, 659, 555);
    // The selection is set through the shared status and not on the table, so the pane has to pick
    // it up from there before the cells are read.
    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 6, 7 });
    testing_support::pumpMessages();
    pane.getProgramList().getTable().updateContent();

    for (const auto& [row, colour] : { std::pair { 6, 0xffff4500u }, { 7, 0xff00ffffu } })
    {
        auto* slotCell = cell (pane, row, ProgramListView::slotColumn);
        ASSERT_NE (slotCell, nullptr);
        EXPECT_TRUE (slotCell->rowSelected);
        EXPECT_EQ (slotCell->getLabel().findColour (juce::Label::textColourId).getARGB(), colour);
        EXPECT_EQ (cell (pane, row, ProgramListView::nameColumn)->getLabel().findColour (juce::Label::textColourId), juce::Colours::white);
    }

    // Row 5 is not selected, which shows that the white above comes from the selection and is not
    // the usual name colour.
    EXPECT_EQ (cell (pane, 5, ProgramListView::nameColumn)->getLabel().findColour (juce::Label::textColourId).getARGB(), 0xffd3d3d3u);
    testing_support::saveSnapshot (pane, "program-list");
}

// Two of the three edits change the name. "Big_[Pad]" loses three characters, "~~~" loses all of
// them and is dropped, and the 20 characters of the last are cut to 16.
TEST_F (ProgramListTest, NameEditsAreFilteredUndoableAndMarkTheLibraryModified)
{
    RightPaneComponent pane;
    pane.setBounds (0, 0, 659, 555);
    auto* name = cell (pane, 2, ProgramListView::nameColumn);
    ASSERT_NE (name, nullptr);

    finishEdit (*name, "Big_[Pad]");
    EXPECT_EQ (library().getProgram (2).getName(), "BigPad");
    EXPECT_TRUE (modified());
    EXPECT_EQ (undo()->getUndoDescription(), "PasteProgramName");

    finishEdit (*name, "~~~");
    EXPECT_EQ (library().getProgram (2).getName(), "BigPad") << "nothing allowed: unchanged";
    EXPECT_EQ (name->getLabel().getText(), "BigPad") << "the list shows the stored name again";

    finishEdit (*name, "Twenty characters!!!");
    EXPECT_EQ (library().getProgram (2).getName(), "Twenty character");

    // Two undos are enough to reach the initial name only if the rejected "~~~" left no step of
    // its own in the history.
    undo()->undo();
    undo()->undo();
    testing_support::pumpMessages();
    EXPECT_EQ (library().getProgram (2).getName(), x47263_data::ProgramData().getName());
    EXPECT_FALSE (modified()) << "undoing the first edit since opening clears the flag";

    undo()->redo();
    EXPECT_TRUE (modified());
    EXPECT_EQ (library().getProgram (2).getName(), "BigPad");
}

// Unlike a name, an author may hold any script, so the Japanese text must come back unchanged.
TEST_F (ProgramListTest, AuthorEditsAreUndoable)
{
    RightPaneComponent pane;
    pane.setBounds (0, 0, 659, 555);
    auto* author = cell (pane, 9, ProgramListView::authorColumn);
    ASSERT_NE (author, nullptr);
    EXPECT_EQ (author->cellKind, ProgramListItemComponentWrapper::authorCell);

    finishEdit (*author, juce::String::fromUTF8 ("山田 Taro"));
    EXPECT_EQ (library().getProgram (9).getInformation().Programmer, juce::String::fromUTF8 ("山田 Taro"));
    EXPECT_EQ (undo()->getUndoDescription(), "PasteProgramAuthor");

    // This is the total size of the stored undo actions, so even an edit that stores the same text
    // again would raise it if it were recorded.
    const int transactions = undo()->getNumberOfUnitsTakenUpByStoredCommands();
    finishEdit (*author, juce::String::fromUTF8 ("山田 Taro"));
    EXPECT_EQ (undo()->getNumberOfUnitsTakenUpByStoredCommands(), transactions) << "an unchanged author adds nothing";

    undo()->undo();
    EXPECT_EQ (library().getProgram (9).getInformation().Programmer, "");
    EXPECT_FALSE (cell (pane, 9, ProgramListView::slotColumn)->getLabel().isEditableOnDoubleClick());
}

TEST_F (ProgramListTest, EditorsTakeOnlyWhatTheCellCanStoreAsTheUserTypes)
{
    RightPaneComponent pane;
    pane.setBounds (0, 0, 659, 555);
    const juce::String longAuthor ("An author whose name goes on and on for forty");
    // What the name editor says, in order: its hint on opening, each refusal, nothing at the end.
    juce::StringArray said;
    ProgramListItemComponentWrapper::showNameHint = [&said] (const juce::String& text) { said.add (text); };
    const auto refused = [] (const char* characters) {
        return localised ("NameRefusedCharacters").replace ("%1", juce::String::fromUTF8 (characters));
    };

    // The first name has six refused characters, each reported in typing order, and keeps its
    // space, so "BigPad " counts 7/16. The second has 20 characters: 16 fit and the last four keys
    // each report the length. The long author has 45 characters and stops at 32. Author cells give
    // no hints at all.
    struct Case
    {
        int column;
        juce::String typed, shown;
        juce::StringArray said;
    } cases[] = {
        { ProgramListView::nameColumn, juce::String::fromUTF8 ("Big_[Pad] ゼータ"), "BigPad ",
          { localised ("NameEditorHint"), refused ("_"), refused ("["), refused ("]"), refused ("ゼ"), refused ("ー"), refused ("タ"), "" } },
        { ProgramListView::nameColumn, "Twenty characters!!!", "Twenty character",
          { localised ("NameEditorHint"), localised ("NameRefusedLength"), localised ("NameRefusedLength"), localised ("NameRefusedLength"),
            localised ("NameRefusedLength"), "" } },
        { ProgramListView::authorColumn, juce::String::fromUTF8 ("山田 Taro"), juce::String::fromUTF8 ("山田 Taro"), {} },
        { ProgramListView::authorColumn, longAuthor, longAuthor.substring (0, 32), {} },
    };

    for (const auto& c : cases)
    {
        // The hook only appends, so what the previous case said must go first.
        said.clear();
        auto* wrapper = cell (pane, 4, c.column);
        ASSERT_NE (wrapper, nullptr);
        auto& label = wrapper->getLabel();
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // All cases edit row 4, which still holds the text of the case before. With everything
        // selected the first key replaces it; otherwise the new text would be added to the old and
        // reach the length limit too early.
        editor->selectAll();

        // Key presses reach the editor one character at a time, as insertions at the caret.
        for (auto character : c.typed)
            editor->insertTextAtCaret (juce::String::charToString (character));

        EXPECT_EQ (editor->getText(), c.shown) << c.typed;

        // A name shows how much of its 16 it uses, and flashes when a key was refused.
        const bool name = c.column == ProgramListView::nameColumn;
        EXPECT_EQ (wrapper->getNameCounter(), name ? juce::String (c.shown.length()) + "/16" : juce::String());
        EXPECT_EQ (wrapper->isFlashing(), name);
        // False keeps the typed text, so closing the editor commits it. For a name, closing also
        // sends the empty text that ends the expected list.
        label.hideEditor (false);
        EXPECT_EQ (said, c.said) << c.typed;
        EXPECT_FALSE (wrapper->isFlashing());
        testing_support::pumpMessages();
        const auto& program = library().getProgram (4);
        EXPECT_EQ (c.column == ProgramListView::nameColumn ? program.getName() : program.getInformation().Programmer, c.shown)
            << "what was shown is what is stored";
    }

    // The hook is static and holds a reference to the local list, so it must be cleared before
    // that list goes away, or a later name editor would write into a dead object.
    ProgramListItemComponentWrapper::showNameHint = nullptr;
}

TEST_F (ProgramListTest, MouseDownOnASelectedRowDefersTheSelection)
{
    RightPaneComponent pane;
    pane.setBounds (0, 0, 659, 555);
    auto& list = pane.getProgramList();
    auto& table = list.getTable();
    // The end of the range is exclusive: { 2, 5 } selects rows 2, 3 and 4.
    table.setSelectedRows ([] { juce::SparseSet<int> s; s.addRange ({ 2, 5 }); return s; }(), juce::sendNotification);
    testing_support::pumpMessages();

    // No modifier keys, one click and no drag. The same event serves for press and release, as the
    // row is passed separately.
    const juce::MouseEvent plain (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &list, &list,
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);

    list.programListItemMouseDown (3, plain);
    EXPECT_EQ (table.getNumSelectedRows(), 3) << "the group stays selected so it can be dragged";

    // Only the release narrows the group to the clicked row. No messages are pumped here, so the
    // shared status must follow at once.
    list.programListItemMouseUp (3, plain);
    EXPECT_EQ (table.getNumSelectedRows(), 1);
    EXPECT_TRUE (table.isRowSelected (3));
    EXPECT_EQ (ui::SelectedProgramStatus::getInstance()->getSelectedPrograms(), std::vector<int> { 3 });

    // Row 8 is outside the selection, so there is no group to keep for dragging and the press
    // itself selects it.
    list.programListItemMouseDown (8, plain);
    EXPECT_TRUE (table.isRowSelected (8));
    EXPECT_FALSE (table.isRowSelected (3));
}

TEST_F (ProgramListTest, OneSelectedProgramIsCurrentAndAnnouncedAgainAfterDataChanges)
{
    using x47263_data::CurrentProgramData;
    RightPaneComponent pane;
    pane.setBounds (0, 0, 659, 555);
    auto& table = pane.getProgramList().getTable();
    auto* current = CurrentProgramData::getInstance();

    struct Counter : x47263_data::CurrentProgramDataObserver
    {
        void currentProgramDataChanged() override { ++count; }
        int count = 0;
    } counter;
    // The current program outlives this test while the counter is a local, so the listener has to
    // be removed again at the end.
    current->addListener (&counter);

    table.selectRow (4);
    testing_support::pumpMessages();
    EXPECT_EQ (current->getSource(), CurrentProgramData::library);
    EXPECT_EQ (current->getProgramIndex(), 4);

    // Both ends are included here, so rows 4 and 5 are selected.
    table.selectRangeOfRows (4, 5);
    testing_support::pumpMessages();
    EXPECT_EQ (current->getSource(), CurrentProgramData::none) << "two selected: none current";

    table.selectRow (6);
    testing_support::pumpMessages();
    // Taken after pumping, so notices caused by selecting row 6 are already counted and only those
    // from showing the data again can raise it. The selection does not change in between.
    const int before = counter.count;
    document().showAgain();
    testing_support::pumpMessages();
    EXPECT_GT (counter.count, before);
    EXPECT_EQ (current->getProgramIndex(), 6);
    current->removeListener (&counter);
}
