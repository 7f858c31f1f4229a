#pragma once

#include "data/ProgramData.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** A folder or file row of the program file browser. Folders list their contents from a
    directory contents list filled in the background; library files list their programs.
    Rows paint themselves and report clicks and selection to the browser; drops are the
    browser's. */
class CustomFileListTreeItem : public juce::TimeSliceClient,
                               public juce::AsyncUpdater,
                               public juce::ChangeListener,
                               public juce::TreeViewItem
{
public:
    /** An item for entry `index` of `parentList`, or, with no list, the root folder. */
    CustomFileListTreeItem (juce::DirectoryContentsDisplayComponent& owner, juce::DirectoryContentsList* parentList, int index, const juce::File& file,
                            juce::TimeSliceThread& thread);
    ~CustomFileListTreeItem() override;

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override { return file.getFullPathName(); }
    int getItemHeight() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    juce::String getAccessibilityName() override { return file.getFileName(); }

    int useTimeSlice() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;

    /** Brings the sub-items in line with the folder's contents list. Items of files that are
        still listed are kept, with their openness and selection. */
    void rebuildItemsFromContentList();

    /** Gives the list it borrows (the root item's) or owns. */
    void setSubContentsList (juce::DirectoryContentsList* list, bool owned);

    /** Reads the folders and library files below it again, keeping the items that stay. */
    void refreshContents();

    enum class SelectResult
    {
        selected,
        notHere,
        stillLoading
    };

    /** Selects the item of a file below it (opening folders on the way); says so when the
        folder that would hold it is still being read. */
    SelectResult selectFile (const juce::File& target);

    /** Opens the file as a double-click does: a library file is opened, a program file goes
        into the first selected slot. False for other rows. */
    bool openDocument();

    const juce::File& getFile() const noexcept { return file; }
    bool isFolder() const noexcept { return folder; }
    bool isLibraryFile() const noexcept { return libraryFile; }
    bool isPresetFile() const noexcept { return presetFile; }
    bool isProgramFile() const noexcept { return programFile; }
    const std::vector<x47263_data::ProgramData>& getPrograms() const noexcept { return programs; }
    const juce::String& getSizeText() const noexcept { return sizeText; }
    const juce::String& getTimeText() const noexcept { return timeText; }
    juce::DirectoryContentsList* getSubContentsList() const noexcept { return subContentsList.get(); }

    /** Whether this open folder's rows are not yet those of its complete contents list. */
    bool isWaitingForContents() const;

    /** Whether this folder, or an open one below it, is still being read. */
    bool isStillLoading() const;

    /** The folder a drop onto this row saves into. */
    juce::File getDropFolder() const { return folder ? file : file.getParentDirectory(); }

    /** Drag description of a file row. */
    static juce::var makeDragDescription (const juce::File& file, bool isFolder);

private:
    void readEntry (juce::DirectoryContentsList* list, int index, const juce::DirectoryContentsList::FileInfo* info);
    static std::vector<juce::DirectoryContentsList::FileInfo> readEntries (const juce::DirectoryContentsList& list);
    void readPrograms();
    void addProgramItems();
    void removeSubContentsList();
    void updateIconFromCache();

    const juce::File file;
    juce::DirectoryContentsDisplayComponent& owner;
    juce::DirectoryContentsList* parentContentsList;
    int indexInContentsList;
    juce::OptionalScopedPointer<juce::DirectoryContentsList> subContentsList;
    juce::TimeSliceThread& thread;
    bool folder = false, libraryFile = false, presetFile = false, programFile = false;
    // While a refresh reads an open folder again, its items wait for the complete list, so
    // nothing below them closes or jumps.
    bool waitingForCompleteList = false;
    std::vector<x47263_data::ProgramData> programs;
    juce::CriticalSection iconLock;
    juce::Image icon;
    juce::String sizeText, timeText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomFileListTreeItem)
};
