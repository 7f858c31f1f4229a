#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
class DraggableTableListBoxListener
{
public:
    virtual ~DraggableTableListBoxListener() = default;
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

    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    void itemDropped (const SourceDetails&) override {}
    void timerCallback() override {}

private:
    DraggableTableListBoxListener* listener;
};
} // namespace ui
