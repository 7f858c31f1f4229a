/*
 * Checks dragging onto a 14-slot program list at three levels. Plain tests cover the shape of drag
 * descriptions, the plans that turn dragged items into slot changes, and the pointer arithmetic.
 * Fixture tests fill the shared library with programs named after their slots, call the table's
 * drag-target methods directly, and read the result back from slot names, selection and undo
 * history. A derived fixture adds real files on disk, and the last test moves the actual pointer
 * through xdotool. Library, preset library, selection and modifier keys are shared state, so setup
 * and teardown reset them around a test.
 */
#include "foundation/CTRVResource.h"
#include "data/DataCenter.h"
#include "data/EditActions.h"
#include "file/ProgramFiles.h"
#include "support/LibraryFixture.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/dragdrop/PresetDataDragItem.h"
#include "ui/dragdrop/ProgramListDrops.h"
#include "ui/style/FontLibrary.h"
#include "ui/window/MainWindowManager.h"
#include "ui/window/RightPaneComponent.h"

#include <gtest/gtest.h>
#include <numeric>

namespace DragTypeName = ui::DragTypeName;
using testing_support::WhenDialogShows;

namespace
{
constexpr int numSlots = x47263_data::numLibrarySlots;

// The items are wrapped in a var of their own, so the result has exactly two elements, the type
// and one nested array, however many items there are.
juce::var description (const juce::String& type, const juce::Array<juce::var>& items)
{
    return juce::Array<juce::var> { juce::var (type), juce::var (items) };
}

// Slots go in exactly as given: neither sorted nor checked nor made unique, so tests can pass drag
// order and bad slots through it.
juce::var listDrag (std::initializer_list<int> slots)
{
    juce::Array<juce::var> items;

    for (auto s : slots)
        items.add (s);

    return description (DragTypeName::programList, items);
}

x47263_data::ProgramData named (const juce::String& name)
{
    x47263_data::ProgramData program;
    // The byte count leaves out the terminating zero, so the stored name bytes are the text alone.
    program.setNameBytes (juce::MemoryBlock (name.toRawUTF8(), name.getNumBytesAsUTF8()));
    return program;
}

// Padding to two digits gives P03 for slot 3 and P13 for slot 13.
juce::String slotName (int slot) { return "P" + juce::String (slot).paddedLeft ('0', 2); }

struct DragAndDropTest : ::testing::Test
{
    // Must be repeatable: the move and copy test calls it again for each of its cases. Tests also
    // count on a library that starts unmodified with nothing to undo.
    void SetUp() override
    {
        ui::FontLibrary::getInstance()->registerNamedFonts();

        // Every slot gets a different name, so a list of names later shows exactly which program
        // went where.
        for (int slot = 0; slot < numSlots; ++slot)
            testing_support::placeProgram (slot, named (slotName (slot)));

        x47263_data::DataCenter::getInstance()->getPresetLibrary().clear();
        ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({ 0 });
        // Messages raised by filling the library and setting the selection are delivered before
        // the pane exists, so the pane starts from settled state.
        testing_support::pumpMessages();

        pane = std::make_unique<RightPaneComponent>();
        pane->setBounds (0, 0, 1400, 555);
        table().updateContent();
    }

    // The modifier state is global to the process, so a held alt key left by one test would turn a
    // move in the next into a copy. The pane goes before the presets are cleared, so it does not
    // see that change.
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        pane.reset();
        x47263_data::DataCenter::getInstance()->getPresetLibrary().clear();
    }

    static const x47263_data::LibraryData& library() { return testing_support::library(); }
    static testing_support::HistoryProbe undo() { return testing_support::history(); }
    static bool modified() { return testing_support::document().isModified(); }
    static std::vector<int> selection() { return ui::SelectedProgramStatus::getInstance()->getSelectedPrograms(); }

    ProgramListComponent& list() { return pane->getProgramList(); }
    ui::DraggableTableListBox& table() { return list().getTable(); }

    // Reads the live library afresh on every call, in slot order, so a result taken before a drop
    // can be compared with one taken after it.
    static std::vector<juce::String> names()
    {
        std::vector<juce::String> result;

        for (int slot = 0; slot < numSlots; ++slot)
            result.push_back (library().getProgram (slot).getName());

        return result;
    }

    /** The names the slots hold when slot j has the original program order[j]. */
    static std::vector<juce::String> namesInOrder (const std::vector<int>& order)
    {
        std::vector<juce::String> result;

        for (auto slot : order)
            result.push_back (slotName (slot));

        return result;
    }

    // The identity order 0 to 13 turns into P00 to P13, which is what SetUp wrote.
    static std::vector<juce::String> originalNames()
    {
        std::vector<int> order (numSlots);
        std::iota (order.begin(), order.end(), 0);
        return namesInOrder (order);
    }

    // Positions in table coordinates, nothing scrolled: the middle of a row, or the gap above one.
    juce::Point<int> overRow (int row) { return { 40, table().getHeaderHeight() + row * table().getRowHeight() + table().getRowHeight() / 2 }; }
    // Gap n lies above row n, so numSlots is a legal index and means the gap after the last row.
    // With a 28 pixel header and 25 pixel rows, gap 5 is at y 153 and the middle of row 5 at y
    // 165.
    juce::Point<int> atGap (int index) { return { 40, table().getHeaderHeight() + index * table().getRowHeight() }; }

    /** What the drag-and-drop container does: ask, enter, drop. The option key is held for the drop only. */
    void drop (const juce::var& d, juce::Point<int> at, bool optionKey = false)
    {
        const juce::DragAndDropTarget::SourceDetails details (d, nullptr, at);
        // Asking first matters beyond the answer: an accepted description also sets the drag kind
        // the list remembers. A failed assertion here leaves this helper, not the calling test.
        ASSERT_TRUE (table().isInterestedInDragSource (details));
        table().itemDragEnter (details);
        // The key goes down after the enter call, so a copy happens only if the key is read at the
        // moment of the drop, not remembered from when the drag came in.
        juce::ModifierKeys::currentModifiers = optionKey ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        table().itemDropped (details);
        juce::ModifierKeys::currentModifiers = {};
        // Delivers what the drop posted, so callers can check names, selection and dialogs
        // straight away.
        testing_support::pumpMessages();
    }

    /** One undo step takes the library back to where the test started, and the flag with it. */
    void expectOneUndoRestores()
    {
        // Call this right after a drop that changed something. It leaves the history without undo
        // steps, so another drop in the same test can be judged in the same way.
        EXPECT_TRUE (modified());
        undo()->undo();
        testing_support::pumpMessages();
        EXPECT_EQ (names(), originalNames());
        EXPECT_FALSE (modified());
        EXPECT_FALSE (undo()->canUndo()) << "the drop was a single transaction";
    }

    std::unique_ptr<RightPaneComponent> pane;
};
} // namespace

//==============================================================================
TEST (DragDescriptions, ShapeAndTypeDecideWhatADescriptionIs)
{
    using Kind = ProgramListComponent::DragKind;

    // Shape and kind are judged separately: a description can be well formed and still have a type
    // the list does not know, which gives noDrag.
    struct Case
    {
        const char* label;
        juce::var description;
        bool wellFormed;
        Kind kind;
    };

    const juce::Array<juce::var> paths { "/tmp/a.zdrprog" };
    // Well formed means at least two elements, text first and an array second. An empty array is
    // fine and a third element is ignored. Type names are compared with regard to case, so the
    // lower-case spelling is well formed but has no kind.
    const Case cases[] = {
        { "list", listDrag ({ 1, 2 }), true, ProgramListComponent::programListDrag },
        { "preset", description (DragTypeName::presetData, { 1025 }), true, ProgramListComponent::presetDataDrag },
        { "library file", description (DragTypeName::treeViewFileItem, paths), true, ProgramListComponent::treeViewFileItemDrag },
        { "program files", description (DragTypeName::treeViewProgram, paths), true, ProgramListComponent::treeViewProgramDrag },
        { "library programs", description (DragTypeName::treeViewProgramData, { "/tmp/a.zdrlib", 3 }), true, ProgramListComponent::treeViewProgramDataDrag },
        { "empty item list", description (DragTypeName::programList, {}), true, ProgramListComponent::programListDrag },
        { "extra elements", juce::Array<juce::var> { DragTypeName::programList, juce::Array<juce::var> { 1 }, 7 }, true, ProgramListComponent::programListDrag },
        { "unknown type", description ("FileListDragItem", { 1 }), true, ProgramListComponent::noDrag },
        { "type differs in case", description ("programlistdragitem", { 1 }), true, ProgramListComponent::noDrag },
        { "plain text", juce::var (DragTypeName::programList), false, ProgramListComponent::noDrag },
        { "one element", juce::Array<juce::var> { DragTypeName::programList }, false, ProgramListComponent::noDrag },
        { "items not an array", juce::Array<juce::var> { DragTypeName::programList, 3 }, false, ProgramListComponent::noDrag },
        { "type not text", juce::Array<juce::var> { 1, juce::Array<juce::var> { 1 } }, false, ProgramListComponent::noDrag },
        { "void", juce::var(), false, ProgramListComponent::noDrag },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ProgramListComponent::dragKindOf (c.description), c.kind) << c.label;

        // With an empty type the item accepts whatever type the description names, so validity
        // depends on shape alone. That is why the unknown type still counts as valid here.
        const ui::ProgramPaneDragItem item (c.description, {});
        EXPECT_EQ (item.isValid(), c.wellFormed) << c.label;
        // The second element is read only for well-formed cases, because a var that holds no array
        // must not be indexed. Malformed descriptions count as zero items.
        EXPECT_EQ (item.getNumItems(), c.wellFormed ? c.description[1].size() : 0) << c.label;
    }
}

TEST (DragDescriptions, ItemsRoundTripAndTypedGetters)
{
    ui::ProgramListDragItem list;
    list.addItem (4);
    list.addItem (9);
    const auto var = list.toVar();
    ASSERT_EQ (var.size(), 2);
    EXPECT_EQ (var[0].toString(), DragTypeName::programList);

    const ui::ProgramListDragItem read (var);
    EXPECT_TRUE (read.isValid());
    ASSERT_EQ (read.getNumItems(), 2);
    EXPECT_EQ ((int) read.getItem (1), 9);
    // Asking one past the last item gives a void var instead of failing.
    EXPECT_TRUE (read.getItem (2).isVoid());

    EXPECT_FALSE (ui::ProgramListDragItem (description (DragTypeName::presetData, { 1 })).isValid()) << "another type is not a list drag";
    // The description does carry one item, but an item class of another type reports none, so
    // callers that look only at the count still do nothing.
    EXPECT_EQ (ui::ProgramListDragItem (description (DragTypeName::presetData, { 1 })).getNumItems(), 0);

    // This class serves more than one file type, so the expected type is passed in, unlike the
    // list item, which knows its own.
    const ui::TreeViewDragItem files (description (DragTypeName::treeViewProgram, { "/a/x.zdrprog", "/b/y.zdrprog" }), DragTypeName::treeViewProgram);
    EXPECT_EQ (files.getPaths(), juce::StringArray ({ "/a/x.zdrprog", "/b/y.zdrprog" }));
    EXPECT_EQ (files.getPath (1), "/b/y.zdrprog");

    // The first item is the path of the library file and the rest are program indexes. They come
    // back in drag order, 3, 0, 12, not sorted.
    const ui::TreeViewDataDragItem programs (description (DragTypeName::treeViewProgramData, { "/a/lib.zdrlib", 3, 0, 12 }));
    EXPECT_EQ (programs.getLibraryPath(), "/a/lib.zdrlib");
    EXPECT_EQ (programs.getProgramIndexes(), (std::vector<int> { 3, 0, 12 }));

    // A code is preset * 1024 + program, so preset 2, program 17 becomes 2065. Preset 64, program
    // 3 becomes 65539, which must stay different from the plain 3 of preset 0.
    ui::PresetDataDragItem presets;
    presets.addProgram (2, 17);
    presets.addProgram (63, 499);
    presets.addProgram (64, 3); // past the 6-bit field: kept apart from preset 0, not wrapped onto it
    presets.addProgram (0, 3);
    const auto codes = presets.toVar();
    EXPECT_EQ (codes[0].toString(), DragTypeName::presetData);
    EXPECT_EQ ((int) codes[1][0], 2 * 1024 + 17);
    EXPECT_EQ ((int) codes[1][1], 63 * 1024 + 499);
    EXPECT_NE ((int) codes[1][2], (int) codes[1][3]);

    // Decoding must not cut the preset number to six bits, so 64 and 1000 come back whole. The
    // code -1 splits as -1 * 1024 + 1023, which gives a negative preset that no loaded preset can
    // match.
    const std::tuple<int, int, int> decoded[] = { { 2065, 2, 17 }, { 63 * 1024 + 499, 63, 499 }, { 64 * 1024 + 3, 64, 3 },
                                                  { 1000 * 1024 + 1, 1000, 1 }, { -1, -1, 1023 } };

    for (const auto& [code, preset, program] : decoded)
    {
        EXPECT_EQ (ui::PresetDataDragItem::presetIndexOf (code), preset) << code;
        EXPECT_EQ (ui::PresetDataDragItem::programIndexOf (code), program) << code;
    }
}

TEST (DragDescriptions, CountBadge)
{
    ui::ProgramListDragItem item;

    for (int i = 0; i < 7; ++i)
        item.addItem (i);

    const auto image = item.createDragImage();
    // The badge has a fixed size, and two opposite corners show that the background reaches the
    // edges.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xffadd8e6u);
    EXPECT_EQ (image.getPixelAt (19, 19).getARGB(), 0xffadd8e6u);

    // The background's blue is 0xe6 (230) and the limit is 0xd0 (208), so plain background does
    // not count but dark strokes do. Asking for more than five such pixels, not an exact picture,
    // keeps the check independent of how the font is drawn.
    int darkPixels = 0;

    for (int y = 2; y < 17; ++y)
        for (int x = 2; x < 17; ++x)
            darkPixels += image.getPixelAt (x, y).getBlue() < 0xd0 ? 1 : 0;

    EXPECT_GT (darkPixels, 5) << "the count is drawn inside the badge";
}

//==============================================================================
TEST (DropPlans, MovesKeepTheOtherRowsInOrder)
{
    // The insertion index is a gap counted in the list before the move, from 0 to numSlots. In
    // order, element j is the row whose program ends up in row j, and newPositions are the rows
    // where the dragged block lands.
    struct Case
    {
        std::vector<int> dragged;
        int insertionIndex;
        std::vector<int> order, newPositions;
    };

    // The block starts at the number of undragged rows above the gap. For rows 2 and 3 into gap 5
    // those are 0, 1 and 4, so it lands on 3 and 4. Dragging 3 before 2 keeps that order. Both
    // gaps beside row 5 give the unchanged list, because five other rows lie above either one.
    const Case cases[] = {
        { { 2, 3 }, 5, { 0, 1, 4, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13 }, { 3, 4 } },
        { { 3, 2 }, 5, { 0, 1, 4, 3, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13 }, { 3, 4 } },
        { { 1, 7 }, 4, { 0, 2, 3, 1, 7, 4, 5, 6, 8, 9, 10, 11, 12, 13 }, { 3, 4 } },
        { { 0 }, 14, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0 }, { 13 } },
        { { 13 }, 0, { 13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, { 0 } },
        { { 5 }, 5, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }, { 5 } },
        { { 5 }, 6, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }, { 5 } },
    };

    for (const auto& c : cases)
    {
        const ui::DragInsertOrder move (numSlots, c.dragged, c.insertionIndex);
        EXPECT_EQ (move.getOrder(), c.order) << "to " << c.insertionIndex;
        EXPECT_EQ (move.getNewPositions(), c.newPositions) << "to " << c.insertionIndex;
        // Dragged and remaining rows together must make up the whole list, so a move can neither
        // lose nor double a program.
        EXPECT_EQ (move.getRemainingRows().size() + move.getDraggedRows().size(), (size_t) numSlots);
    }
}

TEST (DropPlans, CopiesAndPresetProgramsStayInsideTheList)
{
    using Map = std::map<int, int>;
    // Three rows copied onto row 13 would run past the end, so the start is pulled back to 14 - 3
    // = 11. The map goes from target row to source row.
    EXPECT_EQ (ui::DragCopyTarget (numSlots, { 0, 1, 2 }, 13).getTargetToSource(), (Map { { 11, 0 }, { 12, 1 }, { 13, 2 } }));
    // Sources keep their drag order: 9 goes to row 3 and 4 to row 4, where it meets its own
    // program.
    EXPECT_EQ (ui::DragCopyTarget (numSlots, { 9, 4 }, 3).getTargetToSource(), (Map { { 3, 9 }, { 4, 4 } }));
    EXPECT_EQ (ui::DragCopyTarget (numSlots, { 6 }, 0).getTargetToSource(), (Map { { 0, 6 } }));

    // Unlike a copy within the list, a preset drop is not pulled back: it starts at the hovered
    // row and drops the programs that run past the end.
    const ui::DragCopyPreset preset (numSlots, { 10, 11, 12, 13, 14 }, 12);
    EXPECT_EQ (preset.getTargetToCode(), (Map { { 12, 10 }, { 13, 11 } })) << "only two fit below row 12";
    EXPECT_EQ (ui::DragCopyPreset (numSlots, { 3 * 1024 + 499 }, 0).getTargetToPresetProgram(),
               (std::map<int, std::pair<int, int>> { { 0, { 3, 499 } } }));
}

TEST (DropPlans, ItemsThatNameNoRowOrProgramAreLeftOut)
{
    // Of these, 3 and 5 survive. Text is dropped even when it reads as a number, as are 20 and -1
    // for lying outside the list, the second 3 as a duplicate, and 1.5 for not being whole.
    const ui::ProgramPaneDragItem list (description (DragTypeName::programList, { 3, "7", 20, -1, 3, 5, 1.5 }), {});
    EXPECT_EQ (ui::draggedSlotsOf (list, numSlots), (std::vector<int> { 3, 5 }));

    // A path is not a program code and is left out, but 0 stays, because it means preset 0,
    // program 0.
    const ui::ProgramPaneDragItem presets (description (DragTypeName::presetData, { "/home/u/x.zdrpreset", 1025, 0 }), {});
    EXPECT_EQ (ui::presetCodesOf (presets), (std::vector<int> { 1025, 0 }));
}

TEST (DropTracking, RowsGapsAndScrollSpeedFromThePointer)
{
    using ui::DragTracking;

    // Here y is measured from the top of the table, header included, and scrollOffset is how far
    // the rows have moved up beneath it.
    struct Case
    {
        int y, scrollOffset, insertionIndex, hoveredRow;
    };

    // Header 28, rows 25, 14 rows.
    const Case cases[] = {
        { 28, 0, 0, 0 },   { 40, 0, 0, 0 },   { 41, 0, 1, 0 },    { 53, 0, 1, 1 },     { 28 + 13 * 25 + 24, 0, 14, 13 },
        { 378, 0, 14, -1 }, { 28, 50, 2, 2 }, { 10, 0, 0, 0 },    { 0, 0, 0, -1 },     { 500, 0, 14, -1 },
    };

    // A gap is the nearest row boundary: y 40 is 12 pixels into row 0 and gives gap 0, while y 41
    // is 13 pixels in and gives gap 1. Rows differ at the edges: y 10, 18 pixels above the rows,
    // still gives row 0, whereas y 0 and anything past the last row give -1. With offset 50, y 28
    // is row 2.
    for (const auto& c : cases)
    {
        const DragTracking::Geometry geometry { 28, 25, c.scrollOffset, 14 };
        EXPECT_EQ (DragTracking::insertionIndex (c.y, geometry), c.insertionIndex) << "y " << c.y << " offset " << c.scrollOffset;
        EXPECT_EQ (DragTracking::hoveredRow (c.y, geometry), c.hoveredRow) << "y " << c.y << " offset " << c.scrollOffset;
    }

    // Table 400 high: the zones are half a row (12) inside the rows' top and bottom.
    EXPECT_DOUBLE_EQ (DragTracking::scrollSpeed (10, 28, 25, 400), -144.0 / 3600.0) << "over the header: full speed up";
    // The top zone ends at 28 + 12 = 40. At y 35 the pointer is 5 pixels inside, and the speed is
    // the square of that, 25, over 3600. The depth is capped at 12, hence 144 over the header.
    EXPECT_DOUBLE_EQ (DragTracking::scrollSpeed (35, 28, 25, 400), -25.0 / 3600.0);
    EXPECT_DOUBLE_EQ (DragTracking::scrollSpeed (40, 28, 25, 400), 0.0);
    EXPECT_DOUBLE_EQ (DragTracking::scrollSpeed (388, 28, 25, 400), 0.0);
    // The bottom zone starts at 400 - 12 = 388, and the pixel under the pointer counts too, so y
    // 389 is 2 deep and gives 4, and y 399 is 12 deep and gives 144.
    EXPECT_DOUBLE_EQ (DragTracking::scrollSpeed (389, 28, 25, 400), 4.0 / 3600.0);
    EXPECT_DOUBLE_EQ (DragTracking::scrollSpeed (399, 28, 25, 400), 144.0 / 3600.0);
    EXPECT_GT (DragTracking::scrollSpeed (399, 28, 25, 400), DragTracking::scrollSpeed (395, 28, 25, 400)) << "faster nearer the edge";

    // Speed is a share of the hidden height per step: 350 - 300 = 50 pixels, times 0.04, is 2.
    // Going up from 25 at -0.48 takes off 24 and leaves 1. The result is held at 0 from below, but
    // not at the upper end.
    EXPECT_EQ (DragTracking::nextScrollOffset (0, 350, 300, 0.04), 2);
    EXPECT_EQ (DragTracking::nextScrollOffset (0, 350, 300, -0.04), 0);
    EXPECT_EQ (DragTracking::nextScrollOffset (25, 350, 300, -0.48), 1) << "to the nearest pixel";
    EXPECT_EQ (DragTracking::nextScrollOffset (49, 350, 300, 0.04), 51) << "the viewport keeps it inside its range";
    EXPECT_EQ (DragTracking::nextScrollOffset (0, 250, 300, 0.04), 0) << "nothing to scroll";
}

//==============================================================================
TEST_F (DragAndDropTest, ForeignDescriptionsAreRefusedAndKeepTheLastKind)
{
    // An accepted drag comes first, so that there is a known kind which the refusals below must
    // leave in place.
    ASSERT_TRUE (table().isInterestedInDragSource ({ description (DragTypeName::presetData, { 1 }), nullptr, {} }));
    EXPECT_EQ (list().getDragKind(), ProgramListComponent::presetDataDrag);

    // A preset file or a folder dragged from the file browser names no program to put in a slot.
    for (const auto& foreign : { description ("FileListDragItem", { "/tmp/x" }), juce::var ("ProgramListDragItem"), juce::var (42), juce::var(),
                                 description (DragTypeName::presetData, { "/home/u/a.zdrpreset" }), description ("", { "/home/u/Folder" }) })
    {
        const juce::DragAndDropTarget::SourceDetails details (foreign, nullptr, overRow (2));
        EXPECT_FALSE (table().isInterestedInDragSource (details));
        EXPECT_EQ (list().getDragKind(), ProgramListComponent::presetDataDrag);

        // Even if a container delivered it, a foreign drop changes nothing.
        table().itemDropped (details);
    }

    // The remembered kind is still the preset one during these drops, so the drop cannot act on it
    // alone; it has to look at the description it was given.
    EXPECT_EQ (names(), originalNames());
    EXPECT_FALSE (undo()->canUndo());
}

TEST_F (DragAndDropTest, MovesAndCopiesWithinTheList)
{
    // gapOrRow is a gap for a move and a row for a copy, chosen by optionKey. changedSlots counts
    // slots whose program differs afterwards, which can be more or fewer than the number dragged.
    struct Case
    {
        const char* label;
        juce::var dragged;
        bool optionKey;
        int gapOrRow;
        std::vector<int> order, selected;
        const char* transaction;
        int changedSlots;
    };

    // Moving 12 and 0 to the end changes 13 slots, not 14: rows shift up past 0, but program 12
    // ends in slot 12 again. The overlapping copy writes slots 2 to 4 from 1 to 3, so the sources
    // must be read before anything is written; otherwise program 1 would spread down the block.
    const Case cases[] = {
        { "move 2 and 3 to 5", listDrag ({ 2, 3 }), false, 5, { 0, 1, 4, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13 }, { 3, 4 }, "DragInsert", 3 },
        { "move 12 and 0 to the end", listDrag ({ 12, 0 }), false, 14, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 0 }, { 12, 13 }, "DragInsert", 13 },
        { "copy three onto row 13", listDrag ({ 0, 1, 2 }), true, 13, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2 }, { 11, 12, 13 }, "DragCopy", 3 },
        { "copy onto an overlapping block", listDrag ({ 1, 2, 3 }), true, 2, { 0, 1, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13 }, { 2, 3, 4 }, "DragCopy", 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Rebuilds pane, library names and selection, so a case does not depend on the one before
        // it.
        SetUp();

        drop (c.dragged, c.optionKey ? overRow (c.gapOrRow) : atGap (c.gapOrRow), c.optionKey);

        EXPECT_EQ (names(), namesInOrder (c.order));
        EXPECT_EQ (selection(), c.selected);
        // Besides the shared selection status, the table itself must show the new selection.
        EXPECT_TRUE (table().getSelectedRows().contains (c.selected.front()));
        EXPECT_EQ (undo()->getUndoDescription(), c.transaction);
        // A slot that keeps its program must add no action, so the second case comes to 13 * 260
        // and not 14 * 260.
        EXPECT_EQ (undo()->getNumberOfUnitsTakenUpByStoredCommands(), c.changedSlots * 260) << "one program action per changed slot";
        EXPECT_FALSE (table().isDragging());
        expectOneUndoRestores();
    }
}

TEST_F (DragAndDropTest, DropsThatChangeNothingLeaveNoUndoStep)
{
    // Four pixels past the last column is still inside the table and level with a row, but it is
    // not a place to drop.
    const auto beyondColumns = table().getHeader().getTotalWidth() + 4;
    ASSERT_LT (beyondColumns, table().getWidth()) << "the test needs a margin right of the columns";

    struct Case
    {
        const char* label;
        juce::var dragged;
        bool optionKey;
        juce::Point<int> at;
    };

    // Rows 2 and 3 into gap 3 have two other rows above them, so they start at row 2 again and
    // nothing moves. The slots 14, -1 and "3" are filtered out before planning, which leaves the
    // same empty drag as the case above.
    const Case cases[] = {
        { "onto its own gap", listDrag ({ 5 }), false, atGap (5) },
        { "onto the gap below itself", listDrag ({ 5 }), false, atGap (6) },
        { "a block onto its own place", listDrag ({ 2, 3 }), false, atGap (3) },
        { "move right of the columns", listDrag ({ 2 }), false, { beyondColumns, atGap (8).y } },
        { "copy right of the columns", listDrag ({ 2 }), true, { beyondColumns, overRow (8).y } },
        { "copy below the last row", listDrag ({ 2 }), true, overRow (numSlots) },
        { "nothing dragged", listDrag ({}), false, atGap (8) },
        { "slots that do not exist", description (DragTypeName::programList, { 14, -1, "3" }), false, atGap (8) },
        { "preset right of the columns", description (DragTypeName::presetData, { 0 }), false, { beyondColumns, overRow (8).y } },
    };

    // The cases share one fixture without a rebuild, which works because none may change anything;
    // a case that did would make later ones fail as well.
    for (const auto& c : cases)
    {
        drop (c.dragged, c.at, c.optionKey);
        EXPECT_EQ (names(), originalNames()) << c.label;
        EXPECT_FALSE (undo()->canUndo()) << c.label;
        EXPECT_FALSE (modified()) << c.label;
    }
}

TEST_F (DragAndDropTest, PresetProgramsFillRowsFromTheHoveredOne)
{
    auto& presets = x47263_data::DataCenter::getInstance()->getPresetLibrary();

    // Builds preset 0 with programs A0 to A4 and preset 1 with B0 to B4, so a name tells both
    // preset and program.
    for (const auto prefix : { "A", "B" })
    {
        x47263_data::PresetData preset;

        for (int i = 0; i < 5; ++i)
            preset.getProgram (i) = named (prefix + juce::String (i));

        presets.addPreset (preset);
    }

    ui::PresetDataDragItem dragged;

    for (int i = 0; i < 5; ++i)
        dragged.addProgram (1, i);

    // Five programs are dropped on row 12 but only rows 12 and 13 remain, so B2 to B4 are left
    // out.
    drop (dragged.toVar(), overRow (12));

    auto expected = originalNames();
    expected[12] = "B0";
    expected[13] = "B1";
    EXPECT_EQ (names(), expected);
    EXPECT_EQ (selection(), (std::vector<int> { 12, 13 }));
    EXPECT_EQ (undo()->getUndoDescription(), "DragCopyPreset");
    EXPECT_EQ (undo()->getNumberOfUnitsTakenUpByStoredCommands(), 2 * 260);
    expectOneUndoRestores();

    // A preset that is not loaded gives the spare preset's (initial) program.
    drop (description (DragTypeName::presetData, { ui::PresetDataDragItem::encode (7, 0), ui::PresetDataDragItem::encode (0, 3) }), overRow (0));
    // The missing preset 7 still fills its row, with a default program, so the next item lands on
    // row 1 and does not slide up to row 0.
    EXPECT_EQ (library().getProgram (0), x47263_data::ProgramData());
    EXPECT_EQ (library().getProgram (1).getName(), "A3");
}

TEST_F (DragAndDropTest, PresetsBeyondTheSixtyFourthAreNotMistakenForEarlierOnes)
{
    auto& presets = x47263_data::DataCenter::getInstance()->getPresetLibrary();
    presets.clear();

    // 130 presets go past twice 64, so a code cut to six bits could be mistaken for an earlier
    // preset in more than one way.
    for (int p = 0; p < 130; ++p)
    {
        x47263_data::PresetData preset;
        preset.getProgram (2) = named ("P" + juce::String (p));
        presets.addPreset (preset);
    }

    ui::PresetDataDragItem dragged;

    // Cut to six bits, 64 and 0 would both be preset 0, and 129 and 65 both preset 1. The drop
    // would then show P0, P0, P1, P1.
    for (const int p : { 64, 0, 129, 65 })
        dragged.addProgram (p, 2);

    drop (dragged.toVar(), overRow (3));

    auto expected = originalNames();
    expected[3] = "P64";
    expected[4] = "P0";
    expected[5] = "P129";
    expected[6] = "P65";
    EXPECT_EQ (names(), expected);
    presets.clear();
}

TEST_F (DragAndDropTest, FeedbackIsPaintedUnderTheCells)
{
    // A selected row is drawn differently, so the selection is emptied to keep the compared pixels
    // free of it.
    ui::SelectedProgramStatus::getInstance()->setSelectedPrograms ({});
    testing_support::pumpMessages();

    const auto snapshot = [this] { return table().createComponentSnapshot (table().getLocalBounds()); };
    const auto rowTop = [this] (int row) { return table().getHeaderHeight() + row * table().getRowHeight(); };
    const int middle = table().getRowHeight() / 2;
    // The reference picture without any drag; pixels that feedback must not touch are compared
    // with it.
    const auto idle = snapshot();
    // The expected colour is the hover colour laid over a black row.
    const auto hovered = juce::Colour (0xff000000).overlaidWith (ProgramListComponent::hoveredRowColour);

    // Stops after the enter call, without dropping, so the feedback stays visible for the
    // snapshot.
    const auto enter = [this] (const juce::var& d, juce::Point<int> at) {
        const juce::DragAndDropTarget::SourceDetails details (d, nullptr, at);
        ASSERT_TRUE (table().isInterestedInDragSource (details));
        table().itemDragEnter (details);
    };
    // Blending may round differently by one step per channel, so exact equality would be too
    // strict.
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1 && std::abs (a.getBlue() - b.getBlue()) <= 1;
    };

    // A move: a 2-pixel bar at the top of the row below the gap.
    enter (listDrag ({ 1 }), atGap (5));
    auto image = snapshot();
    testing_support::saveSnapshot (table(), "drop-insertion-marker");
    // The bar covers the first two pixel lines of row 5, and the third must look as it did without
    // a drag.
    EXPECT_EQ (image.getPixelAt (2, rowTop (5)).getARGB(), 0xff333333u);
    EXPECT_EQ (image.getPixelAt (2, rowTop (5) + 1).getARGB(), 0xff333333u);
    EXPECT_EQ (image.getPixelAt (2, rowTop (5) + 2), idle.getPixelAt (2, rowTop (5) + 2));
    EXPECT_EQ (image.getPixelAt (2, rowTop (4) + middle), idle.getPixelAt (2, rowTop (4) + middle));

    // The gap after the last row: the bar sits at that row's bottom.
    enter (listDrag ({ 1 }), atGap (numSlots));
    image = snapshot();
    // There is no row below the last gap to carry the bar, so its lowest line is the final pixel
    // line of row 13. The top of that row stays untouched.
    EXPECT_EQ (image.getPixelAt (2, rowTop (numSlots) - 1).getARGB(), 0xff333333u);
    EXPECT_EQ (image.getPixelAt (2, rowTop (numSlots - 1)), idle.getPixelAt (2, rowTop (numSlots - 1)));

    // A copy (option key) and a preset drag darken the hovered row only.
    for (const auto& [d, option] : { std::pair { listDrag ({ 1 }), true }, { description (DragTypeName::presetData, { 0 }), false } })
    {
        // Here the key is down before the enter call, the reverse of drop(), because the feedback
        // shown on entering depends on it.
        juce::ModifierKeys::currentModifiers = option ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        enter (d, overRow (7));
        image = snapshot();
        EXPECT_TRUE (near (image.getPixelAt (2, rowTop (7) + middle), hovered)) << image.getPixelAt (2, rowTop (7) + middle).toDisplayString (true);
        EXPECT_EQ (image.getPixelAt (2, rowTop (6) + middle), idle.getPixelAt (2, rowTop (6) + middle));
        EXPECT_NE (image.getPixelAt (2, rowTop (7)).getARGB(), 0xff333333u) << "no insertion bar";
        juce::ModifierKeys::currentModifiers = {};
    }

    // A library file would replace every slot: every row is darkened.
    enter (description (DragTypeName::treeViewFileItem, { "/tmp/x.zdrlib" }), overRow (3));
    image = snapshot();
    testing_support::saveSnapshot (table(), "drop-library-file");

    for (int row = 0; row < numSlots; ++row)
        EXPECT_TRUE (near (image.getPixelAt (2, rowTop (row) + middle), hovered)) << row;

    // The exit call carries a void description, so clearing the feedback must not depend on what
    // was dragged.
    table().itemDragExit ({ juce::var(), nullptr, {} });
    EXPECT_FALSE (table().isDragging());
    EXPECT_EQ (table().getHoveredRow(), -1);
    EXPECT_EQ (table().getInsertionIndex(), -1);
    EXPECT_EQ (snapshot().getPixelAt (2, rowTop (3) + middle), idle.getPixelAt (2, rowTop (3) + middle));
}

TEST_F (DragAndDropTest, DraggingNearAnEdgeScrolls)
{
    pane->setBounds (0, 0, 1400, 200); // 172 pixels of rows for 350 pixels of content
    const int height = table().getHeight();
    auto* viewport = table().getViewport();
    ASSERT_EQ (viewport->getViewPositionY(), 0);
    EXPECT_FALSE (table().isTimerRunning()) << "no drag, no timer";

    // Sends a move with no enter before it, so the move alone has to set the speed and start the
    // timer. The returned speed is the one in force until the next call.
    const auto hold = [this] (int y) {
        table().itemDragMove ({ listDrag ({ 1 }), nullptr, { 40, y } });
        return table().getScrollSpeed();
    };

    EXPECT_EQ (hold (height / 2), 0.0);
    EXPECT_TRUE (table().isTimerRunning()) << "the timer scrolls while the drag is over the table";
    // Ticks are made by hand, so the number of scroll steps does not depend on elapsed time.
    table().timerCallback();
    EXPECT_EQ (viewport->getViewPositionY(), 0) << "no scrolling away from the edges";

    EXPECT_GT (hold (height - 1), hold (height - 6)) << "faster nearer the bottom edge";
    // The two calls in the comparison above may run in either order, so the pointer is set again
    // to be sure of the faster speed before ticking.
    hold (height - 1);
    int last = 0;

    for (int tick = 0; tick < 3; ++tick)
    {
        table().timerCallback();
        EXPECT_GT (viewport->getViewPositionY(), last) << "tick " << tick;
        last = viewport->getViewPositionY();
    }

    // Rows are counted from the scrolled position.
    hold (height / 2);
    EXPECT_EQ (table().getHoveredRow(), table().getRowContainingPosition (40, height / 2));
    // In an unscrolled table, y 100 would be row (100 - 28) / 25 = 2. After scrolling, a larger
    // row must be reported, or a drop would hit the wrong slot.
    EXPECT_GT (table().getHoveredRow(), (height / 2 - table().getHeaderHeight()) / table().getRowHeight());

    hold (table().getHeaderHeight() - 5);
    EXPECT_LT (table().getScrollSpeed(), 0.0);
    table().timerCallback();
    EXPECT_LT (viewport->getViewPositionY(), last) << "over the header it scrolls up";

    table().itemDragExit ({ listDrag ({ 1 }), nullptr, {} });
    EXPECT_FALSE (table().isTimerRunning()) << "the timer stops with the drag";
    last = viewport->getViewPositionY();
    // Even a tick that comes after the drag has left must not scroll, so exit has to clear the
    // speed as well as stop the timer.
    table().timerCallback();
    EXPECT_EQ (viewport->getViewPositionY(), last) << "no scrolling once the drag has left";

    // Holding again restarts the timer that the exit stopped, otherwise the check after the drop
    // would prove nothing.
    hold (height / 2);
    table().itemDropped ({ listDrag ({ 1 }), nullptr, { 40, height / 2 } });
    EXPECT_FALSE (table().isTimerRunning()) << "nor does a drop leave it running";
}

//==============================================================================
namespace
{
// Adds a library file holding L0 to L13, a program file named Loaded, and a file that cannot be
// read. The L names tell programs from the file apart from the P names already in the slots.
struct FileDropTest : DragAndDropTest
{
    void SetUp() override
    {
        DragAndDropTest::SetUp();

        x47263_data::LibraryData fileLibrary;
        for (int slot = 0; slot < numSlots; ++slot)
            fileLibrary.getProgram (slot) = named ("L" + juce::String (slot));
        // The writers return 0 on success. A fatal failure here keeps the test body from running
        // without its files.
        ASSERT_EQ (x47263_file::LibraryFileWriter (&fileLibrary).write (libraryFile), 0);

        const auto program = named ("Loaded");
        ASSERT_EQ (x47263_file::ProgramFileWriter (&program).write (programFile), 0);

        brokenFile.replaceWithText ("not an archive");
    }

    /** Closes the error box that a failed read shows, checking that it was one. */
    static WhenDialogShows expectReadErrorBox()
    {
        return WhenDialogShows ([] (juce::DialogWindow& w) {
            EXPECT_EQ (w.getName(), localised ("CommonErrorDialogTitle"));
            w.exitModalState (0);
        });
    }

    // Declared before the files, because members are initialised in order and the file paths are
    // built from it.
    testing_support::TemporaryFolder folder;
    juce::File libraryFile = folder / "bank.zdrlib";
    juce::File programFile = folder / "lead.zdrprog";
    juce::File brokenFile = folder / "broken.zdrprog";
};
} // namespace

TEST_F (FileDropTest, LibraryFileReplacesTheLibrary)
{
    // A program file under the library type, or a drop beside the rows, opens nothing.
    drop (description (DragTypeName::treeViewFileItem, { programFile.getFullPathName() }), overRow (2));
    drop (description (DragTypeName::treeViewFileItem, { libraryFile.getFullPathName() }), overRow (numSlots));
    EXPECT_EQ (names(), originalNames());

    // The row under the pointer does not matter for a library file: it must be a row, but all
    // slots are replaced.
    drop (description (DragTypeName::treeViewFileItem, { libraryFile.getFullPathName() }), overRow (2));
    EXPECT_EQ (names()[0], "L0");
    EXPECT_EQ (names()[13], "L13");
    // Opening by drop still records an undo step, even though the document counts as unmodified
    // afterwards.
    EXPECT_EQ (undo()->getUndoDescription(), x47263_action::TransactionName::receiveLibrary);
    EXPECT_EQ (testing_support::document().getFilePath(), libraryFile.getFullPathName());
    EXPECT_FALSE (modified()) << "an opened file is unmodified";
}

TEST_F (FileDropTest, LibraryFileAsksBeforeDroppingUnsavedChanges)
{
    // Sets the flag directly, without an edit, so the question is triggered while the names remain
    // the original ones.
    LibraryDocumentTestAccess::editStatus (testing_support::document()).setModified (true);

    {
        // The handler is in place before the drop, since the drop brings up the dialog.
        // triggerClick works asynchronously, so the button acts after this callback has returned.
        // The block ends the handler before the next one is set up.
        WhenDialogShows cancel ([] (juce::DialogWindow& w) { testing_support::findChild<juce::TextButton> (w, "cancel")->triggerClick(); });
        drop (description (DragTypeName::treeViewFileItem, { libraryFile.getFullPathName() }), overRow (0));
        EXPECT_TRUE (cancel.hasRun());
        EXPECT_EQ (names(), originalNames()) << "cancelled: the library stays";
    }

    {
        // Answering no means the changes are not saved and the opening goes on.
        WhenDialogShows discard ([] (juce::DialogWindow& w) { testing_support::findChild<juce::TextButton> (w, "no")->triggerClick(); });
        drop (description (DragTypeName::treeViewFileItem, { libraryFile.getFullPathName() }), overRow (0));
        EXPECT_TRUE (discard.hasRun());
        EXPECT_EQ (names()[5], "L5") << "changes dropped: the file is open";
    }
}

TEST_F (FileDropTest, ProgramFilesLoadIntoTheHoveredSlot)
{
    // The library file comes first in the list, yet the program lands in the hovered slot 6: a
    // skipped file uses up no slot.
    drop (description (DragTypeName::treeViewProgram, { libraryFile.getFullPathName(), programFile.getFullPathName() }), overRow (6));

    auto expected = originalNames();
    expected[6] = "Loaded";
    EXPECT_EQ (names(), expected) << "only the program file is loaded";
    EXPECT_EQ (undo()->getUndoDescription(), x47263_action::TransactionName::loadProgram);
    expectOneUndoRestores();

    {
        auto box = expectReadErrorBox();
        drop (description (DragTypeName::treeViewProgram, { brokenFile.getFullPathName() }), overRow (6));
        EXPECT_TRUE (box.hasRun()) << "a file that does not read is reported";
    }

    // The failed read must leave neither a changed slot nor an undo step; the successful load was
    // already undone above.
    EXPECT_EQ (names(), originalNames());
    EXPECT_FALSE (undo()->canUndo());
}

TEST_F (FileDropTest, ProgramsOfALibraryFileLoadIntoTheHoveredSlot)
{
    // The index picks program 4 of the file, and the hovered row alone decides the slot, so L4
    // arrives in slot 1.
    drop (description (DragTypeName::treeViewProgramData, { libraryFile.getFullPathName(), 4 }), overRow (1));

    auto expected = originalNames();
    expected[1] = "L4";
    EXPECT_EQ (names(), expected);
    EXPECT_EQ (undo()->getUndoDescription(), x47263_action::TransactionName::loadProgram);
    expectOneUndoRestores();

    // A damaged file and a missing one go the same way: an error box, and a library left as it
    // was.
    for (const auto& path : { brokenFile.getFullPathName(), (folder / "missing.zdrlib").getFullPathName() })
    {
        auto box = expectReadErrorBox();
        drop (description (DragTypeName::treeViewProgramData, { path, 4 }), overRow (1));
        EXPECT_TRUE (box.hasRun()) << path;
    }

    EXPECT_EQ (names(), originalNames());
    EXPECT_FALSE (undo()->canUndo());
}

// A program the search found is read from its file again, whatever kind of file it is in.
TEST_F (FileDropTest, ProgramsTheSearchFoundLoadIntoTheHoveredSlot)
{
    ui::IndexedProgramDragItem found;
    found.addProgram (libraryFile, "library", 4);
    drop (found.toVar(), overRow (1));

    auto expected = originalNames();
    expected[1] = "L4";
    EXPECT_EQ (names(), expected);
    EXPECT_EQ (undo()->getUndoDescription(), x47263_action::TransactionName::loadProgram);
    expectOneUndoRestores();

    // The search result names a file that may have changed or gone since, so reading it can fail
    // at drop time and must then be reported.
    for (const auto& file : { brokenFile, folder / "missing.zdrlib" })
    {
        ui::IndexedProgramDragItem gone;
        gone.addProgram (file, "library", 4);
        auto box = expectReadErrorBox();
        drop (gone.toVar(), overRow (1));
        EXPECT_TRUE (box.hasRun()) << file.getFullPathName();
    }

    EXPECT_EQ (names(), originalNames());
    EXPECT_FALSE (undo()->canUndo());
}

//==============================================================================
TEST_F (DragAndDropTest, DragStartsAfterFivePixelsWithTheSelectedRowsInOrder)
{
    struct Case
    {
        juce::Point<float> moved;
        bool starts;
    };

    // The distance is horizontal plus vertical, not the straight line: (3, 2) counts as 5 and
    // starts a drag, although it is only about 3.6 pixels away. It is also rounded, so 4.6 counts
    // as 5.
    const Case cases[] = { { { 4.0f, 0.0f }, false }, { { 2.0f, 2.0f }, false }, { { 3.0f, 2.0f }, true },
                           { { 0.0f, -5.0f }, true }, { { -4.6f, 0.0f }, true },  { { 0.0f, 0.0f }, false } };

    for (const auto& c : cases)
    {
        const juce::Point<float> down { 100.0f, 50.0f };
        const auto now = juce::Time::getCurrentTime();
        // The event is at the moved position but remembers where the button went down; the
        // distance is taken between these two.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), down + c.moved, {}, 1.0f, 0, 0, 0, 0, &list(), &list(), now,
                                  down, now, 1, true);
        EXPECT_EQ (ProgramListComponent::hasMovedFarEnoughToDrag (e), c.starts) << c.moved.toString();
    }

    // Ranges leave out their end, so these are rows 9, 2, and 4 with 5. They are added out of
    // order to show that the drag item lists them from top to bottom.
    juce::SparseSet<int> rows;
    rows.addRange ({ 9, 10 });
    rows.addRange ({ 2, 3 });
    rows.addRange ({ 4, 6 });
    table().setSelectedRows (rows, juce::sendNotification);

    const auto item = list().createDragItemForSelection();
    EXPECT_TRUE (item.isValid());
    EXPECT_EQ (ui::draggedSlotsOf (item, numSlots), (std::vector<int> { 2, 4, 5, 9 }));
}

//==============================================================================
namespace
{
using testing_support::pumpUntil;
using testing_support::xdotool;
} // namespace

TEST_F (DragAndDropTest, RowsDraggedWithThePointerInTheMainWindow)
{
    // Asks the tool for its version first, so machines without it skip the test instead of failing
    // it.
    if (! xdotool ("version"))
        GTEST_SKIP() << "xdotool is not installed";

    // The fixture's own pane goes away first, so the list in the main window is the one that
    // reacts to the drop.
    pane.reset();
    auto* manager = x47263_ui::MainWindowManager::getInstance();
    auto* window = manager->createWindow();
    ASSERT_NE (window, nullptr);
    auto* programList = testing_support::findChild<ProgramListComponent> (*window, "Program List");
    ASSERT_NE (programList, nullptr);
    auto& listTable = programList->getTable();
    // Waits until the rows have components, because a press before that would find no row to drag.
    ASSERT_TRUE (pumpUntil ([&] { return listTable.isShowing() && listTable.getComponentForRowNumber (3) != nullptr; }));

    // The container keeps a drag's image a little while after the drop and starts no new drag
    // until it has gone.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (programList);
    ASSERT_NE (container, nullptr);
    const auto dragHasEnded = [container] { return ! container->isDragAndDropActive(); };

    const auto screen = [&] (juce::Point<int> p) { return listTable.localPointToGlobal (p); };
    const auto moveTo = [&] (juce::Point<int> p) {
        const auto s = screen (p);
        // With --sync the tool returns once the pointer has moved; pumping then lets the window
        // handle the move before the next step.
        EXPECT_TRUE (xdotool ("mousemove --sync " + juce::String (s.x) + " " + juce::String (s.y)));
        testing_support::pumpMessages (60);
    };
    const int rowHeight = listTable.getRowHeight(), top = listTable.getHeaderHeight();
    const auto rowMiddle = [&] (int row) { return juce::Point<int> { 60, top + row * rowHeight + rowHeight / 2 }; };

    const auto dragRows = [&] (int from, juce::Point<int> to, bool optionKey) {
        moveTo (rowMiddle (from));
        EXPECT_TRUE (xdotool ("mousedown 1"));
        testing_support::pumpMessages (60);

        // Moves in four steps, so the drag passes its starting distance and the table sees the
        // pointer on its way. Multiplying before dividing makes the last step land exactly on the
        // target.
        for (int step = 1; step <= 4; ++step)
            moveTo (rowMiddle (from) + (to - rowMiddle (from)) * step / 4);

        if (optionKey)
        {
            // The key goes down once the drag is under way, so pressing and starting are the same
            // for moves and copies.
            EXPECT_TRUE (xdotool ("keydown alt"));
        }

        moveTo (to + juce::Point<int> (1, 0)); // a last move with the key state current
        EXPECT_TRUE (xdotool ("mouseup 1"));

        if (optionKey)
        {
            // Released after the mouse button, so the key is still held at the drop. Left down, it
            // would affect the input that follows.
            EXPECT_TRUE (xdotool ("keyup alt"));
        }
    };

    // Slots 2 and 3 selected, pressed on 2 and dropped into the gap above row 5.
    listTable.setSelectedRows ([] { juce::SparseSet<int> s; s.addRange ({ 2, 4 }); return s; }(), juce::sendNotification);
    testing_support::pumpMessages();
    dragRows (2, { 60, top + 5 * rowHeight }, false);

    // Pointer events arrive through the message loop, so the result is polled for. Slot 4 receives
    // P03, the second of the two moved programs.
    EXPECT_TRUE (pumpUntil ([] { return names()[4] == "P03"; })) << "the drop arrived";
    EXPECT_EQ (names(), namesInOrder ({ 0, 1, 4, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13 }));
    EXPECT_TRUE (pumpUntil ([] { return selection() == std::vector<int> { 3, 4 }; }));
    EXPECT_EQ (undo()->getUndoDescription(), "DragInsert");
    ASSERT_TRUE (pumpUntil (dragHasEnded));

    // With the option key the selected row is copied onto the row under the pointer.
    undo()->undo();
    // Also deselects the rows the move had selected, so a single row is dragged.
    listTable.selectRow (1);
    testing_support::pumpMessages();
    dragRows (1, rowMiddle (9), true);

    EXPECT_TRUE (pumpUntil ([] { return names()[9] == "P01"; })) << "the copy arrived";
    // The source slot keeps its program, which shows that this was a copy and not a move.
    EXPECT_EQ (names()[1], "P01");
    EXPECT_EQ (undo()->getUndoDescription(), "DragCopy");
    EXPECT_EQ (selection(), std::vector<int> { 9 });

    ASSERT_TRUE (pumpUntil (dragHasEnded));
    manager->deleteWindow();
}
