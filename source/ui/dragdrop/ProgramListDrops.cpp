/*
 * Works out, from plain row numbers, which program lands in which slot for a move, a copy within
 * the list or a copy from presets. The two reading functions turn a drag description into
 * integers, and each class computes its whole plan in its constructor and then only hands it out.
 */
#include "ui/dragdrop/ProgramListDrops.h"
#include "ui/dragdrop/PresetDataDragItem.h"
#include <algorithm>

namespace ui
{
namespace
{
// Checked before casting, because a var holding text would also convert to an int.
bool isInteger (const juce::var& v) { return v.isInt() || v.isInt64(); }

template <typename Map>
std::vector<int> keysOf (const Map& map)
{
    std::vector<int> keys;

    for (const auto& entry : map)
        keys.push_back (entry.first);

    return keys;
}
} // namespace

std::vector<int> draggedSlotsOf (const ProgramPaneDragItem& item, int rowCount)
{
    std::vector<int> slots;

    for (const auto& v : item.getItems())
    {
        if (! isInteger (v))
            continue;

        const int slot = (int) v;

        if (juce::isPositiveAndBelow (slot, rowCount) && std::find (slots.begin(), slots.end(), slot) == slots.end())
            slots.push_back (slot);
    }

    return slots;
}

// Unlike draggedSlotsOf this keeps duplicates, so a preset program listed twice fills two rows.
std::vector<int> presetCodesOf (const ProgramPaneDragItem& item)
{
    std::vector<int> codes;

    for (const auto& v : item.getItems())
        if (isInteger (v))
            codes.push_back ((int) v);

    return codes;
}

//==============================================================================
DragInsertOrder::DragInsertOrder (int rows, const std::vector<int>& draggedSlots, int insertionIndex)
    : rowCount (rows), dragged (draggedSlots)
{
    // insertionIndex counts rows of the old list, insertionPoint counts only those that stay. With
    // 5 rows, slots 1 and 3 dragged to index 4, rows 0, 2 and 4 remain and the point is 2; the
    // order becomes 0, 2, 1, 3, 4 and the new positions are 2 and 3.
    int insertionPoint = 0;

    for (int row = 0; row < rowCount; ++row)
    {
        if (std::find (dragged.begin(), dragged.end(), row) != dragged.end())
            continue;

        remaining.push_back (row);

        if (row < insertionIndex)
            ++insertionPoint;
    }

    order.assign (remaining.begin(), remaining.begin() + insertionPoint);
    order.insert (order.end(), dragged.begin(), dragged.end());
    order.insert (order.end(), remaining.begin() + insertionPoint, remaining.end());

    for (size_t k = 0; k < dragged.size(); ++k)
        newPositions.push_back (insertionPoint + (int) k);
}

//==============================================================================
DragCopyTarget::DragCopyTarget (int rows, const std::vector<int>& sourceSlots, int hoveredRow) : rowCount (rows)
{
    const int count = (int) sourceSlots.size();
    // With 10 rows, 3 slots and row 9 hovered, the block starts at 7. With more slots than rows it
    // starts at 0 and the loop drops the excess.
    const int first = std::max (0, std::min (rowCount - count, hoveredRow));

    for (int k = 0; k < count && first + k < rowCount; ++k)
        targetToSource[first + k] = sourceSlots[(size_t) k];
}

// Ascending, as the map is sorted by target slot.
std::vector<int> DragCopyTarget::getTargets() const { return keysOf (targetToSource); }

//==============================================================================
DragCopyPreset::DragCopyPreset (int rows, const std::vector<int>& presetCodes, int hoveredRow) : rowCount (rows)
{
    // The block does not move up here: 4 codes on row 8 of 10 fill rows 8 and 9 only.
    for (int k = 0; k < (int) presetCodes.size() && hoveredRow + k < rowCount; ++k)
        targetToCode[hoveredRow + k] = presetCodes[(size_t) k];
}

std::map<int, std::pair<int, int>> DragCopyPreset::getTargetToPresetProgram() const
{
    std::map<int, std::pair<int, int>> result;

    // Code 2053 is 2 * 1024 + 5, so it gives preset 2, program 5.
    for (const auto& [target, code] : targetToCode)
        result[target] = { PresetDataDragItem::presetIndexOf (code), PresetDataDragItem::programIndexOf (code) };

    return result;
}

std::vector<int> DragCopyPreset::getTargets() const { return keysOf (targetToCode); }
} // namespace ui
