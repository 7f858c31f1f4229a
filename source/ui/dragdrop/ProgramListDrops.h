#pragma once

#include "ui/dragdrop/ProgramPaneDragItem.h"
#include <map>
#include <vector>

/** What a drop onto the program list does to the slots, worked out before anything changes. */
namespace ui
{
/** The slot indexes of a list drag that name real rows, each once, in description order. */
std::vector<int> draggedSlotsOf (const ProgramPaneDragItem& item, int rowCount);

/** The integer items of a preset drag. Anything else (a preset file's path) names no program. */
std::vector<int> presetCodesOf (const ProgramPaneDragItem& item);

/** Moving dragged rows to an insertion index: the rows keep their order around the gap and
    the dragged ones go in, in the order they were dragged. */
class DragInsertOrder
{
public:
    DragInsertOrder (int rowCount, const std::vector<int>& draggedSlots, int insertionIndex);
    virtual ~DragInsertOrder() = default;

    int getRowCount() const noexcept { return rowCount; }
    const std::vector<int>& getRemainingRows() const noexcept { return remaining; }
    const std::vector<int>& getDraggedRows() const noexcept { return dragged; }

    /** Entry j names the slot whose program goes to slot j. */
    const std::vector<int>& getOrder() const noexcept { return order; }

    /** Where the dragged rows end up. */
    const std::vector<int>& getNewPositions() const noexcept { return newPositions; }

private:
    int rowCount;
    std::vector<int> remaining, dragged, order, newPositions;
};

/** Copying dragged rows over the rows from a hovered one on; the block moves up so that it
    fits when it would run past the last row. */
class DragCopyTarget
{
public:
    DragCopyTarget (int rowCount, const std::vector<int>& sourceSlots, int hoveredRow);
    virtual ~DragCopyTarget() = default;

    int getRowCount() const noexcept { return rowCount; }
    /** Target slot to source slot. */
    const std::map<int, int>& getTargetToSource() const noexcept { return targetToSource; }
    std::vector<int> getTargets() const;

private:
    int rowCount;
    std::map<int, int> targetToSource;
};

/** Preset programs placed on consecutive rows from the hovered one; what does not fit is left out. */
class DragCopyPreset
{
public:
    DragCopyPreset (int rowCount, const std::vector<int>& presetCodes, int hoveredRow);
    virtual ~DragCopyPreset() = default;

    int getRowCount() const noexcept { return rowCount; }
    /** Target slot to preset program code. */
    const std::map<int, int>& getTargetToCode() const noexcept { return targetToCode; }
    /** Target slot to (preset index, program index). */
    std::map<int, std::pair<int, int>> getTargetToPresetProgram() const;
    std::vector<int> getTargets() const;

private:
    int rowCount;
    std::map<int, int> targetToCode;
};
} // namespace ui
