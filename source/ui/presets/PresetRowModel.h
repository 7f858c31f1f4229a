#pragma once

#include "data/PresetData.h"
#include <vector>

/** The rows of a list of presets, flat: a row for each preset and, under each open preset, a
    row for each of its programs. Any row is found by its index at once, however many presets
    are open, so a list box can show a window's worth of rows out of tens of thousands without
    walking the ones above. Knows nothing of windows: it only maps row indexes to presets and
    programs. */
class PresetRowModel
{
public:
    struct Row
    {
        int preset = -1;  ///< -1: no such row
        int program = -1; ///< -1 on the preset's own row

        bool isPreset() const noexcept { return preset >= 0 && program < 0; }
        bool isProgram() const noexcept { return preset >= 0 && program >= 0; }
        bool operator== (const Row& other) const noexcept { return preset == other.preset && program == other.program; }
        bool operator!= (const Row& other) const noexcept { return ! operator== (other); }
    };

    /** What opening or closing a preset did to the row indexes: from `first` on, rows moved by
        `count`; a negative count means rows `first` to `first - count - 1` went. */
    struct Change
    {
        int first = 0;
        int count = 0;
    };

    /** Starts again with presets having these numbers of program rows, every preset closed. */
    void reset (std::vector<int> programsPerPreset);

    /** The program row counts of a preset list's presets, as programRowsFor gives them. */
    static std::vector<int> programCountsOf (const x47263_data::PresetLibrary&);

    /** How many program rows a preset shows for its NumOfProg: all 500 when it is out of range. */
    static int programRowsFor (int numOfProg) noexcept;

    int getNumRows() const noexcept { return (int) rows.size(); }
    int getNumPresets() const noexcept { return (int) programCounts.size(); }
    int getNumPrograms (int preset) const noexcept;

    /** The row at an index; one with preset -1 outside the list. */
    Row getRow (int index) const noexcept;

    /** The index of a preset's row, or of a program's row under an open preset; -1 when the
        row is not in the list. */
    int indexOf (Row) const noexcept;

    bool isOpen (int preset) const noexcept;

    /** Opens or closes a preset; says how the rows below it moved (nothing, when it already
        was so or there is no such preset). */
    Change setOpen (int preset, bool shouldBeOpen);

    /** Where a row index is after a change: -1 for a row that went. */
    static int moved (int index, Change) noexcept;

    /** A set of row indexes after a change: rows that went drop out, the others move. */
    static juce::SparseSet<int> moved (const juce::SparseSet<int>& indexes, Change);

    /** The program rows among some rows, in list order; preset rows are left out. */
    std::vector<Row> programsAmong (const juce::SparseSet<int>& indexes) const;

    /** What a program row shows: "[001] " and so on, then the program's name. */
    static juce::String programText (int program, const x47263_data::ProgramData&);

    /** What a row shows, read from the preset list: a preset's name, or the program's text. */
    juce::String textOf (const x47263_data::PresetLibrary&, int index) const;

private:
    std::vector<int> programCounts;
    std::vector<char> open;
    std::vector<int> presetRowIndexes;
    std::vector<Row> rows;
};
