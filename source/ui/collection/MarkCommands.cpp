/*
 * Turns commands on a set of sounds into MarkChange values for the CollectionKeeper, and builds
 * the menu and the tag palette that give such commands. The sounds come from the view in focus for
 * the keys, or from the rows a menu was opened on. marksOf() is read first to decide whether a
 * flag or tag goes on or off, then markSounds() sends the change. Menu items and the palette act
 * after the call that made them has returned, so they keep their own copies of the sounds.
 */
#include "ui/collection/MarkCommands.h"
#include "foundation/CTRVResource.h"
#include "ui/collection/CollectionKeeper.h"
#include "ui/collection/ListsPane.h"
#include "ui/collection/MarkableView.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
using file::collection::MarkChange;
using file::collection::Marks;
using file::collection::Sound;

std::vector<Sound> soundsInFocus()
{
    auto* view = markableViewInFocus();
    return view != nullptr ? view->getSoundsToMark() : std::vector<Sound>();
}

std::map<Sound, Marks> marksOf (const std::vector<Sound>& sounds)
{
    auto* collection = CollectionKeeper::getInstance()->get();
    return collection != nullptr ? collection->marksOf (sounds) : std::map<Sound, Marks>();
}

// True says that there were sounds and the change was handed over, not that any mark differs
// afterwards.
bool markSounds (const std::vector<Sound>& sounds, const MarkChange& change)
{
    if (sounds.empty())
        return false;

    CollectionKeeper::getInstance()->mark (sounds, change);
    return true;
}

/** Type to find a tag or name a new one; Return puts it on the sounds, or takes it off when
    every one of them has it. */
class TagPalette : public juce::Component,
                   private juce::ListBoxModel
{
public:
    explicit TagPalette (std::vector<Sound> soundsToTag) : sounds (std::move (soundsToTag))
    {
        field.setTextToShowWhenEmpty (localised ("TagPaletteHint"), juce::Colours::grey);
        field.setFont (FontLibrary::getInstance()->makeFont (15.0f));
        field.onTextChange = [this] { refresh(); };
        field.onReturnKey = [this] { apply(); };
        field.onEscapeKey = [this] { close(); };
        addAndMakeVisible (field);

        list.setModel (this);
        list.setRowHeight (rowHeight);
        list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1d1d1d));
        addAndMakeVisible (list);

        // Key listeners are asked before the editor handles a key itself, so Up and Down move the
        // selection in the list while typing goes on in the field.
        field.addKeyListener (&arrows);
        arrows.palette = this;
        refresh();
        // The height is 30 + 22 * 8 + 8 = 214. resized() takes off 4 at each edge, 26 for the
        // field and 4 for the gap, which leaves 176, just eight rows.
        setSize (260, 30 + rowHeight * visibleRows + 8);
    }

    ~TagPalette() override
    {
        // arrows is declared after field and so is destroyed before it; the field must let go of
        // the listener first.
        field.removeKeyListener (&arrows);
        list.setModel (nullptr);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (4);
        field.setBounds (area.removeFromTop (26));
        area.removeFromTop (4);
        list.setBounds (area);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2a2a)); }

    void parentHierarchyChanged() override
    {
        // Focus can only be taken once the palette is on screen, which it is not yet in the
        // constructor.
        if (isShowing())
            field.grabKeyboardFocus();
    }

    juce::TextEditor& getField() noexcept { return field; }

private:
    struct Row
    {
        juce::String name;
        juce::Colour colour;
        bool isNew = false;
        int have = 0; ///< how many of the sounds have it
    };

    struct Arrows : public juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
            {
                const auto step = key.isKeyCode (juce::KeyPress::upKey) ? -1 : 1;
                // Stays within the rows: on the last of 3, Down asks for row 3 and gets 2. With no
                // rows the upper limit is held at 0 instead of -1.
                const auto row = juce::jlimit (0, juce::jmax (0, (int) palette->rows.size() - 1), palette->list.getSelectedRow() + step);
                palette->list.selectRow (row);
                return true;
            }

            return false;
        }

        TagPalette* palette = nullptr;
    };

    // Rebuilds the rows from the typed text and the marks as they are now, then selects the first
    // row, so Return acts on whatever comes first.
    void refresh()
    {
        const auto typed = field.getText().trim();
        const auto current = marksOf (sounds);
        rows.clear();

        const auto count = [&current] (const juce::String& name) {
            int have = 0;
            for (const auto& [sound, marks] : current)
                have += marks.tags.contains (name, true) ? 1 : 0;
            return have;
        };

        // Names that begin with the text first, then those that hold it.
        std::vector<Row> starting, holding;
        bool exact = false;

        for (const auto& tag : CollectionKeeper::getInstance()->tags())
        {
            exact = exact || tag.name.equalsIgnoreCase (typed);

            if (typed.isEmpty() || tag.name.startsWithIgnoreCase (typed))
                starting.push_back ({ tag.name, tag.colour, false, count (tag.name) });
            else if (tag.name.containsIgnoreCase (typed))
                holding.push_back ({ tag.name, tag.colour, false, count (tag.name) });
        }

        // The new tag goes above the matches, where Return takes it: with only "Bass" known,
        // typing "Ba" puts the new "Ba" in row 0 and "Bass" in row 1. Typing "bass" offers no new
        // tag, as case is ignored.
        if (typed.isNotEmpty() && ! exact)
            rows.push_back ({ typed, file::collection::Collection::colourForTag ((int) CollectionKeeper::getInstance()->tags().size()), true, 0 });

        rows.insert (rows.end(), starting.begin(), starting.end());
        rows.insert (rows.end(), holding.begin(), holding.end());
        // The list has to learn the new number of rows before selectRow() below. The repaint
        // covers rows whose text changed while their number stayed the same.
        list.updateContent();
        list.repaint();

        if (! rows.empty())
            list.selectRow (0);
    }

    void apply()
    {
        const auto row = list.getSelectedRow();

        if (! juce::isPositiveAndBelow (row, (int) rows.size()))
            return;

        MarkChange change;
        const auto& chosen = rows[(size_t) row];

        // have dates from the last refresh(), as does the tick on the row, so Return does what the
        // row shows. With three different sounds, a count of 3 takes the tag off, and 0 to 2 puts
        // it on.
        if (! chosen.isNew && chosen.have == (int) sounds.size())
            change.removeTags.add (chosen.name);
        else
            change.addTags.add (chosen.name);

        markSounds (sounds, change);
        close();
    }

    void close()
    {
        // The box owns this palette and deletes it later, from a posted message, so apply() and
        // the key handler can still return through it.
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }

    int getNumRows() override { return (int) rows.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (! juce::isPositiveAndBelow (row, (int) rows.size()))
            return;

        const auto& r = rows[(size_t) row];

        if (selected)
            g.fillAll (juce::Colour (0xff3c5a82));

        g.setColour (r.colour);
        g.fillEllipse (8.0f, (float) height / 2.0f - 5.0f, 10.0f, 10.0f);

        g.setColour (juce::Colours::white);
        g.setFont (FontLibrary::getInstance()->makeFont (15.0f));
        const auto label = r.isNew ? localised ("TagPaletteNew").replace ("%1", r.name) : r.name;
        // The text stops 30 before the right edge to leave the mark its column: in a row 252 wide,
        // the text runs from 26 to 222 and the mark from 226 to 246.
        g.drawText (label, 26, 0, width - 56, height, juce::Justification::centredLeft, true);

        // Every sound has it: Return takes it off; some have it: a dash.
        if (r.have > 0)
            g.drawText (r.have == (int) sounds.size() ? juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93")) : juce::String ("-"), width - 26, 0, 20,
                        height, juce::Justification::centred);
    }

    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override { apply(); }

    static constexpr int rowHeight = 22;
    static constexpr int visibleRows = 8;

    std::vector<Sound> sounds;
    std::vector<Row> rows;
    juce::TextEditor field;
    juce::ListBox list;
    Arrows arrows;
};
} // namespace

MarkChange toggleChange (MarkFlag flag, const std::map<Sound, Marks>& marks)
{
    // No marks count as not all set, so the flag is turned on. With two of three sounds favourite
    // the change turns it on; with all three it turns it off.
    bool all = ! marks.empty();

    for (const auto& [sound, m] : marks)
        all = all && (flag == MarkFlag::favourite ? m.favourite : flag == MarkFlag::hidden ? m.hidden : m.reviewed);

    MarkChange change;
    (flag == MarkFlag::favourite ? change.favourite : flag == MarkFlag::hidden ? change.hidden : change.reviewed) = ! all;
    return change;
}

bool canMarkInFocus() { return ! soundsInFocus().empty(); }

bool toggleInFocus (MarkFlag flag)
{
    const auto sounds = soundsInFocus();
    return markSounds (sounds, toggleChange (flag, marksOf (sounds)));
}

bool rateInFocus (int rating)
{
    MarkChange change;
    change.rating = juce::jlimit (0, 5, rating);
    return markSounds (soundsInFocus(), change);
}

bool openTagPaletteInFocus()
{
    auto* view = markableViewInFocus();
    // MarkableView is no Component itself, so the cast looks for one in the object behind it. If
    // there is none, the palette opens in the middle of the main display.
    return view != nullptr && openTagPalette (view->getSoundsToMark(), dynamic_cast<juce::Component*> (view));
}

bool openTagPalette (const std::vector<Sound>& sounds, juce::Component* anchor)
{
    if (sounds.empty() || CollectionKeeper::getInstance()->get() == nullptr)
        return false;

    // Beside the view it acts on, so the user sees which rows are tagged.
    const auto area = anchor != nullptr && anchor->isShowing() ? anchor->getScreenBounds().removeFromTop (40)
                                                              : juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.withSizeKeepingCentre (40, 40);

    juce::CallOutBox::launchAsynchronously (std::make_unique<TagPalette> (sounds), area, nullptr);
    return true;
}

std::vector<Sound> soundsOf (const std::vector<x47263_data::ProgramData>& programs)
{
    std::vector<Sound> sounds;

    for (const auto& program : programs)
        sounds.push_back (file::collection::soundOf (program.getBinary()));

    return sounds;
}

void showMarksMenu (const std::vector<x47263_data::ProgramData>& programs, juce::Component* anchor)
{
    juce::PopupMenu menu;
    // The lambda holds a copy of the programs because the menu is shown asynchronously and an item
    // is chosen after this function has returned.
    addMarkItems (menu, { soundsOf (programs), [programs] { return programs; } }, anchor);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (nullptr).withMousePosition());
}

// The ticks show the marks at the time the menu is built, while a flag's action reads them again
// when it is chosen. Actions capture by value, since rows may be gone by then.
void addMarkItems (juce::PopupMenu& menu, const RowsToMark& rows, juce::Component* anchor)
{
    const auto sounds = rows.sounds;
    const bool can = ! sounds.empty() && CollectionKeeper::getInstance()->get() != nullptr;
    const auto marks = can ? marksOf (sounds) : std::map<Sound, Marks>();
    const auto all = [&marks] (auto has) {
        return ! marks.empty() && std::all_of (marks.begin(), marks.end(), [&has] (const auto& m) { return has (m.second); });
    };
    // Turns null if the anchor is deleted while the menu is open; openTagPalette() then falls back
    // to the middle of the display.
    juce::Component::SafePointer<juce::Component> palettePlace (anchor);

    // Ids of their own, above those of any menu they join; the action does the work.
    int nextId = 0x4d00;
    // One counter serves the submenus too, so no id repeats: the flags get 0x4d00 to 0x4d02, tags
    // 0x4d03, the ratings 0x4d04 to 0x4d08, clearing 0x4d09 and the lists those after.
    const auto add = [&nextId, can] (juce::PopupMenu& to, const juce::String& text, const char* key, bool ticked, std::function<void()> action) {
        juce::PopupMenu::Item item (text);
        item.itemID = nextId++;
        item.isEnabled = can;
        item.isTicked = ticked;
        item.shortcutKeyDescription = key;
        item.action = std::move (action);
        to.addItem (std::move (item));
    };

    for (const auto& [flag, text, key] : { std::tuple { MarkFlag::favourite, localised ("MenuMarkFavourite"), "F" },
                                          std::tuple { MarkFlag::hidden, localised ("MenuMarkHidden"), "H" },
                                          std::tuple { MarkFlag::reviewed, localised ("MenuMarkReviewed"), "R" } })
    {
        const auto has = [flag = flag] (const Marks& m) { return flag == MarkFlag::favourite ? m.favourite : flag == MarkFlag::hidden ? m.hidden : m.reviewed; };
        add (menu, text, key, all (has), [sounds, flag = flag] { markSounds (sounds, toggleChange (flag, marksOf (sounds))); });
    }

    add (menu, localised ("MenuMarkTags"), "T", false, [sounds, palettePlace] { openTagPalette (sounds, palettePlace.getComponent()); });

    juce::PopupMenu rating;
    const char* keys[] = { "1", "2", "3", "4", "5" };
    const juce::String texts[] = { localised ("MenuMarkRating1"), localised ("MenuMarkRating2"), localised ("MenuMarkRating3"),
                                   localised ("MenuMarkRating4"), localised ("MenuMarkRating5") };

    for (int stars = 1; stars <= 5; ++stars)
    {
        MarkChange change;
        change.rating = stars;
        // Choosing a rating sets it even when it is already ticked; in this menu only the clear
        // item takes it away.
        add (rating, texts[stars - 1], keys[stars - 1], all ([stars] (const Marks& m) { return m.rating == stars; }),
             [sounds, change] { markSounds (sounds, change); });
    }

    MarkChange clear;
    clear.rating = 0;
    add (rating, localised ("MenuMarkRatingClear"), "0", false, [sounds, clear] { markSounds (sounds, clear); });
    menu.addSubMenu (localised ("MarksMenuRating"), rating, can);

    // Every list by name, and a new one named after the first sound.
    juce::PopupMenu lists;
    auto* collection = CollectionKeeper::getInstance()->get();

    if (collection != nullptr && rows.programs != nullptr)
    {
        // The action keeps the id, not the list, and calls read() only when the item is chosen.
        for (const auto& list : collection->lists())
            add (lists, list.name, "", false, [id = list.id, read = rows.programs] { appendToList (id, read()); });

        lists.addSeparator();
        add (lists, localised ("ListsAddToNewList"), "", false, [read = rows.programs] { appendToNewList (read()); });
    }

    // Without a way to read the programs the submenu is empty and shown disabled.
    menu.addSubMenu (localised ("ListsAddTo"), lists, can && rows.programs != nullptr);
}
} // namespace ui
