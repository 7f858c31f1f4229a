#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Decides which drags the table takes and carries out the drops. */
class DraggableTableListBoxListener
{
public:
    virtual ~DraggableTableListBoxListener() = default;
    virtual bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) = 0;
    virtual void itemDropped (const juce::DragAndDropTarget::SourceDetails&) = 0;
};

/** Where a drag over the table points, from the pointer's position in table coordinates. */
struct DragTracking
{
    struct Geometry
    {
        int headerHeight = 0, rowHeight = 1, scrollOffset = 0, numRows = 0;
    };

    /** The gap between rows nearest to y, 0 to numRows. */
    static int insertionIndex (int y, const Geometry&);

    /** The row under y, or -1 below the last row. */
    static int hoveredRow (int y, const Geometry&);

    /** Fraction of the scrollable range to scroll per timer tick: negative within half a row
        of the top of the rows (or over the header), positive within half a row of the bottom,
        faster closer to the edge. */
    static double scrollSpeed (int y, int headerHeight, int rowHeight, int tableHeight);

    /** The vertical view offset after one tick at a speed. */
    static int nextScrollOffset (int offset, int contentHeight, int viewHeight, double speed);
};

/** The program table widget; it becomes a drop target for programs and scrolls while
    something is dragged near its edges. */
class DraggableTableListBox : public juce::TableListBox,
                              public juce::DragAndDropTarget,
                              public juce::Timer
{
public:
    DraggableTableListBox (const juce::String& name, juce::TableListBoxModel* tableModel, DraggableTableListBoxListener* listener);
    ~DraggableTableListBox() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void timerCallback() override;

    bool isDragging() const noexcept { return dragging; }
    /** The gap a move would go into, or -1. */
    int getInsertionIndex() const noexcept { return insertionIndex; }
    /** The row a copy or file would go onto, or -1. */
    int getHoveredRow() const noexcept { return hoveredRow; }
    double getScrollSpeed() const noexcept { return scrollSpeed; }

private:
    void track (juce::Point<int> position);
    void resetDragState();

    DraggableTableListBoxListener* listener;
    bool dragging = false;
    int insertionIndex = -1;
    int hoveredRow = -1;
    double scrollSpeed = 0.0;
    juce::ModifierKeys modifiersWhenPainted;
};
} // namespace ui
