#pragma once

#include "foundation/ListenerHolder.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

namespace ui
{
/** Told about mouse actions on the cells of a program row. */
class ProgramListViewListener
{
public:
    virtual ~ProgramListViewListener() = default;
    virtual void programListItemMouseDown (int slot, const juce::MouseEvent&) = 0;
    virtual void programListItemMouseUp (int slot, const juce::MouseEvent&) = 0;
    virtual void programListItemMouseDrag (int slot, const juce::MouseEvent&) = 0;
};

/** Knows the program table's columns and builds its cells. */
class ProgramListViewInterface : public ListenerHolder<ProgramListViewListener>
{
public:
    ~ProgramListViewInterface() override = default;

    virtual int getNumRows() = 0;
    virtual int getNumColumns() = 0;
    virtual juce::String getColumnName (int columnId) = 0;
    virtual int getColumnWidth (int columnId) = 0;
    virtual int getColumnMinimumWidth (int columnId) = 0;
    virtual int getColumnPropertyFlags (int columnId) = 0;
    virtual void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) = 0;
    virtual juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing) = 0;
};

/** Turns what the user does in the program table into changes of the data. */
class ProgramListControllerInterface
{
public:
    virtual ~ProgramListControllerInterface() = default;

    virtual void selectionChanged() = 0;
    virtual void refreshCurrentProgram() = 0;
    /** The new order: entry i names the slot whose program goes to slot i. */
    virtual void reorderPrograms (const std::vector<int>& newOrder) = 0;
    /** Target slot to source slot. */
    virtual void copyPrograms (const std::map<int, int>& targetToSource) = 0;
    /** Target slot to (preset index, program index). */
    virtual void copyPresetPrograms (const std::map<int, std::pair<int, int>>& targetToPresetProgram) = 0;
};
} // namespace ui
