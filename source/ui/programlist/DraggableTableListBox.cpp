#include "ui/programlist/DraggableTableListBox.h"

namespace ui
{
int DragTracking::insertionIndex (int y, const Geometry& g)
{
    return juce::jlimit (0, g.numRows, (y + g.scrollOffset + g.rowHeight / 2 - g.headerHeight) / g.rowHeight);
}

int DragTracking::hoveredRow (int y, const Geometry& g)
{
    const int row = (y + g.scrollOffset - g.headerHeight) / g.rowHeight;
    return row >= g.numRows || row < 0 ? -1 : row;
}

double DragTracking::scrollSpeed (int y, int headerHeight, int rowHeight, int tableHeight)
{
    const int half = rowHeight / 2;

    if (y < headerHeight + half)
    {
        const int d = y < headerHeight ? half : headerHeight + half - y;
        return -(d * d) / 3600.0;
    }

    if (y > tableHeight - half)
    {
        const int d = y - (tableHeight - half) + 1;
        return (d * d) / 3600.0;
    }

    return 0.0;
}

int DragTracking::nextScrollOffset (int offset, int contentHeight, int viewHeight, double speed)
{
    const int range = contentHeight - viewHeight;
    const double position = range > 0 ? (double) offset / range : 0.0;
    const int next = juce::roundToInt ((position + speed) * range);
    return next < 1 ? 0 : next;
}

//==============================================================================
DraggableTableListBox::DraggableTableListBox (const juce::String& name, juce::TableListBoxModel* tableModel, DraggableTableListBoxListener* l)
    : juce::TableListBox (name, tableModel), listener (l)
{
}

DraggableTableListBox::~DraggableTableListBox()
{
    stopTimer();

    // The rows go with the list box's own destructor, after the table part that serves as
    // their model is gone. A row that holds the keyboard focus then asks that model about
    // itself while its accessibility handler lets go of the focus (a pure virtual call), so
    // the focus leaves the table while the table is still whole.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();
}

bool DraggableTableListBox::isInterestedInDragSource (const SourceDetails& details)
{
    return listener != nullptr && listener->isInterestedInDragSource (details);
}

void DraggableTableListBox::itemDragEnter (const SourceDetails& details) { track (details.localPosition); }

void DraggableTableListBox::itemDragMove (const SourceDetails& details) { track (details.localPosition); }

void DraggableTableListBox::itemDragExit (const SourceDetails&) { resetDragState(); }

void DraggableTableListBox::itemDropped (const SourceDetails& details)
{
    // The drop position is the last word, even if no move was reported for it.
    track (details.localPosition);

    if (listener != nullptr)
        listener->itemDropped (details);

    resetDragState();
}

void DraggableTableListBox::timerCallback()
{
    if (! dragging)
        return;

    // The feedback depends on the option key, which can change while the pointer rests.
    if (const auto mods = juce::ModifierKeys::getCurrentModifiers(); mods != modifiersWhenPainted)
    {
        modifiersWhenPainted = mods;
        repaint();
    }

    if (scrollSpeed == 0.0)
        return;

    auto* view = getViewport();
    auto* content = view->getViewedComponent();

    if (content == nullptr)
        return;

    const auto next = DragTracking::nextScrollOffset (view->getViewPositionY(), content->getHeight(), view->getViewHeight(), scrollSpeed);
    view->setViewPosition (view->getViewPositionX(), next);
}

void DraggableTableListBox::track (juce::Point<int> position)
{
    // Scrolls and follows the option key only while something is dragged over the table.
    if (! dragging)
        startTimer (100);

    dragging = true;
    modifiersWhenPainted = juce::ModifierKeys::getCurrentModifiers();
    scrollSpeed = DragTracking::scrollSpeed (position.y, getHeaderHeight(), getRowHeight(), getHeight());

    // Right of the last column there is no row to point at.
    if (position.x < getHeader().getTotalWidth())
    {
        const DragTracking::Geometry geometry { getViewport()->getY(), getRowHeight(), getViewport()->getViewPositionY(), getNumRows() };
        insertionIndex = DragTracking::insertionIndex (position.y, geometry);
        hoveredRow = DragTracking::hoveredRow (position.y, geometry);
    }
    else
    {
        insertionIndex = hoveredRow = -1;
    }

    repaint();
}

void DraggableTableListBox::resetDragState()
{
    stopTimer();
    dragging = false;
    insertionIndex = hoveredRow = -1;
    scrollSpeed = 0.0;
    repaint();
}
} // namespace ui
