/*
 * Shows one of the user's lists of sounds and lets it be filled, ordered, renamed and turned into
 * a library. The pane works on lists, a copy read by reload(), and on chosen, the id of the one on
 * show. An edit builds the new entries from that copy and hands the old and the new state to
 * perform(), which wraps them in a ListAction for the document's undo history. The action writes
 * to the collection, and CollectionKeeper tells its listeners later, this pane among them. Until
 * reload() runs, the copy still holds the former state.
 */
#include "ui/collection/ListsPane.h"
#include "data/EditActions.h"
#include "data/LibraryDocument.h"
#include "file/FileErrors.h"
#include "file/ProgramFiles.h"
#include "file/index/ProgramIndex.h"
#include "foundation/CTRVResource.h"
#include "foundation/SelectedProgramStatus.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
using file::collection::SoundList;

// Marks a drag that began in this pane. Its second part is row numbers, not sounds, so it has a
// meaning just for the list shown at the time.
constexpr const char* entryDragType = "ListEntriesDragItem";
const juce::Colour rowEven (0xff101010), rowOdd (0xff202020), selectedRow (0xff3d4a57), textColour (0xfff0f8ff), dimText (0xffa0a8b0);

/** One change of one list, done, undone and redone exactly: the list as it was and as it
    became (nothing for a list that did not exist). */
class ListAction : public juce::UndoableAction
{
public:
    // place counts from 1 and is handed to restoreList when the list has to be created again, as
    // when a deletion is undone.
    ListAction (CollectionKeeper& keeperToUse, juce::int64 listId, std::optional<SoundList> was, std::optional<SoundList> becomes, int place)
        : keeper (keeperToUse), id (listId), before (std::move (was)), after (std::move (becomes)), position (place)
    {
    }

    bool perform() override { return apply (after); }
    bool undo() override { return apply (before); }
    // The undo manager weighs steps by this: adding one entry to a list of three keeps 3 + 4
    // entries, which makes 64 + 700 = 764.
    int getSizeInUnits() override { return 64 + (int) ((before ? before->entries.size() : 0) + (after ? after->entries.size() : 0)) * 100; }

private:
    bool apply (const std::optional<SoundList>& state)
    {
        auto* collection = keeper.get();

        if (collection == nullptr)
            return false;

        // Looks at what exists now instead of trusting the direction of the step: a new list is in
        // the collection already when its step first runs, but has to be restored when that step
        // is redone.
        const auto current = collection->lists();
        const auto exists = std::any_of (current.begin(), current.end(), [this] (const SoundList& l) { return l.id == id; });
        bool done;

        // No target state means that the list should not exist, so one that has gone already
        // counts as done.
        if (! state)
            done = ! exists || collection->removeList (id);
        else if (! exists)
            done = collection->restoreList (*state, position);
        else
            done = collection->renameList (id, state->name) && collection->setEntries (id, state->entries);

        // Called on failure too, so that the listeners read again what the collection really
        // holds.
        keeper.changedHere();
        return done;
    }

    CollectionKeeper& keeper;
    juce::int64 id;
    std::optional<SoundList> before, after;
    int position;
};

bool perform (const juce::String& stepName, juce::int64 id, std::optional<SoundList> before, std::optional<SoundList> after, int position)
{
    return x47263_data::LibraryDocument::getInstance()->performBeside (
        stepName, std::make_unique<ListAction> (*CollectionKeeper::getInstance(), id, std::move (before), std::move (after), position));
}

SoundList::Entry entryOf (const x47263_data::ProgramData& program) { return { program.getBinary(), program.getName().trim() }; }

/** "New List", "New List 2", ... when no name is given. */
juce::String freeListName (const std::vector<SoundList>& lists, const juce::String& wanted)
{
    auto name = wanted.trim();

    // A given name that is taken is dropped, not numbered: "Bass" with a list "Bass" present gives
    // "New List", and "New List 2" if that is taken too. The number appears from 2 on, and names
    // differing in case count as different.
    for (int n = 1; name.isEmpty() || std::any_of (lists.begin(), lists.end(), [&name] (const SoundList& l) { return l.name == name; }); ++n)
        name = localised ("ListsNewName") + (n > 1 ? " " + juce::String (n) : juce::String());

    return name;
}

std::vector<SoundList::Entry> entriesOf (const std::vector<x47263_data::ProgramData>& programs)
{
    std::vector<SoundList::Entry> entries;

    for (const auto& program : programs)
        entries.push_back (entryOf (program));

    return entries;
}
} // namespace

bool appendToList (juce::int64 listId, const std::vector<x47263_data::ProgramData>& programs)
{
    auto* collection = CollectionKeeper::getInstance()->get();

    if (collection == nullptr || programs.empty())
        return false;

    // Read afresh from the collection: a free function has no pane whose copy it could use.
    const auto lists = collection->lists();
    const auto list = std::find_if (lists.begin(), lists.end(), [listId] (const SoundList& l) { return l.id == listId; });

    if (list == lists.end())
        return false;

    auto all = list->entries;
    const auto added = entriesOf (programs);
    all.insert (all.end(), added.begin(), added.end());
    return perform (localised ("ListsStepAdd"), listId, *list, SoundList { listId, list->name, std::move (all) }, (int) (list - lists.begin()) + 1);
}

bool appendToNewList (const std::vector<x47263_data::ProgramData>& programs)
{
    auto* collection = CollectionKeeper::getInstance()->get();

    if (collection == nullptr || programs.empty())
        return false;

    const auto lists = collection->lists();
    const auto name = freeListName (lists, {});
    // The list is added empty first because its id comes from the collection; the step then fills
    // it. Undo removes it, since the state before is nothing, and redo hands restoreList the
    // filled state with the same id.
    const auto id = collection->addList (name);
    return id && perform (localised ("ListsStepNew"), *id, std::nullopt, SoundList { *id, name, entriesOf (programs) }, (int) lists.size() + 1);
}

ListsPane::ListsPane()
{
    setName ("Lists");
    chooser.setTextWhenNothingSelected (localised ("ListsNoList"));
    chooser.onChange = [this] {
        // The index is -1 when nothing is selected, which the range test turns away.
        const auto index = chooser.getSelectedItemIndex();
        if (juce::isPositiveAndBelow (index, (int) lists.size()))
            chooseList (lists[(size_t) index].id);
    };
    addAndMakeVisible (chooser);

    newButton.setButtonText (localised ("ListsNew"));
    newButton.onClick = [this] { makeList ({}); };
    addAndMakeVisible (newButton);

    menuButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")));
    menuButton.onClick = [this] { showListMenu(); };
    addAndMakeVisible (menuButton);

    buildButton.setButtonText (localised ("ListsBuildLibrary"));
    buildButton.setTooltip (localised ("ListsBuildLibraryTip"));
    buildButton.onClick = [this] { buildLibrary(); };
    addAndMakeVisible (buildButton);

    entries.setRowHeight (22);
    entries.setMultipleSelectionEnabled (true);
    entries.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff161616));
    addAndMakeVisible (entries);

    CollectionKeeper::getInstance()->addListener (this);
    reload();
}

ListsPane::~ListsPane()
{
    if (auto* keeper = CollectionKeeper::getExistingInstance())
        keeper->removeListener (this);
}

void ListsPane::reload()
{
    auto* collection = CollectionKeeper::getInstance()->get();
    lists = collection != nullptr ? collection->lists() : std::vector<SoundList>();

    // The chosen list can vanish, for instance by undo or by a change from outside. The first list
    // then takes its place; 0 stands for no list.
    if (std::none_of (lists.begin(), lists.end(), [this] (const SoundList& l) { return l.id == chosen; }))
        chosen = lists.empty() ? 0 : lists.front().id;

    // Filled without notification, or onChange would call chooseList() and so this method again.
    chooser.clear (juce::dontSendNotification);

    for (size_t i = 0; i < lists.size(); ++i)
    {
        chooser.addItem (lists[i].name + "  (" + juce::String ((int) lists[i].entries.size()) + ")", (int) i + 1);

        if (lists[i].id == chosen)
            chooser.setSelectedItemIndex ((int) i, juce::dontSendNotification);
    }

    const auto* list = getChosenList();
    menuButton.setEnabled (list != nullptr);
    buildButton.setEnabled (list != nullptr && ! list->entries.empty());
    entries.updateContent();
    entries.repaint();
}

// The pointer reaches into lists, so it holds until the next reload() and must be fetched again
// after one.
const SoundList* ListsPane::getChosenList() const
{
    for (const auto& list : lists)
        if (list.id == chosen)
            return &list;

    return nullptr;
}

void ListsPane::chooseList (juce::int64 id)
{
    chosen = id;
    entries.deselectAllRows();
    reload();
}

void ListsPane::resized()
{
    // Space is cut from the edges inwards, so the order decides the places: the menu button takes
    // the far right, the new button comes next, and the chooser gets what is left of the top row.
    // The entries get the height that remains.
    auto area = getLocalBounds().reduced (4, 2);
    auto top = area.removeFromTop (24);
    menuButton.setBounds (top.removeFromRight (26));
    top.removeFromRight (2);
    newButton.setBounds (top.removeFromRight (juce::jmax (44, newButton.getBestWidthForHeight (24))));
    top.removeFromRight (4);
    chooser.setBounds (top);
    area.removeFromTop (4);
    buildButton.setBounds (area.removeFromBottom (24));
    area.removeFromBottom (4);
    entries.setBounds (area);
}

void ListsPane::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff0a0a0a)); }

void ListsPane::paintOverChildren (juce::Graphics& g)
{
    const auto* list = getChosenList();

    if (list == nullptr || list->entries.empty())
    {
        g.setColour (dimText);
        g.setFont (FontLibrary::getInstance()->makeFont (13.0f));
        g.drawFittedText (localised (list == nullptr ? "ListsEmptyHint" : "ListsEmptyListHint"), entries.getBounds().reduced (12), juce::Justification::centred, 4);
    }

    // Where a drop would land.
    if (dropIndex >= 0)
    {
        const auto y = entries.getY() + juce::jmin (dropIndex * entries.getRowHeight(), entries.getHeight() - 2);
        g.setColour (juce::Colour (0xffff4500));
        g.fillRect (entries.getX(), y - 1, entries.getWidth(), 2);
    }
}

int ListsPane::getNumRows()
{
    const auto* list = getChosenList();
    return list != nullptr ? (int) list->entries.size() : 0;
}

void ListsPane::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* list = getChosenList();

    if (list == nullptr || ! juce::isPositiveAndBelow (row, (int) list->entries.size()))
        return;

    g.fillAll (selected ? selectedRow : (row % 2 == 0 ? rowEven : rowOdd));
    const auto& entry = list->entries[(size_t) row];
    auto* fonts = FontLibrary::getInstance();

    // Where the entry would go when the library is built from the list's first 14.
    g.setColour (row < 7 ? juce::Colour (0xffff4500) : row < x47263_data::numLibrarySlots ? juce::Colour (0xff00ffff) : dimText);
    g.setFont (fonts->makeFont (12.0f));
    // Rows 0 to 13 carry the name of the slot they would fill, later ones their plain position, so
    // row 14 reads 15.
    g.drawText (row < x47263_data::numLibrarySlots ? x47263_data::LibraryData::getSlotName (row) : juce::String (row + 1), 6, 0, 26, height,
                juce::Justification::centredLeft, false);

    // Looked up by the entry's bytes, so a mark made elsewhere on the same sound shows here too.
    const auto marks = CollectionKeeper::getInstance()->marksOf (entry.bytes);
    g.setColour (textColour);
    g.setFont (fonts->makeFont (14.0f));
    g.drawText (entry.name, 34, 0, width - 56, height, juce::Justification::centredLeft, true);

    if (marks.favourite)
    {
        g.setColour (favouriteColour);
        g.fillPath (favouriteStar ({ (float) width - 12.0f, (float) height / 2.0f }, 12.0f));
    }
}

juce::var ListsPane::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    juce::Array<juce::var> indexes;

    for (int i = 0; i < rows.size(); ++i)
        indexes.add (rows[i]);

    return juce::Array<juce::var> { entryDragType, indexes };
}

void ListsPane::deleteKeyPressed (int) { removeEntries (entries.getSelectedRows()); }

bool ListsPane::keyPressed (const juce::KeyPress& key)
{
    // Alt with an arrow moves the selected entries one place.
    if (key.getModifiers().isAltDown() && (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)))
    {
        const auto rows = entries.getSelectedRows();

        if (rows.isEmpty())
            return true;

        const auto up = key.isKeyCode (juce::KeyPress::upKey);
        const auto first = rows[0], last = rows[rows.size() - 1];
        // moveEntries() wants a gap between rows, numbered before anything is taken out. Row 3
        // moved up goes to gap 2; moved down it goes to gap 5, because gap 4 lies just below the
        // row itself and would change nothing.
        return moveEntries (rows, up ? juce::jmax (0, first - 1) : last + 2);
    }

    return false;
}

std::vector<file::collection::Sound> ListsPane::getSoundsToMark()
{
    std::vector<file::collection::Sound> sounds;
    const auto* list = getChosenList();
    const auto rows = entries.getSelectedRows();

    // Repeated sounds are left in, as CollectionKeeper::mark() drops them. The range test guards
    // against rows selected before the list got shorter.
    for (int i = 0; list != nullptr && i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], (int) list->entries.size()))
            sounds.push_back (file::collection::soundOf (list->entries[(size_t) rows[i]].bytes));

    return sounds;
}

bool ListsPane::makeList (const juce::String& wanted)
{
    auto* collection = CollectionKeeper::getInstance()->get();

    if (collection == nullptr)
        return false;

    const auto name = freeListName (lists, wanted);
    const auto id = collection->addList (name);

    if (! id)
        return false;

    // Chosen before the step is performed, so the reload that follows shows the new list.
    chosen = *id;
    return perform (localised ("ListsStepNew"), *id, std::nullopt, SoundList { *id, name, {} }, (int) lists.size() + 1);
}

bool ListsPane::changeChosen (const juce::String& stepName, std::vector<SoundList::Entry> newEntries, const juce::String& newName)
{
    const auto* list = getChosenList();

    if (list == nullptr)
        return false;

    // list points into lists, so the subtraction gives its index; the third list has index 2 and
    // place 3.
    const auto position = (int) (list - lists.data()) + 1;
    return perform (stepName, list->id, *list, SoundList { list->id, newName, std::move (newEntries) }, position);
}

bool ListsPane::renameChosenList (const juce::String& name)
{
    const auto* list = getChosenList();
    return list != nullptr && name.trim().isNotEmpty() && name.trim() != list->name
           && changeChosen (localised ("ListsStepRename"), list->entries, name.trim());
}

bool ListsPane::deleteChosenList()
{
    const auto* list = getChosenList();

    if (list == nullptr)
        return false;

    const auto position = (int) (list - lists.data()) + 1;
    return perform (localised ("ListsStepDelete"), list->id, *list, std::nullopt, position);
}

bool ListsPane::insertEntries (std::vector<SoundList::Entry> added, int position)
{
    const auto* list = getChosenList();

    if (list == nullptr || added.empty())
        return false;

    auto all = list->entries;
    // A negative position means the end, and one past the end is drawn back to it. With 5 entries,
    // -1 and 9 both give 5.
    const auto at = juce::jlimit (0, (int) all.size(), position < 0 ? (int) all.size() : position);
    all.insert (all.begin() + at, added.begin(), added.end());
    return changeChosen (localised ("ListsStepAdd"), std::move (all), list->name);
}

bool ListsPane::removeEntries (const juce::SparseSet<int>& rows)
{
    const auto* list = getChosenList();

    if (list == nullptr || rows.isEmpty())
        return false;

    std::vector<SoundList::Entry> kept;

    for (int i = 0; i < (int) list->entries.size(); ++i)
        if (! rows.contains (i))
            kept.push_back (list->entries[(size_t) i]);

    // The rows that remain are numbered anew, so the old selection would point at other entries.
    entries.deselectAllRows();
    return changeChosen (localised ("ListsStepRemove"), std::move (kept), list->name);
}

bool ListsPane::moveEntries (const juce::SparseSet<int>& rows, int insertionIndex)
{
    const auto* list = getChosenList();

    if (list == nullptr || rows.isEmpty())
        return false;

    // Splits the list in two, both parts in their old order, and counts in before how many of the
    // staying entries lie ahead of the gap. With A B C D E, rows 1 and 3 and gap 4, the others are
    // A C E and before is 2, which gives A C B D E.
    std::vector<SoundList::Entry> moved, others;
    int before = 0;

    for (int i = 0; i < (int) list->entries.size(); ++i)
    {
        if (rows.contains (i))
            moved.push_back (list->entries[(size_t) i]);
        else
        {
            others.push_back (list->entries[(size_t) i]);
            before += i < insertionIndex ? 1 : 0;
        }
    }

    auto all = others;
    all.insert (all.begin() + before, moved.begin(), moved.end());

    // A move that ends where it began, such as the first row upwards, makes no undo step.
    if (std::equal (all.begin(), all.end(), list->entries.begin(), list->entries.end(),
                    [] (const SoundList::Entry& a, const SoundList::Entry& b) { return a.bytes == b.bytes && a.name == b.name; }))
        return false;

    const auto name = list->name;
    const auto done = changeChosen (localised ("ListsStepMove"), std::move (all), name);

    // The moved entries now stand together from before on, rows 2 and 3 in the example, and stay
    // selected so that a further move acts on the same ones. The number of rows is unchanged, so
    // these rows are valid even ahead of the reload.
    juce::SparseSet<int> now;
    now.addRange ({ before, before + (int) moved.size() });
    entries.setSelectedRows (now, juce::dontSendNotification);
    return done;
}

bool ListsPane::buildLibrary()
{
    const auto* list = getChosenList();

    if (list == nullptr || list->entries.empty())
        return false;

    std::vector<const SoundList::Entry*> chosenEntries;
    const auto rows = entries.getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], (int) list->entries.size()))
            chosenEntries.push_back (&list->entries[(size_t) rows[i]]);

    // One selected row or none means the whole list; two or more mean just those, in list order.
    if (chosenEntries.size() < 2)
    {
        chosenEntries.clear();
        for (const auto& entry : list->entries)
            chosenEntries.push_back (&entry);
    }

    x47263_data::LibraryDocument::SlotPrograms programs;

    // Covers the whole library: entries past the last slot are left out, and slots without an
    // entry are given a default ProgramData. Two selected entries thus go to slots 0 and 1, and
    // the slots from 2 on get the default.
    for (int slot = 0; slot < x47263_data::numLibrarySlots; ++slot)
    {
        x47263_data::ProgramData program;

        if (slot < (int) chosenEntries.size())
            program.getBinary() = chosenEntries[(size_t) slot]->bytes;

        programs.emplace_back (slot, program);
    }

    return x47263_data::LibraryDocument::getInstance()->setPrograms (x47263_action::TransactionName::buildLibraryFromList, programs);
}

void ListsPane::showListMenu()
{
    const auto* list = getChosenList();

    if (list == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (localised ("ListsRename"), [this] {
        // Asked for again because this runs after the menu has closed, when a reload may have
        // replaced the lists that the outer pointer reached into.
        const auto* current = getChosenList();

        if (current == nullptr)
            return;

        auto* window = new juce::AlertWindow (localised ("ListsRename"), {}, juce::MessageBoxIconType::NoIcon, this);
        window->addTextEditor ("name", current->name);
        window->addButton (localised ("CommonOK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (localised ("CommonCancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The pane may go while the window is open, so the callback holds it by a SafePointer.
        // JUCE deletes the window after the callback, as the last argument asks, so its text can
        // still be read here.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([self = juce::Component::SafePointer<ListsPane> (this), window] (int result) {
                                     if (result == 1 && self != nullptr)
                                         self->renameChosenList (window->getTextEditorContents ("name"));
                                 }),
                                 true);
    });
    menu.addItem (localised ("ListsDelete"), [this] { deleteChosenList(); });
    menu.addSeparator();
    menu.addItem (localised ("ListsBuildLibrary"), ! list->entries.empty(), false, [this] { buildLibrary(); });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton));
}

bool ListsPane::isInterestedInDragSource (const SourceDetails& details)
{
    const auto& d = details.description;
    // Without a list there is nowhere to put a drop, so none is taken. Types not named here, such
    // as presetData, are refused.
    return getChosenList() != nullptr
           && (ProgramPaneDragItem::describes (d, DragTypeName::programList) || ProgramPaneDragItem::describes (d, DragTypeName::indexedProgram)
               || ProgramPaneDragItem::describes (d, DragTypeName::treeViewProgramData)
               || (d.isArray() && d.size() == 2 && d[0].toString() == entryDragType));
}

int ListsPane::insertionIndexAt (int y) const
{
    // The x given is the middle of the box, so just the height of the pointer counts. JUCE picks
    // the nearest gap: unscrolled, with rows of 22, a y of 30 inside the box gives gap 1 and 35
    // gives gap 2. A negative answer becomes the end of the list.
    const auto local = y - entries.getY();
    const auto row = entries.getInsertionIndexForPosition (entries.getWidth() / 2, local);
    return row < 0 ? getChosenList() != nullptr ? (int) getChosenList()->entries.size() : 0 : row;
}

void ListsPane::itemDragMove (const SourceDetails& details)
{
    dropIndex = insertionIndexAt (details.localPosition.y);
    repaint();
}

void ListsPane::itemDragExit (const SourceDetails&)
{
    dropIndex = -1;
    repaint();
}

void ListsPane::itemDropped (const SourceDetails& details)
{
    const auto at = insertionIndexAt (details.localPosition.y);
    dropIndex = -1;
    repaint();

    const auto& d = details.description;

    if (d.isArray() && d.size() == 2 && d[0].toString() == entryDragType)
    {
        juce::SparseSet<int> rows;
        if (const auto* indexes = d[1].getArray())
            for (const auto& index : *indexes)
                rows.addRange ({ (int) index, (int) index + 1 });
        moveEntries (rows, at);
        return;
    }

    insertEntries (entriesDroppedFrom (d), at);
}

std::vector<SoundList::Entry> ListsPane::entriesDroppedFrom (const juce::var& description) const
{
    std::vector<SoundList::Entry> found;

    if (ProgramPaneDragItem::describes (description, DragTypeName::programList))
    {
        const ProgramListDragItem item (description);
        auto* document = x47263_data::LibraryDocument::getInstance();

        // This drag holds slot numbers, so the programs come from the document as it is at the
        // moment of the drop.
        for (const auto& slot : item.getItems())
            if (juce::isPositiveAndBelow ((int) slot, x47263_data::numLibrarySlots))
                found.push_back (entryOf (document->getProgram ((int) slot)));
    }
    else if (ProgramPaneDragItem::describes (description, DragTypeName::indexedProgram))
    {
        // Read from the files again, as loading a search result does: never from the index.
        const IndexedProgramDragItem item (description);

        for (const auto& program : item.getItems())
        {
            file::index::IndexedProgram indexed;
            indexed.file = juce::File (program[0].toString());
            indexed.kind = program[1].toString();
            indexed.position = (int) program[2];

            // A path that is not absolute or a program that cannot be read is passed over, and the
            // rest are still taken.
            if (juce::File::isAbsolutePath (program[0].toString()))
                if (const auto read = file::index::readIndexedProgram (indexed))
                    found.push_back (entryOf (*read));
        }
    }

    else if (ProgramPaneDragItem::describes (description, DragTypeName::treeViewProgramData))
    {
        // Programs of a library file (the compare window's earlier slots, the browser's rows).
        const TreeViewDataDragItem item (description);
        x47263_data::LibraryData library;

        // The file is read into a local library, so the open document stays as it is. When reading
        // fails nothing is found, and insertEntries() makes no step of an empty result.
        if (juce::File::isAbsolutePath (item.getLibraryPath())
            && x47263_file::LibraryFileReader (&library).read (juce::File (item.getLibraryPath())) == file::ReadErrorNoError)
            for (const auto index : item.getProgramIndexes())
                if (juce::isPositiveAndBelow (index, x47263_data::numLibrarySlots))
                    found.push_back (entryOf (library.getProgram (index)));
    }

    return found;
}
} // namespace ui
