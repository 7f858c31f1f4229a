#pragma once

#include "data/LibraryDocument.h"
#include "ui/collection/MarkCommands.h"
#include "ui/collection/MarkableView.h"
#include "ui/filebrowser/ProgramRowMenu.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

class CustomFileListTreeItem;

/** The program file browser: the folders below the home folder with the program's own files,
    library files opened down to their programs. Rows are dragged onto the program list;
    programs dragged from the list onto a folder or file row are saved there as program files.
    It reads everything again after each library or program save. */
class CustomFileTreeComponent : public juce::TreeView,
                                public juce::DirectoryContentsDisplayComponent,
                                public application::LastSavedFileStatusListener,
                                public ui::MarkableView,
                                public ProgramRowMenu,
                                private juce::Timer
{
public:
    explicit CustomFileTreeComponent (juce::DirectoryContentsList& listToShow);
    ~CustomFileTreeComponent() override;

    int getNumSelectedFiles() const override { return getNumSelectedItems(); }
    juce::File getSelectedFile (int index = 0) const override;
    void deselectAllFiles() override;
    void scrollToTop() override;

    /** Selects a file's row, opening the folders above it. Folders still being read are
        waited for on a timer (about five seconds at most), never by blocking the window; when
        the file is not found the selection is cleared. */
    void setSelectedFile (const juce::File&) override;

    /** Reads the folders and library files again. With keepState (every time but the first
        build) the open rows, the selection and the scroll position stay as they were. */
    void refresh (bool keepState = true);

    void lastSavedFileChanged (const juce::String&) override { refresh(); }

    const juce::String& getDragAndDropDescription() const noexcept { return dragAndDropDescription; }
    juce::TimeSliceThread& getThread() const noexcept { return directoryContentsList.getTimeSliceThread(); }
    juce::DirectoryContentsList& getContentsList() const noexcept { return directoryContentsList; }

    /** The programs of the selected rows: those opened under a library file, and program files
        (read from the file). The marking keys and the program rows' menu act on them. */
    std::vector<x47263_data::ProgramData> selectedPrograms() const;
    std::vector<file::collection::Sound> getSoundsToMark() override;
    /** The program rows' menu: marks and lists for the selected programs. */
    void showProgramMenu() override;

    /** Whether a selection is still waiting for a folder to be read. */
    bool isSelectionPending() const noexcept { return pendingSelection != juce::File(); }

    /** Whether any open folder is still being read. */
    bool isStillLoading() const;

    /** Saves library slots as program files in a folder ("A1_<name>.zdrprog"), asking before a
        file would be replaced, then reads the tree again. A failed save is reported and ends
        the drop. Returns the files written. */
    std::vector<juce::File> saveProgramsInto (const juce::File& folder, const std::vector<int>& slots);

    /** Answers the question before a drop replaces a file: replace it, keep both (the new
        file takes the next free name) or stop. Tests put their own answer here. */
    enum class ReplaceAnswer
    {
        cancel = 0,
        replace = 1,
        keepBoth = 2
    };
    using ReplaceQuestion = std::function<ReplaceAnswer (const juce::File&)>;
    void setReplaceQuestion (ReplaceQuestion question);

    // Drops from the program list: the row under the pointer is the target, whatever its
    // openness (the stock tree would hand a drop on an open folder to its parent).
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    bool keyPressed (const juce::KeyPress&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The folder row a drop at a y position (in the tree's coordinates) goes to: the row
        itself, or the folder of the file or program under it; the root below the last row. */
    CustomFileListTreeItem* findDropTarget (int y) const;

private:
    void timerCallback() override;
    bool trySelectPendingFile();

    juce::String dragAndDropDescription;
    juce::File pendingSelection;
    int selectionAttempts = 0;
    CustomFileListTreeItem* dropTarget = nullptr;
    ReplaceQuestion replaceQuestion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomFileTreeComponent)
};
