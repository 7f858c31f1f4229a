/*
 * Declares the leaf row for a program inside an opened library file. Its program, path and index
 * are const copies fixed at construction, so a changed file needs new rows, which
 * CustomFileListTreeItem makes after reading the file again. The owner is held by reference and
 * must outlive the row.
 */
#pragma once

#include "data/ProgramData.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** One program listed under an opened library file; dragged onto the program list, it
    replaces the slot it is dropped on. */
class CustomFileListTreeDataItem : public juce::TreeViewItem
{
public:
    CustomFileListTreeDataItem (const x47263_data::ProgramData& program, juce::DirectoryContentsDisplayComponent& owner, const juce::String& libraryPath,
                                int programIndex);

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return program.getName(); }
    void itemOpennessChanged (bool) override {}
    int getItemHeight() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override {}
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return false; }
    juce::String getAccessibilityName() override { return program.getName(); }

    const x47263_data::ProgramData& getProgram() const noexcept { return program; }
    const juce::String& getLibraryPath() const noexcept { return libraryPath; }
    /* Zero-based position among the programs listed for the library file, below numLibrarySlots. */
    int getProgramIndex() const noexcept { return programIndex; }

    static constexpr juce::uint32 textColour = 0xfff0f8ff;

private:
    /* A copy, so the row stays valid while the file item clears and refills its own vector of
       programs. */
    const x47263_data::ProgramData program;
    juce::DirectoryContentsDisplayComponent& owner;
    const juce::String libraryPath;
    const int programIndex;
    juce::CriticalSection paintLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomFileListTreeDataItem)
};
