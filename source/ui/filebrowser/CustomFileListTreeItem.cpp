/*
 * Fills and maintains the folder and file rows of the browser tree. Opening a folder creates a
 * contents list read in the background, whose change messages lead to rebuildItemsFromContentList,
 * which merges the entries found so far into the rows; opening a library file reads its archive at
 * once and adds a row per program. refreshContents repeats the reading for rows that are open, and
 * selectFile walks down the same rows, opening folders and reporting when a list is still loading.
 */
#include "ui/filebrowser/CustomFileListTreeItem.h"
#include "ui/filebrowser/ProgramRowMenu.h"
#include "foundation/CTRVResource.h"
#include "application/DocumentOperations.h"
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/ZipLibraryFile.h"
#include "ui/dragdrop/PresetDataDragItem.h"
#include "ui/filebrowser/CustomFileListTreeDataItem.h"
#include "ui/filebrowser/FileBrowserLookAndFeel.h"
#include "ui/history/CompareComponent.h"
#include "ui/style/FileDescriptions.h"
#include <unordered_set>

namespace
{
bool nameContains (const juce::File& file, const char* extension) { return file.getFileName().contains (extension); }

bool hasExtension (const juce::File& file, const char* extension) { return file.getFileName().endsWithIgnoreCase (extension); }
} // namespace

CustomFileListTreeItem::CustomFileListTreeItem (juce::DirectoryContentsDisplayComponent& treeComponent, juce::DirectoryContentsList* parentList, int index,
                                                const juce::File& f, juce::TimeSliceThread& t)
    : file (f), owner (treeComponent), parentContentsList (parentList), indexInContentsList (index), thread (t)
{
    juce::DirectoryContentsList::FileInfo info;
    const bool listed = parentList != nullptr && parentList->getFileInfo (index, info);
    // Without a list the item starts as a folder. That is final for the root;
    // rebuildItemsFromContentList also passes no list, but calls readEntry straight afterwards
    // with the entry it has already copied.
    readEntry (parentList, index, listed ? &info : nullptr);
}

CustomFileListTreeItem::~CustomFileListTreeItem()
{
    // The order matters: removeTimeSliceClient waits for a running useTimeSlice, which may still
    // post an async update, so the update can only be cancelled for good after it.
    thread.removeTimeSliceClient (this);
    cancelPendingUpdate();
    clearSubItems();
    // Goes after the child rows, because their parentContentsList points at this list.
    removeSubContentsList();
}

std::vector<juce::DirectoryContentsList::FileInfo> CustomFileListTreeItem::readEntries (const juce::DirectoryContentsList& list)
{
    // The scanner inserts entries in sorted order while we read; it only ever adds, so an
    // unchanged count means the copy is one consistent state of the list.
    std::vector<juce::DirectoryContentsList::FileInfo> entries;

    for (int attempt = 0; attempt < 10; ++attempt)
    {
        const int count = list.getNumFiles();
        entries.assign ((size_t) count, {});

        for (int i = 0; i < count; ++i)
        {
            if (! list.getFileInfo (i, entries[(size_t) i]))
            {
                // A failed lookup cuts the copy to what was really read: failing at index 5 leaves
                // entries 0 to 4 and no blank ones.
                entries.resize ((size_t) i);
                break;
            }
        }

        if (list.getNumFiles() == count)
            break;
    }

    return entries;
}

void CustomFileListTreeItem::readEntry (juce::DirectoryContentsList* list, int index, const juce::DirectoryContentsList::FileInfo* info)
{
    if (list == nullptr || info == nullptr)
    {
        // The root: a folder and nothing else.
        folder = true;
        return;
    }

    parentContentsList = list;
    indexInContentsList = index;
    sizeText = ui::describeFileSize (info->fileSize);
    timeText = ui::describeFileTime (info->modificationTime);
    folder = info->isDirectory;
    libraryFile = nameContains (file, x47263_file::libraryFileExtension);
    programFile = nameContains (file, x47263_file::programFileExtension);
    presetFile = nameContains (file, x47263_file::presetFileExtension);
}

// Answers before anything is read, so a library file can be opened even if its archive then yields
// no programs.
bool CustomFileListTreeItem::mightContainSubItems() { return folder || libraryFile || presetFile; }

int CustomFileListTreeItem::getItemHeight() const { return x47263_ui::FileBrowserLookAndFeel::rowHeight; }

//==============================================================================
void CustomFileListTreeItem::itemOpennessChanged (bool isNowOpen)
{
    // Closing leaves the rows and the contents list in place; the next opening clears the rows and
    // makes them again.
    if (! isNowOpen)
        return;

    clearSubItems();

    folder = file.isDirectory();
    libraryFile = hasExtension (file, x47263_file::libraryFileExtension);
    presetFile = hasExtension (file, x47263_file::presetFileExtension);

    if (folder)
    {
        // The list outlives closing, so a folder opened a second time can show its entries at
        // once. The root has no parent list to take a filter from and relies on the list given to
        // it through setSubContentsList.
        if (subContentsList == nullptr && parentContentsList != nullptr)
        {
            auto* list = new juce::DirectoryContentsList (parentContentsList->getFilter(), thread);
            list->setDirectory (file, parentContentsList->isFindingDirectories(), parentContentsList->isFindingFiles());
            setSubContentsList (list, true);
        }

        // Shows what is known already; a list that has just been started fills the rows later,
        // through its change messages.
        rebuildItemsFromContentList();
        return;
    }

    if (! (libraryFile || presetFile))
        return;

    readPrograms();
    addProgramItems();
}

void CustomFileListTreeItem::readPrograms()
{
    // A preset file opens empty; a library file that does not read lists nothing, silently.
    if (! libraryFile)
    {
        programs.clear();
        return;
    }

    x47263_file::ZipLibraryFileReader archive (file);

    if (archive.readArchive() != file::ReadErrorNoError)
    {
        programs.clear();
        return;
    }

    programs.clear();

    for (const auto& entry : archive.getPrograms())
    {
        // Further entries are left out, so the indices handed to the rows end at numLibrarySlots -
        // 1 at the latest.
        if ((int) programs.size() == x47263_data::numLibrarySlots)
            break;

        programs.push_back (entry.program);
    }
}

void CustomFileListTreeItem::addProgramItems()
{
    if (! isOpen())
        return;

    for (int i = 0; i < (int) programs.size(); ++i)
        addSubItem (new CustomFileListTreeDataItem (programs[(size_t) i], owner, file.getFullPathName(), i));
}

//==============================================================================
void CustomFileListTreeItem::setSubContentsList (juce::DirectoryContentsList* list, bool owned)
{
    // The old list is unhooked and released first. With owned false the new one is only borrowed,
    // and a later reset leaves it alive.
    removeSubContentsList();
    subContentsList.set (list, owned);
    list->addChangeListener (this);
}

void CustomFileListTreeItem::removeSubContentsList()
{
    if (subContentsList != nullptr)
    {
        // Must come before the reset, as a borrowed list lives on and would keep calling this
        // item.
        subContentsList->removeChangeListener (this);
        subContentsList.reset();
    }
}

// Change messages arrive on the message thread and several may be merged into one, so each call
// compares the whole list with the rows instead of expecting one new entry.
void CustomFileListTreeItem::changeListenerCallback (juce::ChangeBroadcaster*) { rebuildItemsFromContentList(); }

void CustomFileListTreeItem::rebuildItemsFromContentList()
{
    // A closed folder drops its rows but keeps its list, from which opening makes them again.
    if (! isOpen() || subContentsList == nullptr)
    {
        clearSubItems();
        return;
    }

    if (waitingForCompleteList)
    {
        // Partial states are skipped during a refresh. Otherwise a folder of 100 files, of which
        // 30 have been read again, would drop the other 70 rows with whatever is open or selected
        // in them.
        if (subContentsList->isStillLoading())
            return;

        waitingForCompleteList = false;
    }

    // The list is sorted and grows in batches while the folder is read: keep the items of
    // files that are still there (and whatever is open or selected below them), add the new
    // ones in place and drop the ones that went.
    std::unordered_set<juce::String> existing;

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CustomFileListTreeItem*> (getSubItem (i)))
            existing.insert (item->getFile().getFullPathName());

    const auto entries = readEntries (*subContentsList);
    // Where the next entry belongs; the rows before it already match the list. With rows a, b, d
    // and entries a, c, d: a is kept, c is inserted at 1, which gives a, c, b, d, and the search
    // for d from 2 removes b and keeps d.
    int position = 0;

    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto child = subContentsList->getDirectory().getChildFile (entries[(size_t) i].filename);

        // The set is asked first because the loop below removes rows until it meets the file. For
        // a file without a row it would empty the rest of the folder.
        if (existing.count (child.getFullPathName()) != 0)
        {
            // The items before it stand for files that are gone.
            while (auto* item = dynamic_cast<CustomFileListTreeItem*> (getSubItem (position)))
            {
                if (item->getFile() == child)
                    break;

                removeSubItem (position);
            }

            // There is no row here if the file's own row stood further up and has been removed
            // already: rows a, b and entries b, a lose a while b is looked for. The entry then
            // falls through and gets a new row.
            if (auto* item = dynamic_cast<CustomFileListTreeItem*> (getSubItem (position)))
            {
                // A kept row still needs the new index, size and time: when b is listed between a
                // and c, the index of c goes from 1 to 2.
                item->readEntry (subContentsList.get(), i, &entries[(size_t) i]);
                ++position;
                continue;
            }
        }

        auto* item = new CustomFileListTreeItem (owner, nullptr, i, child, thread);
        item->readEntry (subContentsList.get(), i, &entries[(size_t) i]);
        addSubItem (item, position);
        ++position;
    }

    // Rows behind the last placed entry matched nothing in the list.
    while (getNumSubItems() > position)
        removeSubItem (getNumSubItems() - 1);
}

void CustomFileListTreeItem::refreshContents()
{
    if (folder && subContentsList != nullptr)
    {
        if (! isOpen())
        {
            // Read again when it is next opened.
            clearSubItems();

            // itemOpennessChanged can make a new list only from a parent list, so the root, which
            // has none, keeps the one it was given.
            if (parentContentsList != nullptr)
                removeSubContentsList();

            return;
        }

        // Set before the refresh, so that the change messages it causes find the flag and leave
        // the rows alone until the reading is done.
        waitingForCompleteList = true;
        subContentsList->refresh();

        // A folder that has gone is not read at all, and the list says nothing.
        if (! subContentsList->isStillLoading())
            rebuildItemsFromContentList();
    }
    else if (libraryFile && isOpen())
    {
        // The rows are all replaced, so the selection is carried over by position: if row 3 was
        // selected, the new row 3 is selected, whichever program it now holds. Of several selected
        // rows the last one counts.
        int selectedProgram = -1;

        for (int i = 0; i < getNumSubItems(); ++i)
            if (getSubItem (i)->isSelected())
                selectedProgram = i;

        clearSubItems();
        readPrograms();
        addProgramItems();

        // Null for -1, when nothing was selected, and for an index past the end, when the file now
        // holds fewer programs.
        if (auto* item = getSubItem (selectedProgram))
            item->setSelected (true, true);
    }

    // The present child rows refresh through their own lists without waiting for this folder's.
    // Program rows fail the cast and are passed over.
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CustomFileListTreeItem*> (getSubItem (i)))
            item->refreshContents();
}

// The count comparison covers that gap: a list of 12 files above 10 rows still counts as waiting,
// although nothing is being read any more.
bool CustomFileListTreeItem::isWaitingForContents() const
{
    // The list may be complete while its last change message is still on its way.
    return subContentsList != nullptr
        && (waitingForCompleteList || subContentsList->isStillLoading() || subContentsList->getNumFiles() != getNumSubItems());
}

bool CustomFileListTreeItem::isStillLoading() const
{
    // A closed folder shows no rows, so it counts as done even while its list is filling.
    if (! isOpen())
        return false;

    if (isWaitingForContents())
        return true;

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<const CustomFileListTreeItem*> (getSubItem (i)); item != nullptr && item->isStillLoading())
            return true;

    return false;
}

CustomFileListTreeItem::SelectResult CustomFileListTreeItem::selectFile (const juce::File& target)
{
    if (file == target)
    {
        setSelected (true, true);
        return SelectResult::selected;
    }

    // Cuts off branches that cannot hold the file, so only folders on the way to it are opened.
    if (! folder || ! target.isAChildOf (file))
        return SelectResult::notHere;

    // Opening runs itemOpennessChanged at once, so entries already known have their rows before
    // the loop below looks for them.
    if (! isOpen())
        setOpen (true);

    // For the target /a/b/c and the root /a, the row /a/b passes the check above, opens and is
    // asked in turn. Its stillLoading is handed up unchanged.
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CustomFileListTreeItem*> (getSubItem (i)))
            if (const auto result = item->selectFile (target); result != SelectResult::notHere)
                return result;

    // Asked after the rows, so a file that is already listed is selected without waiting for the
    // rest of the folder. notHere is therefore final, while stillLoading is worth another try.
    if (isWaitingForContents())
        return SelectResult::stillLoading;

    return SelectResult::notHere;
}

//==============================================================================
void CustomFileListTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const juce::ScopedLock lock (iconLock);

    if (file != juce::File())
    {
        updateIconFromCache();

        // Without an icon the row asks the thread for another look at the cache, which
        // useTimeSlice does; until then the null image is passed to the look and feel.
        if (icon.isNull())
            thread.addTimeSliceClient (this);
    }

    if (auto* view = getOwnerView())
        view->getLookAndFeel().drawFileBrowserRow (g, width, height, file, file.getFileName(), &icon, sizeText, timeText, folder,
                                                   isSelected(), indexInContentsList, owner);
}

void CustomFileListTreeItem::updateIconFromCache()
{
    if (! icon.isNull())
        return;

    // Icons are only ever taken from the cache; the look and feel draws its own otherwise.
    const auto image = juce::ImageCache::getFromHashCode ((file.getFullPathName() + "_iconCacheSalt").hashCode());

    if (image.isValid())
    {
        {
            // useTimeSlice gets here on its own thread while paintItem may be using the icon.
            // Coming from paintItem, the lock is already held, which the re-entrant
            // CriticalSection allows.
            const juce::ScopedLock lock (iconLock);
            icon = image;
        }

        // Posted, not painted directly, because this may be running off the message thread;
        // handleAsyncUpdate does the repaint there.
        triggerAsyncUpdate();
    }
}

int CustomFileListTreeItem::useTimeSlice()
{
    updateIconFromCache();
    // A negative value takes the item off the thread's list, so each request leads to one look and
    // not to polling.
    return -1;
}

void CustomFileListTreeItem::handleAsyncUpdate()
{
    if (auto* view = getOwnerView())
        view->repaint();
}

//==============================================================================
void CustomFileListTreeItem::itemClicked (const juce::MouseEvent& e)
{
    owner.sendMouseClickMessage (file, e);

    // Any library file can be held against the current library, as a snapshot can.
    if (libraryFile && e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        // The path is captured by copy, because the menu is asynchronous and the row may be
        // deleted before a choice is made.
        menu.addItem (localised ("HistoryCompareWithCurrent"), [path = file] { ui::CompareWindow::showFor (path); });
        menu.showMenuAsync ({});
    }
    else if (auto* tree = dynamic_cast<ProgramRowMenu*> (getOwnerView()); tree != nullptr && programFile && e.mods.isPopupMenu())
        tree->showProgramMenu();
}

void CustomFileListTreeItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    // Folders and other files take the default way, which opens or closes a row that can have
    // sub-items, and are reported to the owner. Documents skip both, so a double-click on a
    // library file loads it and does not unfold it.
    if (! (libraryFile || presetFile || programFile))
    {
        juce::TreeViewItem::itemDoubleClicked (e);
        owner.sendDoubleClickMessage (file);
        return;
    }

    openDocument();
}

bool CustomFileListTreeItem::openDocument()
{
    if (hasExtension (file, x47263_file::libraryFileExtension))
    {
        x47263_application::openLibraryFileChecked (file);
        return true;
    }

    if (hasExtension (file, x47263_file::programFileExtension))
    {
        // A negative slot means that no program is selected, and nothing is loaded then.
        if (const int slot = x47263_application::getFirstSelectedProgram(); slot >= 0)
            if (const auto result = x47263_application::loadProgramFile (file, slot); result != file::ReadErrorNoError)
                x47263_application::showReadError (result);

        // True even without a slot or after a failed read, so that keyPressed does not pass Return
        // on to the tree.
        return true;
    }

    return hasExtension (file, x47263_file::presetFileExtension);
}

void CustomFileListTreeItem::itemSelectionChanged (bool) { owner.sendSelectionChangeMessage(); }

//==============================================================================
juce::var CustomFileListTreeItem::makeDragDescription (const juce::File& file, bool isFolder)
{
    using namespace ui::DragTypeName;
    const char* type = isFolder                                                  ? ""
                       : hasExtension (file, x47263_file::libraryFileExtension) ? treeViewFileItem
                       : hasExtension (file, x47263_file::presetFileExtension)  ? presetData
                                                                                 : treeViewProgram;
    ui::ProgramPaneDragItem item (type);
    item.addItem (file.getFullPathName());
    return item.toVar();
}

juce::var CustomFileListTreeItem::getDragSourceDescription() { return makeDragDescription (file, folder); }
