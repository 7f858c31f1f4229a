#include "ui/search/ProgramSearchComponent.h"
#include "foundation/CTRVResource.h"
#include "ui/dragdrop/ProgramPaneDragItem.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
const juce::Colour rowEven (0xff101010), rowOdd (0xff202020), selectedRow (0xff3d4a57), text (0xfff0f8ff), dimText (0xffa0a8b0);

constexpr int statusHeight = 18;

/** Where a result lives: "Bass.zdrlib  A3". */
juce::String placeOf (const file::index::IndexedProgram& program)
{
    return (program.file.getFileName() + "  " + program.positionLabel).trimEnd();
}
} // namespace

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
    addChildComponent (list);

    ProgramIndexKeeper::getInstance()->addListener (this);
}

ProgramSearchComponent::~ProgramSearchComponent()
{
    if (auto* keeper = ProgramIndexKeeper::getExistingInstance())
        keeper->removeListener (this);
}

bool ProgramSearchComponent::isSearching() const { return field.getText().trim().isNotEmpty(); }

void ProgramSearchComponent::focusField() { field.focus(); }

void ProgramSearchComponent::clear()
{
    field.setText ({}, false);
    fieldChanged();
}

void ProgramSearchComponent::resized()
{
    auto area = getLocalBounds();
    field.setBounds (area.removeFromTop (fieldHeight - 2).reduced (4, 0).withTrimmedTop (2));
    area.removeFromTop (2);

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
    auto area = juce::Rectangle<int> (6, 2, width - 12, height - 4);
    auto top = area.removeFromTop (area.getHeight() / 2);

    auto* fonts = FontLibrary::getInstance();
    g.setColour (text);
    g.setFont (fonts->makeFont (14.0f));
    const auto authorWidth = program.author.isEmpty() ? 0 : juce::jmin (top.getWidth() / 3, 90);
    g.drawText (program.name, top.withTrimmedRight (authorWidth + 4), juce::Justification::centredLeft, true);

    g.setColour (dimText);
    g.setFont (fonts->makeFont (12.0f));
    g.drawText (program.author, top.removeFromRight (authorWidth), juce::Justification::centredRight, true);
    g.drawText (placeOf (program), area, juce::Justification::centredLeft, true);
}

juce::String ProgramSearchComponent::getTooltipForRow (int row)
{
    if (row < 0 || row >= (int) results.rows.size())
        return {};

    const auto& program = results.rows[(size_t) row];
    auto tip = program.file.getFullPathName() + " " + program.positionLabel;

    if (program.comment.isNotEmpty())
        tip << "\n" << program.comment;

    return tip.trim();
}

void ProgramSearchComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { perform (IndexedProgramActions::loadItem, row); }

void ProgramSearchComponent::returnKeyPressed (int lastRowSelected) { perform (IndexedProgramActions::loadItem, lastRowSelected); }

void ProgramSearchComponent::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && row >= 0 && row < (int) results.rows.size())
        IndexedProgramActions::showMenu (results.rows[(size_t) row], list.getComponentForRowNumber (row));
}

void ProgramSearchComponent::perform (IndexedProgramActions::Item item, int row)
{
    if (row >= 0 && row < (int) results.rows.size())
        IndexedProgramActions::perform (item, results.rows[(size_t) row]);
}

juce::var ProgramSearchComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    IndexedProgramDragItem item;

    for (int i = 0; i < rows.size(); ++i)
        if (const auto row = rows[i]; row >= 0 && row < (int) results.rows.size())
            item.addProgram (results.rows[(size_t) row].file, results.rows[(size_t) row].kind, results.rows[(size_t) row].position);

    return item.getNumItems() > 0 ? item.toVar() : juce::var();
}

void ProgramSearchComponent::fieldChanged()
{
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

    if (onSearchingChanged != nullptr)
        onSearchingChanged();
}

void ProgramSearchComponent::runSearch()
{
    const auto text = field.getText().trim();
    juce::WeakReference<ProgramSearchComponent> self (this);

    ProgramIndexKeeper::getInstance()->search (text, [self, text] (const file::index::SearchResults& found) {
        auto* owner = self.get();

        // An answer to text the field no longer holds is dropped.
        if (owner == nullptr || owner->field.getText().trim() != text)
            return;

        const bool sameQuery = owner->shownText == text;
        owner->results = found;
        owner->shownText = text;
        owner->list.updateContent();

        if (! sameQuery)
        {
            owner->list.deselectAllRows();
            owner->list.scrollToEnsureRowIsOnscreen (0);
        }

        owner->list.repaint();
        owner->repaint();
    });
}

void ProgramSearchComponent::loadFirstOrSelected()
{
    if (results.rows.empty())
        return;

    const auto row = juce::jmax (0, list.getSelectedRow());
    list.selectRow (row);
    perform (IndexedProgramActions::loadItem, row);
}

bool ProgramSearchComponent::keyPressed (const juce::KeyPress& key)
{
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
        return true;
    }

    return false;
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

    repaint();
}
} // namespace ui
