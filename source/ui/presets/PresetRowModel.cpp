/*
 * Keeps a flat list of rows in step with which presets are open. reset builds one closed row per
 * preset; setOpen then splices a preset's program rows in or out and shifts the stored row
 * positions of the later presets, so lookups in both directions stay direct. The Change it returns
 * goes to the moved functions, which carry an index or a selection across the splice. The preset
 * list is not kept here: textOf reads the one it is given, which must match the counts last passed
 * to reset.
 */
#include "ui/presets/PresetRowModel.h"
#include "file/FactoryPreset.h"

#include <algorithm>
#include <limits>

void PresetRowModel::reset (std::vector<int> programsPerPreset)
{
    programCounts = std::move (programsPerPreset);

    // setOpen uses a count as a vector size and an erase length, so a negative one must not get
    // in.
    for (auto& count : programCounts)
        count = std::max (0, count);

    open.assign (programCounts.size(), 0);
    presetRowIndexes.resize (programCounts.size());
    rows.clear();
    rows.reserve (programCounts.size());

    for (int p = 0; p < getNumPresets(); ++p)
    {
        presetRowIndexes[(size_t) p] = p;
        rows.push_back ({ p, -1 });
    }
}

std::vector<int> PresetRowModel::programCountsOf (const x47263_data::PresetLibrary& presets)
{
    std::vector<int> counts;
    counts.reserve ((size_t) presets.getNumPresets());

    for (int p = 0; p < presets.getNumPresets(); ++p)
        counts.push_back (programRowsFor (presets.getPreset (p).getInformation().NumOfProg));

    return counts;
}

int PresetRowModel::programRowsFor (int numOfProg) noexcept
{
    // The range rule stays with PresetInformation: a default one is given just this number and
    // asked.
    x47263_data::PresetInformation information;
    information.NumOfProg = numOfProg;
    return information.shownProgramCount();
}

int PresetRowModel::getNumPrograms (int preset) const noexcept
{
    return juce::isPositiveAndBelow (preset, getNumPresets()) ? programCounts[(size_t) preset] : 0;
}

PresetRowModel::Row PresetRowModel::getRow (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumRows()) ? rows[(size_t) index] : Row {};
}

int PresetRowModel::indexOf (Row row) const noexcept
{
    if (! juce::isPositiveAndBelow (row.preset, getNumPresets()))
        return -1;

    const int presetRow = presetRowIndexes[(size_t) row.preset];

    if (row.program < 0)
        return presetRow;

    // With the preset's row at 4 and three programs open, program 2 is at 4 + 1 + 2 = 7, and
    // program 3 gives -1.
    return isOpen (row.preset) && row.program < getNumPrograms (row.preset) ? presetRow + 1 + row.program : -1;
}

bool PresetRowModel::isOpen (int preset) const noexcept
{
    return juce::isPositiveAndBelow (preset, getNumPresets()) && open[(size_t) preset] != 0;
}

PresetRowModel::Change PresetRowModel::setOpen (int preset, bool shouldBeOpen)
{
    // The empty Change has count 0, which both moved functions pass through without altering an
    // index.
    if (! juce::isPositiveAndBelow (preset, getNumPresets()) || isOpen (preset) == shouldBeOpen)
        return {};

    const int count = programCounts[(size_t) preset];
    const int first = presetRowIndexes[(size_t) preset] + 1;
    const auto at = rows.begin() + first;

    if (shouldBeOpen)
    {
        std::vector<Row> programs ((size_t) count);

        for (int i = 0; i < count; ++i)
            programs[(size_t) i] = { preset, i };

        rows.insert (at, programs.begin(), programs.end());
    }
    else
    {
        rows.erase (at, at + count);
    }

    open[(size_t) preset] = shouldBeOpen ? 1 : 0;
    // Opening preset 1 of three closed ones, with 4 programs, fills rows 2 to 5: first is 2, shift
    // is 4 and preset 2 goes from row 2 to row 6.
    const int shift = shouldBeOpen ? count : -count;

    for (size_t p = (size_t) preset + 1; p < presetRowIndexes.size(); ++p)
        presetRowIndexes[p] += shift;

    return { first, shift };
}

int PresetRowModel::moved (int index, Change change) noexcept
{
    if (index < change.first)
        return index;

    // Closing that preset again gives first 2 and count -4: indexes 2 to 5 are gone, and 6 becomes
    // 2.
    if (change.count < 0 && index < change.first - change.count)
        return -1;

    return index + change.count;
}

juce::SparseSet<int> PresetRowModel::moved (const juce::SparseSet<int>& indexes, Change change)
{
    juce::SparseSet<int> result;

    for (int i = 0; i < indexes.getNumRanges(); ++i)
    {
        const auto range = indexes.getRange (i);
        // The part above the change stays; of the rest, what the change removed drops out and
        // what lies below it moves.
        result.addRange (range.getIntersectionWith ({ 0, change.first }));

        // When opening, a range that spans the change is split, so the new rows stay unselected:
        // rows 1 to 3 with first 2 and count 4 become 1, 6 and 7.
        const int keptFrom = change.count < 0 ? change.first - change.count : change.first;
        const auto below = range.getIntersectionWith ({ keptFrom, std::numeric_limits<int>::max() });

        if (! below.isEmpty())
            result.addRange (below + change.count);
    }

    return result;
}

std::vector<PresetRowModel::Row> PresetRowModel::programsAmong (const juce::SparseSet<int>& indexes) const
{
    std::vector<Row> programs;

    for (int i = 0; i < indexes.getNumRanges(); ++i)
    {
        // The set may reach past the list; clipping it keeps the unchecked rows[] access in range.
        const auto range = indexes.getRange (i).getIntersectionWith ({ 0, getNumRows() });

        for (int index = range.getStart(); index < range.getEnd(); ++index)
            if (rows[(size_t) index].isProgram())
                programs.push_back (rows[(size_t) index]);
    }

    return programs;
}

juce::String PresetRowModel::programText (int program, const x47263_data::ProgramData& data)
{
    return juce::String::formatted ("[%03d] ", program + 1) + data.getName();
}

juce::String PresetRowModel::textOf (const x47263_data::PresetLibrary& presets, int index) const
{
    // An index outside the list gives a row that is neither preset nor program, and so an empty
    // text.
    const auto row = getRow (index);

    if (row.isPreset())
        return x47263_file::presetDisplayName (presets.getPreset (row.preset).getInformation());

    if (row.isProgram())
        return programText (row.program, presets.getPreset (row.preset).getProgram (row.program));

    return {};
}
