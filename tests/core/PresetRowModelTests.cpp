/*
 * Checks the model that flattens presets and their programs into one numbered list, in which only
 * open presets show their programs. A Row is a pair of preset and program, with program -1 for the
 * preset's own row. reset() takes the program counts and closes everything. setOpen() adds or
 * removes a run of rows and reports it as a Change, a first row and a signed count, which moved()
 * then applies to selected indexes. Expected rows come from treeOrder(), a plain walk that does
 * not use the model.
 */
#include "ui/presets/PresetRowModel.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
using Row = PresetRowModel::Row;

// Reads each row by its index, so comparing the result checks getNumRows() and getRow() together.
std::vector<Row> rowsOf (const PresetRowModel& model)
{
    std::vector<Row> rows;
    for (int i = 0; i < model.getNumRows(); ++i)
        rows.push_back (model.getRow (i));
    return rows;
}

/** The rows as a tree would list them: each preset, then its programs when it is open. */
std::vector<Row> treeOrder (const std::vector<int>& counts, const std::vector<bool>& open)
{
    std::vector<Row> rows;
    for (int p = 0; p < (int) counts.size(); ++p)
    {
        rows.push_back ({ p, -1 });
        // The open flag is part of the loop condition, so a closed preset adds only its own row.
        // Counts { 3, 2 } with just the second open give (0, -1), (1, -1), (1, 0), (1, 1).
        for (int i = 0; open[(size_t) p] && i < counts[(size_t) p]; ++i)
            rows.push_back ({ p, i });
    }
    return rows;
}

// Ranges are half open, so { i, i + 1 } holds the single index i. The set keeps its values
// ascending whatever order they are added in.
juce::SparseSet<int> setOf (std::initializer_list<int> indexes)
{
    juce::SparseSet<int> set;
    for (const int i : indexes)
        set.addRange ({ i, i + 1 });
    return set;
}

std::vector<int> valuesOf (const juce::SparseSet<int>& set)
{
    std::vector<int> values;
    // set[i] is the i-th value contained and not a test for i: in a set of 0, 3 and 4, set[1] is
    // 3.
    for (int i = 0; i < set.size(); ++i)
        values.push_back (set[i]);
    return values;
}
} // namespace

// GoogleTest finds this function by argument-dependent lookup, so it stands beside PresetRowModel
// and not in the unnamed namespace, where that lookup would miss it.
void PrintTo (const Row& row, std::ostream* out) { *out << "(" << row.preset << ", " << row.program << ")"; }

TEST (PresetRowModel, EachPresetHasItsProgramCountOr500WhenTheCountIsOutOfRange)
{
    // Pairs of NumOfProg and the expected program count. Values from 1 to 500 are kept, with both
    // ends tested, while 0, 600 and -3 fall outside and become 500.
    const std::pair<int, int> counts[] = { { 14, 14 }, { 0, 500 }, { 600, 500 }, { 1, 1 }, { 500, 500 }, { -3, 500 } };
    x47263_data::PresetLibrary presets;

    for (const auto& [numOfProg, rows] : counts)
    {
        x47263_data::PresetData preset;
        preset.getInformation().NumOfProg = numOfProg;
        presets.addPreset (preset);
    }

    PresetRowModel model;
    model.reset (PresetRowModel::programCountsOf (presets));
    ASSERT_EQ (model.getNumPresets(), (int) std::size (counts));
    EXPECT_EQ (model.getNumRows(), (int) std::size (counts)) << "every preset starts closed";

    for (int p = 0; p < model.getNumPresets(); ++p)
    {
        EXPECT_EQ (model.getNumPrograms (p), counts[p].second) << "NumOfProg " << counts[p].first;
        EXPECT_FALSE (model.isOpen (p));
        // While every preset is closed, the row index equals the preset index.
        EXPECT_EQ (model.getRow (p), (Row { p, -1 }));
    }

    // The indexes just outside the list, -1 and getNumRows(), give a row whose preset is -1.
    EXPECT_EQ (model.getRow (-1).preset, -1);
    EXPECT_EQ (model.getRow (model.getNumRows()).preset, -1);
}

TEST (PresetRowModel, OpeningAndClosingListsTheProgramsUnderTheirPreset)
{
    PresetRowModel model;
    model.reset ({ 3, 2, 4 });

    // The change names the first program row affected, with a positive count for opening and a
    // negative one for closing. With counts 3, 2, 4 and all closed, preset 1 is row 1, so its two
    // programs enter at row 2: { 2, 2 }. Opening preset 0 then puts three rows at 1 and pushes
    // preset 1 down to row 4, which is why closing it later gives { 5, -2 }.
    struct Step
    {
        int preset;
        bool open;
        PresetRowModel::Change change;
    };

    // Each step against the tree's order of the same open presets.
    const Step steps[] = {
        { 1, true, { 2, 2 } },   { 0, true, { 1, 3 } },   { 0, true, { 0, 0 } }, // already open: nothing moves
        { 2, true, { 8, 4 } },   { 1, false, { 5, -2 } }, { 7, true, { 0, 0 } }, // no such preset
        { 0, false, { 1, -3 } }, { 2, false, { 3, -4 } },
    };

    std::vector<bool> open (3, false);

    for (const auto& step : steps)
    {
        const auto change = model.setOpen (step.preset, step.open);
        EXPECT_EQ (change.first, step.change.first) << "preset " << step.preset;
        EXPECT_EQ (change.count, step.change.count) << "preset " << step.preset;

        // One step names preset 7, which has no flag in this vector of three.
        if (step.preset < 3)
            open[(size_t) step.preset] = step.open;

        EXPECT_EQ (rowsOf (model), treeOrder ({ 3, 2, 4 }, open));
    }

    // All presets are closed after the steps. With 1 and 2 open, preset 0 is row 0, preset 1 is
    // row 1 with programs at 2 and 3, and preset 2 is row 4 with programs at 5 to 8.
    model.setOpen (1, true);
    model.setOpen (2, true);
    EXPECT_EQ (model.indexOf ({ 0, -1 }), 0);
    EXPECT_EQ (model.indexOf ({ 0, 1 }), -1) << "under a closed preset";
    EXPECT_EQ (model.indexOf ({ 1, -1 }), 1);
    EXPECT_EQ (model.indexOf ({ 1, 1 }), 3);
    EXPECT_EQ (model.indexOf ({ 2, -1 }), 4);
    EXPECT_EQ (model.indexOf ({ 2, 3 }), 8);
    EXPECT_EQ (model.indexOf ({ 2, 4 }), -1) << "past its programs";
    EXPECT_EQ (model.indexOf ({ 3, -1 }), -1);

    // A rebuild closes everything again.
    model.reset ({ 5 });
    EXPECT_EQ (rowsOf (model), (std::vector<Row> { { 0, -1 } }));
    EXPECT_FALSE (model.isOpen (0));
}

TEST (PresetRowModel, RowsStayInTreeOrderThroughManyOpeningsAndClosings)
{
    // 64 presets of varied sizes, opened and closed at random: every row, and every preset's
    // index, must match the order a tree of the same state walks.
    std::mt19937 random (2024);
    std::vector<int> counts;
    for (int p = 0; p < 64; ++p)
        counts.push_back (1 + (int) (random() % 500));

    PresetRowModel model;
    model.reset (counts);
    std::vector<bool> open (counts.size(), false);

    for (int step = 0; step < 400; ++step)
    {
        const int preset = (int) (random() % counts.size());
        const bool shouldBeOpen = random() % 2 == 0;
        // A random step may ask for the state the preset already has, which must leave the rows as
        // they are.
        model.setOpen (preset, shouldBeOpen);
        open[(size_t) preset] = shouldBeOpen;

        // A full comparison can cover up to 64 * 501 = 32064 rows, so it runs on every 40th step
        // only. Step 399 is added because the last multiple of 40 is 360 and the final state
        // should be checked too.
        if (step % 40 == 0 || step == 399)
        {
            const auto expected = treeOrder (counts, open);
            ASSERT_EQ (rowsOf (model), expected) << "after step " << step;

            // indexOf() must undo the listing: the row found at i has to give i back. Every 97th
            // row is tried.
            for (int i = 0; i < (int) expected.size(); i += 97)
                ASSERT_EQ (model.indexOf (expected[(size_t) i]), i);
        }
    }
}

TEST (PresetRowModel, SelectedIndexesFollowTheirRowsWhenAPresetOpensOrCloses)
{
    struct Case
    {
        const char* what;
        PresetRowModel::Change change;
        std::initializer_list<int> before, after;
    };

    // The change { 3, 5 } moves index 3 to 8 and 7 to 12. The change { 3, -4 } removes rows 3 to
    // 6, so 1 and 2 stay, 3, 5 and 6 disappear, and 7 and 9 become 3 and 5.
    const Case cases[] = {
        { "nothing changed", { 0, 0 }, { 0, 3, 4 }, { 0, 3, 4 } },
        { "rows above an opening stay, the rest move down", { 3, 5 }, { 0, 2, 3, 7 }, { 0, 2, 8, 12 } },
        { "rows of a closing preset go, the rest move up", { 3, -4 }, { 1, 2, 3, 5, 6, 7, 9 }, { 1, 2, 3, 5 } },
        { "a run across the closed programs keeps its ends", { 2, -3 }, { 1, 2, 3, 4, 5, 6 }, { 1, 2, 3 } },
        { "only closed programs selected", { 1, -2 }, { 1, 2 }, {} },
    };

    for (const auto& c : cases)
    {
        const auto after = PresetRowModel::moved (setOf (c.before), c.change);
        EXPECT_EQ (valuesOf (after), std::vector<int> (c.after)) << c.what;

        // One index at a time, the same.
        std::vector<int> oneByOne;
        // The overload for a single index returns -1 for a row that was closed away. Leaving those
        // out must give the same result as moving the whole set at once.
        for (const int index : c.before)
            if (const int moved = PresetRowModel::moved (index, c.change); moved >= 0)
                oneByOne.push_back (moved);
        EXPECT_EQ (oneByOne, std::vector<int> (c.after)) << c.what;
    }

    // { 3, -2 } removes rows 3 and 4, so 5 is the first row after the gap and takes index 3. On
    // opening, the row at the insertion point itself moves, from 3 to 13.
    EXPECT_EQ (PresetRowModel::moved (4, { 3, -2 }), -1);
    EXPECT_EQ (PresetRowModel::moved (5, { 3, -2 }), 3);
    EXPECT_EQ (PresetRowModel::moved (2, { 3, -2 }), 2);
    EXPECT_EQ (PresetRowModel::moved (3, { 3, 10 }), 13);
}

TEST (PresetRowModel, ProgramsAmongRowsComeInListOrderWithoutPresetRows)
{
    PresetRowModel model;
    model.reset ({ 14, 3, 30 });
    model.setOpen (0, true);
    model.setOpen (2, true);
    // Rows: 0 preset 0, 1..14 its programs, 15 preset 1 (closed), 16 preset 2, 17..46 its programs.

    juce::SparseSet<int> selected;
    selected.addRange ({ 24, 25 }); // preset 2, program 7
    selected.addRange ({ 15, 16 }); // preset 1's row
    selected.addRange ({ 4, 5 });   // preset 0, program 3
    selected.addRange ({ 17, 19 }); // preset 2, programs 0 and 1
    selected.addRange ({ 0, 1 });   // preset 0's row
    selected.addRange ({ 46, 60 }); // the last program and rows past the end

    // Preset 2's programs begin at row 17, so row 24 is program 24 - 17 = 7 and row 46 is program
    // 29. Rows 47 to 59 do not exist and are passed over, and the result follows row order, not
    // the order in which the ranges were added.
    EXPECT_EQ (model.programsAmong (selected), (std::vector<Row> { { 0, 3 }, { 2, 0 }, { 2, 1 }, { 2, 7 }, { 2, 29 } }));
    EXPECT_TRUE (model.programsAmong (setOf ({ 0, 15, 16 })).empty()) << "preset rows only";
    EXPECT_TRUE (model.programsAmong ({}).empty());
}

TEST (PresetRowModel, RowTextsAndNamesCutAtTheFirstZeroOrHighByte)
{
    struct Case
    {
        std::vector<juce::uint8> bytes;
        const char* shown;
    };

    // A name ends at the first zero or at the first byte from 0x80 up, and 0x7f is the last value
    // still shown. The sixteen-letter case fills the field and has no end mark. In the last case
    // the literal is split because \x7fA would be read as one longer hex escape.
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
        // The name occupies bytes 16 to 31. They are cleared first so that a short test name is
        // followed by zeros and not by the rest of the initial name.
        std::fill (binary.begin() + 16, binary.begin() + 32, 0);
        std::copy (c.bytes.begin(), c.bytes.end(), binary.begin() + 16);
        // Programs are numbered from 1 with three digits, so index 7 shows as 008.
        EXPECT_EQ (PresetRowModel::programText (7, program), juce::String (c.shown));
    }

    EXPECT_EQ (PresetRowModel::programText (99, {}), "[100] init");
    EXPECT_EQ (PresetRowModel::programText (499, {}), "[500] init");

    // What each row of a list shows, read from the preset list.
    x47263_data::PresetLibrary presets;
    x47263_data::PresetData preset;
    preset.getInformation().Name = "Factory";
    preset.getInformation().NumOfProg = 2;
    const juce::String name ("Warm Pad");
    // length() counts characters, which equals the number of bytes here because the name is plain
    // ASCII.
    preset.getProgram (1).setNameBytes ({ name.toRawUTF8(), (size_t) name.length() });
    presets.addPreset (preset);

    PresetRowModel model;
    model.reset (PresetRowModel::programCountsOf (presets));
    model.setOpen (0, true);
    EXPECT_EQ (model.textOf (presets, 0), "Factory");
    EXPECT_EQ (model.textOf (presets, 1), "[001] init");
    EXPECT_EQ (model.textOf (presets, 2), "[002] Warm Pad");
    // NumOfProg is 2, so the open preset takes rows 0 to 2. Row 3 is past the end and gives an
    // empty text.
    EXPECT_EQ (model.textOf (presets, 3), "");
}
