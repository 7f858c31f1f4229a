/*
 * Draws one program row of the browser tree and turns gestures on it into calls elsewhere. A
 * selection change goes to the owning display component, a popup click to the tree view if that is
 * a ProgramRowMenu, and a drag becomes a description of path and index. The row works on the
 * values it was built with and does not read the library file itself.
 */
#include "ui/filebrowser/CustomFileListTreeDataItem.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/filebrowser/ProgramRowMenu.h"
#include "ui/filebrowser/FileBrowserLookAndFeel.h"
#include "ui/style/FontLibrary.h"

CustomFileListTreeDataItem::CustomFileListTreeDataItem (const x47263_data::ProgramData& p, juce::DirectoryContentsDisplayComponent& tree,
                                                        const juce::String& path, int index)
    : program (p), owner (tree), libraryPath (path), programIndex (index)
{
}

int CustomFileListTreeDataItem::getItemHeight() const { return x47263_ui::FileBrowserLookAndFeel::rowHeight; }

void CustomFileListTreeDataItem::paintItem (juce::Graphics& g, int width, int height)
{
    const juce::ScopedLock lock (paintLock);

    if (isSelected())
        if (auto* view = getOwnerView())
            g.fillAll (view->findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    g.setColour (juce::Colour (textColour));
    g.setFont (ui::FontLibrary::getInstance()->makeFont ((float) height * 0.62f));
    g.drawText (program.getName(), 10, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void CustomFileListTreeDataItem::itemClicked (const juce::MouseEvent& e)
{
    if (auto* tree = dynamic_cast<ProgramRowMenu*> (getOwnerView()); tree != nullptr && e.mods.isPopupMenu())
        tree->showProgramMenu();
}

void CustomFileListTreeDataItem::itemSelectionChanged (bool) { owner.sendSelectionChangeMessage(); }

juce::var CustomFileListTreeDataItem::getDragSourceDescription()
{
    ui::TreeViewDataDragItem item;
    item.addItem (libraryPath);
    // The order is part of the description: path first, then the zero-based index, so the first
    // program of a file travels as its path and 0.
    item.addItem (programIndex);
    return item.toVar();
}
