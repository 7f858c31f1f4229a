/*
 * Runs the tree of the program file browser: it builds the root row, carries out requests to
 * select a file and saves programs dropped from the program list. A selection may meet a folder
 * that is still being read, so it is held in pendingSelection and retried by the timer until
 * selectFile gives a final answer or the attempts run out. refresh either has the present rows
 * read again or builds a new root. dropTarget points at one of the rows, so it is cleared before
 * the root is deleted.
 */
#include "ui/filebrowser/CustomFileTreeComponent.h"
#include "foundation/CTRVResource.h"
#include "application/DocumentOperations.h"
#include "foundation/ModalDialogState.h"
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "ui/dialogs/AlertDialogComponent.h"
#include "ui/dialogs/DialogWindows.h"
#include "ui/dragdrop/ProgramListDrops.h"
#include "ui/filebrowser/CustomFileListTreeDataItem.h"
#include "ui/filebrowser/CustomFileListTreeItem.h"
#include "ui/filebrowser/ProgramFileNaming.h"

namespace
{
// A folder still being read is looked at again every 10 ms, about five seconds at most.
constexpr int selectionRetryMilliseconds = 10;
constexpr int maxSelectionAttempts = 499;

CustomFileTreeComponent::ReplaceAnswer askBeforeReplacing (const juce::File& file)
{
    ui::ScopedModalDialog modal;

    // A nested question is not shown; cancel stands in for the answer and ends the loop in
    // saveProgramsInto.
    if (modal.wasNested())
        return CustomFileTreeComponent::ReplaceAnswer::cancel;

    AlertDialogComponent question (AlertDialogComponent::yesNoCancel,
                                   localised ("BrowserReplaceQuestion").replace ("%s", file.getFileName()));
    question.setChoiceTexts (localised ("BrowserReplaceButton"), localised ("BrowserKeepBothButton"));
    // The dialog's result is cast straight to ReplaceAnswer, so the values of the enum must agree
    // with the numbers the dialog returns for its buttons.
    return (CustomFileTreeComponent::ReplaceAnswer) ui::runModalDialog (question, "FileSaveProgramTitle");
}
} // namespace

CustomFileTreeComponent::CustomFileTreeComponent (juce::DirectoryContentsList& listToShow)
    : juce::DirectoryContentsDisplayComponent (listToShow)
{
    setRootItemVisible (false);
    refresh (false);
    x47263_data::LibraryDocument::getInstance()->addFileListener (this);
}

CustomFileTreeComponent::~CustomFileTreeComponent()
{
    // The timer goes first, since its callback walks the rows deleted below.
    stopTimer();

    if (auto* document = x47263_data::LibraryDocument::getExistingInstance())
        document->removeFileListener (this);

    dropTarget = nullptr;
    // Deleted here, while the component is still whole, because the rows hold a reference to it as
    // their owner.
    deleteRootItem();
}

//==============================================================================
juce::File CustomFileTreeComponent::getSelectedFile (int index) const
{
    // A program row fails this cast and gives an empty File; only folder and file rows count as
    // selected files.
    if (auto* item = dynamic_cast<const CustomFileListTreeItem*> (getSelectedItem (index)))
        return item->getFile();

    return {};
}

void CustomFileTreeComponent::deselectAllFiles()
{
    // A waiting request is dropped too, or the timer would select its file after this call.
    pendingSelection = juce::File();
    stopTimer();
    clearSelectedItems();
}

void CustomFileTreeComponent::scrollToTop() { getViewport()->getVerticalScrollBar().setCurrentRangeStart (0); }

void CustomFileTreeComponent::setSelectedFile (const juce::File& target)
{
    // A newer request replaces the waiting one and starts with the full number of attempts.
    pendingSelection = target;
    selectionAttempts = 0;
    stopTimer();

    if (! trySelectPendingFile())
        startTimer (selectionRetryMilliseconds);
}

// True means that the request is settled, whether the file was found or not; false asks for
// another try.
bool CustomFileTreeComponent::trySelectPendingFile()
{
    auto* root = dynamic_cast<CustomFileListTreeItem*> (getRootItem());
    const auto result = root != nullptr ? root->selectFile (pendingSelection) : CustomFileListTreeItem::SelectResult::notHere;

    // The counter is raised before the comparison, so the 499th attempt that finds the folder
    // loading gives up. The first is made at once and 498 follow at 10 ms, which makes 4.98
    // seconds or a little more.
    if (result == CustomFileListTreeItem::SelectResult::stillLoading && ++selectionAttempts < maxSelectionAttempts)
        return false;

    if (result == CustomFileListTreeItem::SelectResult::selected)
    {
        if (auto* item = getSelectedItem (0))
            scrollToKeepItemVisible (item);
    }
    else
    {
        // When the file is not there or the attempts have run out, the former selection goes as
        // well, so it cannot pass for the requested file.
        clearSelectedItems();
    }

    pendingSelection = juce::File();
    return true;
}

void CustomFileTreeComponent::timerCallback()
{
    if (pendingSelection == juce::File() || trySelectPendingFile())
        stopTimer();
}

bool CustomFileTreeComponent::isStillLoading() const
{
    auto* root = dynamic_cast<const CustomFileListTreeItem*> (getRootItem());
    return root != nullptr && root->isStillLoading();
}

void CustomFileTreeComponent::refresh (bool keepState)
{
    auto* root = dynamic_cast<CustomFileListTreeItem*> (getRootItem());

    // The items stay and read their folders and library files again, so what is open,
    // selected and scrolled to stays as it was; files that went take their rows with them.
    if (keepState && root != nullptr && root->getFile() == directoryContentsList.getDirectory())
    {
        root->refreshContents();
        return;
    }

    dropTarget = nullptr;
    deleteRootItem();

    auto* newRoot = new CustomFileListTreeItem (*this, nullptr, 0, directoryContentsList.getDirectory(), getThread());
    // Borrowed, so the root does not delete the list. It has to be given before setRootItem, which
    // opens a hidden root at once: the root cannot make a list of its own and would stay empty.
    newRoot->setSubContentsList (&directoryContentsList, false);
    setRootItem (newRoot);
}

//==============================================================================
void CustomFileTreeComponent::setReplaceQuestion (ReplaceQuestion question) { replaceQuestion = std::move (question); }

std::vector<juce::File> CustomFileTreeComponent::saveProgramsInto (const juce::File& folder, const std::vector<int>& slots)
{
    std::vector<juce::File> written;
    const auto& library = x47263_data::LibraryDocument::getInstance()->getLibrary();

    for (const auto slot : slots)
    {
        auto target = ui::ProgramFileNaming::fileFor (folder, slot, library.getProgram (slot));

        if (target.exists())
        {
            const auto answer = replaceQuestion != nullptr ? replaceQuestion (target) : askBeforeReplacing (target);

            // Cancel ends the whole run, not just this slot. With slots 2, 5 and 7 and a cancel at
            // 5, the file of slot 2 stays and is returned, and 7 is not tried.
            if (answer == ReplaceAnswer::cancel)
                break;

            // For the remaining answer the target is left as it is, and the save goes to the
            // existing file.
            if (answer == ReplaceAnswer::keepBoth)
                target = ui::ProgramFileNaming::nextFreeSibling (target);
        }

        if (const auto result = x47263_application::saveProgramFile (target, slot); result != file::WriteErrorNoError)
        {
            x47263_application::showWriteError (result);
            break;
        }

        written.push_back (target);
    }

    // Also reached after a cancel or an error, since earlier slots may have written files that
    // need rows.
    refresh();
    return written;
}

//==============================================================================
CustomFileListTreeItem* CustomFileTreeComponent::findDropTarget (int y) const
{
    // The folder row itself, or the folder that holds the file or program under the pointer.
    for (auto* hit = getItemAt (y); hit != nullptr; hit = hit->getParentItem())
        if (auto* fileItem = dynamic_cast<CustomFileListTreeItem*> (hit); fileItem != nullptr && fileItem->isFolder())
            return fileItem;

    // Space without a row under the pointer counts as the root folder.
    return dynamic_cast<CustomFileListTreeItem*> (getRootItem());
}

bool CustomFileTreeComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return ui::ProgramPaneDragItem::describes (details.description, ui::DragTypeName::programList);
}

void CustomFileTreeComponent::itemDragEnter (const SourceDetails& details) { itemDragMove (details); }

void CustomFileTreeComponent::itemDragMove (const SourceDetails& details)
{
    // Scrolling comes first, as it changes which row lies under the pointer.
    getViewport()->autoScroll (details.localPosition.x, details.localPosition.y, 20, 10);

    if (auto* target = findDropTarget (details.localPosition.y); target != dropTarget)
    {
        dropTarget = target;
        repaint();
    }
}

void CustomFileTreeComponent::itemDragExit (const SourceDetails&)
{
    dropTarget = nullptr;
    repaint();
}

void CustomFileTreeComponent::itemDropped (const SourceDetails& details)
{
    // Cleared before the saving, which may show a dialog and afterwards refreshes the rows. The
    // folder is looked up again from the drop position.
    dropTarget = nullptr;
    repaint();

    if (auto* target = findDropTarget (details.localPosition.y); target != nullptr && isInterestedInDragSource (details))
        saveProgramsInto (target->getDropFolder(), ui::draggedSlotsOf (ui::ProgramListDragItem (details.description), x47263_data::numLibrarySlots));
}

void CustomFileTreeComponent::paintOverChildren (juce::Graphics& g)
{
    juce::TreeView::paintOverChildren (g);

    if (dropTarget == nullptr)
        return;

    // The folder the programs go into, with what it shows below it; the whole tree for the home folder.
    const auto area = dropTarget == getRootItem() ? getLocalBounds() : dropTarget->getItemPosition (true).withX (0).withWidth (getWidth());
    g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId));
    g.drawRect (area, 2);
}

bool CustomFileTreeComponent::keyPressed (const juce::KeyPress& key)
{
    // Return opens a document as a double-click does; on a folder it opens or closes it.
    if (key == juce::KeyPress::returnKey)
        if (auto* item = dynamic_cast<CustomFileListTreeItem*> (getSelectedItem (0)); item != nullptr && item->openDocument())
            return true;

    return juce::TreeView::keyPressed (key);
}

// Program rows give the copy they hold, while program files are read from disk on each call. A
// file that does not read is left out, so the result can be shorter than the selection, or empty.
std::vector<x47263_data::ProgramData> CustomFileTreeComponent::selectedPrograms() const
{
    std::vector<x47263_data::ProgramData> programs;

    for (int i = 0; i < getNumSelectedItems(); ++i)
    {
        if (auto* programRow = dynamic_cast<CustomFileListTreeDataItem*> (getSelectedItem (i)))
            programs.push_back (programRow->getProgram());
        else if (auto* fileRow = dynamic_cast<CustomFileListTreeItem*> (getSelectedItem (i)); fileRow != nullptr && fileRow->isProgramFile())
            if (x47263_data::ProgramData program; x47263_file::ProgramFileReader (&program).read (fileRow->getFile()) == file::ReadErrorNoError)
                programs.push_back (program);
    }

    return programs;
}

std::vector<file::collection::Sound> CustomFileTreeComponent::getSoundsToMark() { return ui::soundsOf (selectedPrograms()); }

void CustomFileTreeComponent::showProgramMenu()
{
    ui::showMarksMenu (selectedPrograms(), this);
}
