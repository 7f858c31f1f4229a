/*
 * Turns the field's text and the filter chips into one query and shows the programs that match it.
 * Changes to either go through fieldChanged(), which shows or hides the list and calls
 * runSearch(); the answer comes back later and is taken only if it still fits the current query.
 * The rows, the status line, the menu and dragging all read from results, so list indexes are
 * checked against it before use. Changes in the index or the collection run the same query again,
 * which keeps the selection and the scroll position.
 */
#include "ui/search/ProgramSearchComponent.h"
#include "foundation/CTRVResource.h"
#include "file/index/SoundFingerprint.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
const juce::Colour rowEven (0xff101010), rowOdd (0xff202020), selectedRow (0xff3d4a57), text (0xfff0f8ff), dimText (0xffa0a8b0);

// resized() keeps this strip free under the list and paint() writes the status in it, so both must
// use the same height.
constexpr int statusHeight = 18;

constexpr int chipHeight = 20, chipGap = 4;

juce::Font chipFont() { return FontLibrary::getInstance()->makeFont (12.0f); }

} // namespace

/** One filter under the field: a pill that is filled while it is on. */
class ProgramSearchComponent::Chip : public juce::Button
{
public:
    // A click does not flip the toggle state by itself: the state comes from the filters, and a
    // changed filter makes a new chip. Without keyboard focus of its own, a clicked chip leaves
    // the focus where it was.
    Chip (const juce::String& label, juce::Colour colourToUse, bool on) : juce::Button (label), colour (colourToUse)
    {
        setToggleState (on, juce::dontSendNotification);
        setWantsKeyboardFocus (false);
    }

    // The text width rounded up, plus 18 pixels for the round ends: a text 40.2 wide gives 41 + 18
    // = 59.
    int idealWidth() const { return (int) std::ceil (chipFont().getStringWidthFloat (getButtonText())) + 18; }

    void paintButton (juce::Graphics& g, bool over, bool) override
    {
        // Half a pixel in, so the outline, one pixel wide and centred on the edge, covers whole
        // pixels.
        const auto area = getLocalBounds().toFloat().reduced (0.5f);
        const auto on = getToggleState();
        g.setColour (on ? colour : juce::Colour (over ? 0xff333333 : 0xff242424));
        g.fillRoundedRectangle (area, area.getHeight() / 2.0f);
        g.setColour (colour.withAlpha (on ? 1.0f : 0.7f));
        g.drawRoundedRectangle (area, area.getHeight() / 2.0f, 1.0f);
        // Black text on a bright filled chip and white on a dark one, since tag colours can be
        // either.
        g.setColour (on ? (colour.getPerceivedBrightness() > 0.6f ? juce::Colours::black : juce::Colours::white) : juce::Colour (0xfff0f8ff));
        g.setFont (chipFont());
        g.drawText (getButtonText(), area, juce::Justification::centred, false);
    }

private:
    juce::Colour colour;
};

ProgramSearchComponent::ProgramSearchComponent()
{
    setName ("Program Search");
    field.setHint (localised ("SearchFieldPlaceholder"));
    field.onTextChange = [this] { fieldChanged(); };
    field.onReturnKey = [this] { loadFirstOrSelected(); };
    field.onEscapeKey = [this] { clear(); };
    field.onKeyPress = [this] (const juce::KeyPress& key) { return fieldKeyPressed (key); };
    addAndMakeVisible (field);

    list.setRowHeight (34);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff161616));
    list.setMultipleSelectionEnabled (true);
    // Added hidden; fieldChanged() shows it once there is something to search for.
    addChildComponent (list);

    // A funnel: opens the filters by marks.
    juce::Path funnel;
    // The stem starts at 5, one unit above the tip of the triangle at 6, so the two shapes join
    // without a gap.
    funnel.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 5.0f, 6.0f);
    funnel.addRectangle (4.0f, 5.0f, 2.0f, 5.0f);
    juce::DrawablePath normal, on;
    normal.setPath (funnel);
    normal.setFill (dimText);
    on.setPath (funnel);
    on.setFill (favouriteColour);
    // The button keeps copies of the drawables, so these may be locals. The last one is shown
    // while the button is toggled on.
    filterButton.setImages (&normal, nullptr, nullptr, nullptr, &on);
    filterButton.setClickingTogglesState (true);
    filterButton.setWantsKeyboardFocus (false);
    filterButton.setTooltip (localised ("SearchFiltersTip"));
    // The button has already toggled when this runs. Opening keeps the other filters; closing
    // resets them all, so no filter works on unseen. The braces fill Filters by position, so they
    // must follow the order of its fields.
    filterButton.onClick = [this] {
        auto now = filters;
        now = filterButton.getToggleState() ? Filters { true, now.favourite, now.reviewed, now.hidden, now.allTags, now.minimumRating, now.tags } : Filters {};
        setFilters (now);
    };
    addAndMakeVisible (filterButton);

    ProgramIndexKeeper::getInstance()->addListener (this);
    CollectionKeeper::getInstance()->addListener (this);
}

ProgramSearchComponent::~ProgramSearchComponent()
{
    if (auto* keeper = ProgramIndexKeeper::getExistingInstance())
        keeper->removeListener (this);
    if (auto* collection = CollectionKeeper::getExistingInstance())
        collection->removeListener (this);
}

bool ProgramSearchComponent::isSearching() const { return field.getText().trim().isNotEmpty() || filters.open; }

void ProgramSearchComponent::setFilters (const Filters& newFilters)
{
    filters = newFilters;
    // A filter that is on opens the row, so its chip can be seen and switched off: a minimum
    // rating of 3 with open false ends up open. allTags alone does not open it, as it does nothing
    // without tags.
    filters.open = filters.open || filters.favourite || filters.reviewed || filters.hidden || filters.minimumRating > 0 || ! filters.tags.isEmpty();
    // Sent without a notification, or onClick would call setFilters() again.
    filterButton.setToggleState (filters.open, juce::dontSendNotification);
    rebuildChips();
    fieldChanged();
}

// Chips add to what is typed and do not replace it: a mark counts if either asks for it, and the
// higher rating wins, so a typed 2 with a chip at 4 gives 4.
file::index::SearchQuery ProgramSearchComponent::currentQuery() const
{
    auto query = file::index::SearchQuery::parse (field.getText());
    query.favourite = query.favourite || filters.favourite;
    query.reviewed = query.reviewed || filters.reviewed;
    query.hidden = query.hidden || filters.hidden;
    query.minimumRating = juce::jmax (query.minimumRating, filters.minimumRating);

    // With tags A and B, "all" adds two groups, {A} and {B}, while "any" adds the single group {A,
    // B}. Groups that came from the text stay beside them.
    if (filters.allTags)
        for (const auto& tag : filters.tags)
            query.tagGroups.push_back (juce::StringArray (tag));
    else if (! filters.tags.isEmpty())
        query.tagGroups.push_back (filters.tags);

    return query;
}

std::vector<file::index::IndexedProgram> ProgramSearchComponent::selectedPrograms() const
{
    std::vector<file::index::IndexedProgram> selected;
    const auto rows = list.getSelectedRows();

    for (int i = 0; i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], (int) results.rows.size()))
            selected.push_back (results.rows[(size_t) rows[i]]);

    return selected;
}

std::vector<file::collection::Sound> ProgramSearchComponent::getSoundsToMark() { return IndexedProgramActions::rowsToMark (selectedPrograms()).sounds; }

void ProgramSearchComponent::rebuildChips()
{
    for (auto* chip : chips)
        removeChildComponent (chip);

    // Deletes the chips, so this must not run inside a chip's own click handler.
    chips.clear();

    if (! filters.open)
    {
        // The component keeps its size, so the layout has to be asked for: the list takes the room
        // the chips gave up.
        resized();
        return;
    }

    // The toggle changes a copy; filters itself changes in setFilters(), which also makes the new
    // chips and runs the search.
    const auto add = [this] (const juce::String& label, juce::Colour colour, bool on, std::function<void (Filters&)> toggle) {
        auto* chip = chips.add (new Chip (label, colour, on));
        chip->onClick = [this, toggle] {
            auto now = filters;
            toggle (now);
            // Changed after this chip is gone: the chips are made again.
            juce::MessageManager::callAsync ([self = juce::WeakReference<ProgramSearchComponent> (this), now] {
                if (auto* owner = self.get())
                    owner->setFilters (now);
            });
        };
        addAndMakeVisible (chip);
    };

    const auto gold = favouriteColour;
    const juce::Colour plain (0xff9fb4c8);
    add (juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85 ")) + localised ("SearchChipFavourites"), gold, filters.favourite, [] (Filters& f) { f.favourite = ! f.favourite; });

    // Each click asks for one star more, and after five for any rating again.
    const auto ratingLabel = filters.minimumRating > 0 ? localised ("SearchChipRatingAtLeast").replace ("%1", juce::String (filters.minimumRating))
                                                      : localised ("SearchChipRating");
    add (ratingLabel, gold, filters.minimumRating > 0, [] (Filters& f) { f.minimumRating = (f.minimumRating + 1) % 6; });
    add (localised ("SearchChipReviewed"), plain, filters.reviewed, [] (Filters& f) { f.reviewed = ! f.reviewed; });
    add (localised ("SearchChipHidden"), plain, filters.hidden, [] (Filters& f) { f.hidden = ! f.hidden; });

    // Tag names are compared without case, both for the chip's state and when it is toggled, so
    // "Pad" and "pad" are one tag here.
    for (const auto& tag : CollectionKeeper::getInstance()->tags())
        add (tag.name, tag.colour, filters.tags.contains (tag.name, true), [name = tag.name] (Filters& f) {
            if (f.tags.contains (name, true))
                f.tags.removeString (name, true);
            else
                f.tags.add (name);
        });

    // Offered from two tags on, because with one tag both modes build the same single group. It is
    // drawn as on in either mode; its label tells which one holds.
    if (filters.tags.size() > 1)
        add (localised (filters.allTags ? "SearchChipAllTags" : "SearchChipAnyTag"), plain, true, [] (Filters& f) { f.allTags = ! f.allTags; });

    resized();
}

// Repeats the line breaking of resized() without placing anything, so a change to one must be made
// in the other. For a width of 200, 192 can be used: chips of 80 and 70 end at 154, and one of 60
// would start at 158 and reach 218, so it opens a second line. The height is then 2 * 24 + 4 = 52.
int ProgramSearchComponent::chipsHeight() const
{
    if (chips.isEmpty())
        return 0;

    // The same 4 pixels at each side that resized() takes off.
    const auto width = getWidth() - 8;
    int x = 0, lines = 1;

    for (auto* chip : chips)
    {
        const auto w = juce::jmin (chip->idealWidth(), width);

        // A chip at the start of a line stays there however wide it is, so no line is left empty.
        if (x > 0 && x + w > width)
        {
            ++lines;
            x = 0;
        }

        x += w + chipGap;
    }

    return lines * (chipHeight + chipGap) + chipGap;
}

void ProgramSearchComponent::focusField() { field.focus(); }

void ProgramSearchComponent::clear()
{
    // Set without a change message, so the search is not run with the old filters; fieldChanged()
    // runs once, when the text and the filters are both empty.
    field.setText ({}, false);
    filters = {};
    filterButton.setToggleState (false, juce::dontSendNotification);
    rebuildChips();
    fieldChanged();
}

void ProgramSearchComponent::resized()
{
    auto area = getLocalBounds();
    // Takes 22 pixels, leaving a row 20 high, and the 2 removed below it make up fieldHeight. The
    // button's 18 by 20 shrinks to a square of 14.
    auto fieldRow = area.removeFromTop (fieldHeight - 2).reduced (4, 0).withTrimmedTop (2);
    filterButton.setBounds (fieldRow.removeFromRight (18).reduced (2, 3));
    fieldRow.removeFromRight (2);
    field.setBounds (fieldRow);
    area.removeFromTop (2);

    // The chips flow in lines under the field.
    auto chipArea = area.removeFromTop (chipsHeight()).reduced (4, 0).withTrimmedTop (chipGap);
    int x = chipArea.getX(), y = chipArea.getY();

    for (auto* chip : chips)
    {
        const auto w = juce::jmin (chip->idealWidth(), chipArea.getWidth());

        if (x > chipArea.getX() && x + w > chipArea.getRight())
        {
            x = chipArea.getX();
            y += chipHeight + chipGap;
        }

        chip->setBounds (x, y, w, chipHeight);
        x += w + chipGap;
    }

    // While searching the results fill what the tabs held, above the status line.
    list.setBounds (area.withTrimmedBottom (statusHeight).reduced (4, 2));
}

void ProgramSearchComponent::paint (juce::Graphics& g)
{
    if (! isSearching())
        return;

    g.setColour (dimText);
    g.setFont (FontLibrary::getInstance()->makeFont (12.0f));
    g.drawText (getStatusText(), getLocalBounds().removeFromBottom (statusHeight).reduced (6, 0), juce::Justification::centredLeft, true);
}

juce::String ProgramSearchComponent::getStatusText() const
{
    juce::String line;

    // A term the search does not know is said, never silently taken as words.
    if (const auto unknown = file::index::SearchQuery::parse (field.getText()).unknown; ! unknown.isEmpty())
        return localised ("SearchUnknownTerm").replace ("%1", unknown.joinIntoString (", "));

    // shownText is empty until an answer arrives, so "no results" is not claimed while the first
    // search still runs.
    if (shownText.isNotEmpty())
        line = results.total == 0   ? localised ("SearchNoResults")
               : results.total == 1 ? localised ("SearchOneResult")
               : (int) results.rows.size() < results.total
                   ? localised ("SearchSomeResults").replace ("%1", ProgramIndexKeeper::grouped ((int) results.rows.size())).replace ("%2", ProgramIndexKeeper::grouped (results.total))
                   : localised ("SearchResults").replace ("%s", ProgramIndexKeeper::grouped (results.total));

    // Results may still grow while files are read.
    if (const auto indexing = ProgramIndexKeeper::getInstance()->describeProgress(); indexing.isNotEmpty())
        line = (line.isNotEmpty() ? line + " - " : juce::String()) + indexing;

    return line;
}

void ProgramSearchComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) results.rows.size())
        return;

    g.fillAll (selected ? selectedRow : (row % 2 == 0 ? rowEven : rowOdd));
    const auto& program = results.rows[(size_t) row];
    // A row of 34 leaves 30 inside the margins: 15 for the name and author, 15 for the place and
    // the marks.
    auto area = juce::Rectangle<int> (6, 2, width - 12, height - 4);
    auto top = area.removeFromTop (area.getHeight() / 2);

    auto* fonts = FontLibrary::getInstance();

    // The sound's marks at the right of its place: a star, and a dot per tag.
    auto* keeper = CollectionKeeper::getInstance();
    // Looked up by the fingerprint and not by the file, so rows with the same fingerprint show the
    // same marks.
    const auto marks = keeper->marksOf (file::index::fingerprintValue (program.fingerprint));
    // Cut off the place's area first, so its text does not run under the marks. A star of 12 and
    // four dots of 7 need 40 of the 48 pixels, which is why later tags get no dot.
    auto signs = area.removeFromRight (48).toFloat();

    if (marks.favourite)
    {
        g.setColour (favouriteColour);
        g.fillPath (favouriteStar (signs.removeFromRight (12.0f).getCentre(), 12.0f));
    }

    for (int i = 0; i < marks.tags.size() && i < 4; ++i)
    {
        g.setColour (keeper->colourOf (marks.tags[i]));
        g.fillEllipse (signs.removeFromRight (7.0f).withSizeKeepingCentre (5.0f, 5.0f));
    }

    g.setColour (marks.hidden ? dimText : text);
    g.setFont (fonts->makeFont (14.0f));
    // At most a third of the line and never more than 90: a line of 300 gives 90, one of 210 gives
    // 70. Without an author the name gets that room.
    const auto authorWidth = program.author.isEmpty() ? 0 : juce::jmin (top.getWidth() / 3, 90);
    g.drawText (program.name, top.withTrimmedRight (authorWidth + 4), juce::Justification::centredLeft, true);

    g.setColour (dimText);
    g.setFont (fonts->makeFont (12.0f));
    g.drawText (program.author, top.removeFromRight (authorWidth), juce::Justification::centredRight, true);
    g.drawText (IndexedProgramActions::placeOf (program), area, juce::Justification::centredLeft, true);
}

juce::String ProgramSearchComponent::getTooltipForRow (int row)
{
    if (row < 0 || row >= (int) results.rows.size())
        return {};

    const auto& program = results.rows[(size_t) row];
    auto tip = program.file.getFullPathName() + " " + program.positionLabel;

    if (program.comment.isNotEmpty())
        tip << "\n" << program.comment;

    // Removes the space left at the end when there is neither a position label nor a comment.
    return tip.trim();
}

void ProgramSearchComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { perform (IndexedProgramActions::loadItem, row); }

void ProgramSearchComponent::returnKeyPressed (int lastRowSelected) { perform (IndexedProgramActions::loadItem, lastRowSelected); }

void ProgramSearchComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // The menu acts on the clicked row, while marks set from it go to the sounds of the whole
    // selection.
    if (e.mods.isPopupMenu() && row >= 0 && row < (int) results.rows.size())
        IndexedProgramActions::showMenu (results.rows[(size_t) row], list.getComponentForRowNumber (row),
                                         IndexedProgramActions::rowsToMark (selectedPrograms()));
}

void ProgramSearchComponent::perform (IndexedProgramActions::Item item, int row)
{
    // Return in a list with nothing selected passes -1, which does nothing.
    if (row >= 0 && row < (int) results.rows.size())
        IndexedProgramActions::perform (item, results.rows[(size_t) row]);
}

juce::var ProgramSearchComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    IndexedProgramDragItem item;

    for (int i = 0; i < rows.size(); ++i)
        if (const auto row = rows[i]; row >= 0 && row < (int) results.rows.size())
            item.addProgram (results.rows[(size_t) row].file, results.rows[(size_t) row].kind, results.rows[(size_t) row].position);

    // A void var tells the list box that there is nothing to drag.
    return item.getNumItems() > 0 ? item.toVar() : juce::var();
}

void ProgramSearchComponent::fieldChanged()
{
    // While a search goes on, the old rows stay until the new answer arrives. Once it ends they
    // are dropped here, along with shownText, so that the next search starts without an old count.
    const bool searching = isSearching();
    list.setVisible (searching);

    if (searching)
        runSearch();
    else
    {
        results = {};
        shownText.clear();
        list.updateContent();
    }

    repaint();

    // Called on each change of the text or the filters, not only when searching starts or stops.
    if (onSearchingChanged != nullptr)
        onSearchingChanged();
}

void ProgramSearchComponent::runSearch()
{
    const auto query = currentQuery();
    // The query's text serves as its identity: it is compared when the answer comes, since the
    // field or the chips may have changed meanwhile.
    const auto text = query.toText();
    juce::WeakReference<ProgramSearchComponent> self (this);

    ProgramIndexKeeper::getInstance()->search (query, [self, text] (const file::index::SearchResults& found) {
        auto* owner = self.get();

        // An answer to a search the field and chips no longer ask is dropped.
        if (owner == nullptr || owner->currentQuery().toText() != text)
            return;

        // Read before shownText is overwritten. The same query answered again, as while files are
        // being indexed, keeps the selection and the scroll position; a new one starts at the top
        // with nothing selected.
        const bool sameQuery = owner->shownText == text;
        owner->results = found;
        owner->shownText = text;
        // Must follow the new results, as the list asks getNumRows() here.
        owner->list.updateContent();

        if (! sameQuery)
        {
            owner->list.deselectAllRows();
            owner->list.scrollToEnsureRowIsOnscreen (0);
        }

        // The rows may hold other programs although their number is the same, so they are drawn
        // again; the second repaint is for the status line.
        owner->list.repaint();
        owner->repaint();
    });
}

void ProgramSearchComponent::loadFirstOrSelected()
{
    if (results.rows.empty())
        return;

    // Without a selection getSelectedRow() is -1, which becomes row 0, the first result.
    const auto row = juce::jmax (0, list.getSelectedRow());
    list.selectRow (row);
    perform (IndexedProgramActions::loadItem, row);
}

bool ProgramSearchComponent::keyPressed (const juce::KeyPress& key)
{
    // Taken only while there is a search to clear; otherwise Escape goes on to the parent. The
    // list is hidden by clear(), so the focus returns to the field.
    if (key == juce::KeyPress::escapeKey && isSearching())
    {
        clear();
        focusField();
        return true;
    }

    return false;
}

bool ProgramSearchComponent::fieldKeyPressed (const juce::KeyPress& key)
{
    // From the field down into the results; the field would only move its caret.
    if (key == juce::KeyPress::downKey && ! results.rows.empty())
    {
        list.selectRow (juce::jmax (0, list.getSelectedRow()));
        list.grabKeyboardFocus();
        // True keeps the key from the editor, which asks this handler first.
        return true;
    }

    return false;
}

void ProgramSearchComponent::collectionChanged()
{
    // New tags become chips; marks changed elsewhere may change what the filters let through.
    if (filters.open)
        rebuildChips();

    // Runs with the filters closed too, because the typed text can ask for marks as well.
    if (isSearching())
        runSearch();

    // The marks are painted from the collection and not from results, so the rows need drawing
    // even if the answer stays the same.
    list.repaint();
}

void ProgramSearchComponent::programIndexChanged()
{
    // The empty field tells how far the first pass has got.
    auto hint = ProgramIndexKeeper::getInstance()->describeProgress();

    if (hint.isEmpty())
        hint = localised ("SearchFieldPlaceholder");

    field.setHint (hint);

    // Files read since the last answer may match too.
    if (isSearching())
        runSearch();

    // The status line carries the progress as well, and it moves on even when no new answer comes.
    repaint();
}
} // namespace ui
