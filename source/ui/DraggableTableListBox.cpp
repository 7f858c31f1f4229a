/*
 * Passes name and model to the table, keeps the listener pointer and stops the timer on
 * destruction.
 */
#include "ui/DraggableTableListBox.h"

namespace ui
{
DraggableTableListBox::DraggableTableListBox (const juce::String& name, juce::TableListBoxModel* tableModel, DraggableTableListBoxListener* l)
    : juce::TableListBox (name, tableModel), listener (l)
{
}

DraggableTableListBox::~DraggableTableListBox()
{
    stopTimer();
}
} // namespace ui
