/*
 * Shows the marks of the selected programs in one row and changes them by clicks, with tags
 * suggested from the programs' names. refresh() collects the sounds, their marks and the
 * suggestions, then layOut() turns them into hits, the boxes that paint(), mouseMove() and
 * mouseUp() share, so a part is drawn and clicked at the same place. Clicks on marks become a
 * MarkChange for the CollectionKeeper, while adding a tag opens the palette and a suggestion can
 * also be turned down. The rule functions turn the preference text into the word and tag pairs
 * behind the suggestions.
 */
#include "ui/collection/MarksStrip.h"
#include "application/PreferencesData.h"
#include "foundation/CTRVResource.h"
#include "ui/collection/MarkCommands.h"
#include "ui/collection/MarkableView.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
using file::collection::MarkChange;

/** The words of a name: runs of letters and digits, split again where a capital follows a
    small letter ("SubBass" is "Sub" and "Bass"). */
juce::StringArray wordsOf (const juce::String& name)
{
    juce::StringArray words;
    juce::String word;
    juce::juce_wchar previous = 0;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // "SubBass 01" gives "Sub", "Bass" and "01". A digit after a letter is no boundary, nor is
        // a capital after a capital, so "Bass2" and "FXPad" stay whole.
        const auto boundary = ! juce::CharacterFunctions::isLetterOrDigit (c)
                              || (juce::CharacterFunctions::isUpperCase (c) && juce::CharacterFunctions::isLowerCase (previous));

        if (boundary && word.isNotEmpty())
        {
            words.add (word);
            word.clear();
        }

        if (juce::CharacterFunctions::isLetterOrDigit (c))
            word << juce::String::charToString (c);

        previous = c;
    }

    // The last word has no boundary after it, so it is added here.
    if (word.isNotEmpty())
        words.add (word);

    return words;
}


const juce::Colour stripBackground (0xff161616);
const juce::Colour dimText (0xff8a8a8a);
juce::Path starPath (juce::Rectangle<float> box) { return favouriteStar (box.getCentre(), box.getWidth()); }
} // namespace

juce::StringArray standardSuggestionRules()
{
    juce::StringArray rules;
    for (const auto* word : { "Bass", "Pad", "Lead", "Pluck", "Keys", "Brass", "Bell", "FX", "Drum", "Arp" })
        rules.add (juce::String (word) + "=" + word);
    return rules;
}

juce::StringArray tagSuggestionRules()
{
    // Absent until the user sets some: the standard ones; set empty: none.
    const auto text = x47263_preferences::PreferencesData::getInstance()->getString ("TagSuggestionRules", standardSuggestionRules().joinIntoString ("\n"));
    return rulesFromText (text);
}

void setTagSuggestionRules (const juce::StringArray& rules)
{
    x47263_preferences::PreferencesData::getInstance()->setString ("TagSuggestionRules", rules.joinIntoString ("\n"));
}

juce::String rulesAsText (const juce::StringArray& rules)
{
    // "Bass" for "Bass=Bass": a word that is its own tag.
    juce::StringArray shown;

    for (const auto& rule : rules)
    {
        const auto word = rule.upToFirstOccurrenceOf ("=", false, false).trim();
        // Case counts here: "bass=Bass" is shown in full, so that rulesFromText() reads the same
        // rule back.
        shown.add (rule.containsChar ('=') && word == rule.fromFirstOccurrenceOf ("=", false, false).trim() ? word : rule);
    }

    return shown.joinIntoString (", ");
}

juce::StringArray rulesFromText (const juce::String& text)
{
    auto rules = juce::StringArray::fromTokens (text, ",\n", {});
    rules.trim();
    // Trimming comes first so that entries of blanks go too: "Bass, ,Pad=Pads" gives "Bass" and
    // "Pad=Pads".
    rules.removeEmptyStrings();
    return rules;
}

juce::StringArray suggestedTags (const juce::String& name, const juce::StringArray& rules, const juce::StringArray& present)
{
    juce::StringArray tags;
    const auto words = wordsOf (name);

    for (const auto& rule : rules)
    {
        // "Word=Tag", or a bare word that is its own tag.
        const auto word = rule.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto tag = rule.containsChar ('=') ? rule.fromFirstOccurrenceOf ("=", false, false).trim() : word;

        // An empty word would match any word, since they all begin with it. Tags already present
        // or already suggested are passed over, whatever their case.
        if (word.isEmpty() || tag.isEmpty() || present.contains (tag, true) || tags.contains (tag, true))
            continue;

        // The rule's word need only begin a word of the name: "Bass" fits "SubBass" and
        // "Bassline", but not "Contrabass".
        for (const auto& w : words)
            if (w.startsWithIgnoreCase (word))
            {
                tags.add (tag);
                break;
            }
    }

    return tags;
}

MarksStrip::MarksStrip()
{
    // The marks, the selection and the library's programs can each change on their own, and
    // refresh() reads all three. The call at the end fills the strip for the state already there.
    CollectionKeeper::getInstance()->addListener (this);
    SelectedProgramStatus::getInstance()->addListener (this);
    x47263_data::LibraryDocument::getInstance()->addObserver (this);
    setName ("Marks");
    refresh();
}

MarksStrip::~MarksStrip()
{
    // getExistingInstance() keeps the destructor from creating a singleton again that was already
    // deleted at shutdown.
    if (auto* keeper = CollectionKeeper::getExistingInstance())
        keeper->removeListener (this);
    if (auto* selection = SelectedProgramStatus::getExistingInstance())
        selection->removeListener (this);
    if (auto* document = x47263_data::LibraryDocument::getExistingInstance())
        document->removeObserver (this);
}

// Reads everything afresh instead of patching what changed. layOut() has to come last, before the
// repaint, because paint() draws its parts from hits alone.
void MarksStrip::refresh()
{
    auto* document = x47263_data::LibraryDocument::getInstance();
    auto* collection = CollectionKeeper::getInstance()->get();
    sounds.clear();
    suggestedFor.clear();
    suggestions.clear();

    std::vector<std::pair<file::collection::Sound, juce::String>> named;

    for (auto slot : SelectedProgramStatus::getInstance()->getSelectedPrograms())
    {
        const auto& program = document->getProgram (slot);
        const auto sound = file::collection::soundOf (program.getBinary());
        sounds.push_back (sound);
        named.emplace_back (sound, program.getName());
    }

    // Without a collection the marks are emptied, so paint() and toggleChange() see no flag set.
    marks = collection != nullptr ? collection->marksOf (sounds) : decltype (marks)();

    if (collection != nullptr)
    {
        const auto rules = tagSuggestionRules();

        // marks[sound] makes an unmarked entry for a sound that marksOf() left out.
        for (const auto& [sound, name] : named)
            for (const auto& tag : suggestedTags (name, rules, marks[sound].tags))
                if (! collection->isRejected (sound, tag))
                {
                    // A tag is shown once but remembers the sounds it fits: with untagged
                    // "SubBass" and "Pad 1" selected and the standard rules, "Bass" is for the
                    // first only and "Pad" for the second.
                    suggestions.addIfNotAlreadyThere (tag, true);
                    suggestedFor[tag].push_back (sound);
                }
    }

    layOut();
    repaint();
}

void MarksStrip::layOut()
{
    hits.clear();

    if (sounds.empty())
        return;

    const auto font = FontLibrary::getInstance()->makeFont (13.0f);
    // The boxes take the full height as it is now, so a change of height needs a new layOut().
    const auto h = (float) getHeight();
    auto x = 8.0f;
    // Cuts the next box and moves x past it: the favourite takes 8 to 28, the rating stars 34 to
    // 104 after a gap of 6, and the reviewed box starts at 114.
    const auto box = [&] (float width) { auto r = juce::Rectangle<float> (x, 0.0f, width, h); x += width; return r; };

    hits.push_back ({ box (20.0f), Part::favourite });
    x += 6.0f;

    for (int star = 1; star <= 5; ++star)
        hits.push_back ({ box (14.0f), Part::rating, star });

    x += 10.0f;
    // Of the 22 added to the text, paint() uses 18 for the check box and the gap after it.
    hits.push_back ({ box (font.getStringWidthFloat (localised ("MarksStripReviewed")) + 22.0f), Part::reviewed });
    x += 6.0f;
    hits.push_back ({ box (font.getStringWidthFloat (localised ("MarksStripHidden")) + 22.0f), Part::hidden });
    x += 10.0f;

    // Tags every selected sound has, then the ones only some have.
    juce::StringArray tags;
    // One box for each tag name, ignoring case, in the order the marks are walked. paint() shows
    // by the strength of the colour whether all the sounds have it.
    for (const auto& [sound, m] : marks)
        for (const auto& tag : m.tags)
            tags.addIfNotAlreadyThere (tag, true);

    for (const auto& tag : tags)
    {
        hits.push_back ({ box (font.getStringWidthFloat (tag) + 18.0f), Part::tag, 0, tag });
        x += 4.0f;
    }

    hits.push_back ({ box (font.getStringWidthFloat (localised ("MarksStripAddTag")) + 14.0f), Part::addTag });
    x += 10.0f;

    for (const auto& tag : suggestions)
    {
        hits.push_back ({ box (font.getStringWidthFloat (tag + "?") + 18.0f), Part::suggestion, 0, tag });
        x += 4.0f;
    }
}

void MarksStrip::paint (juce::Graphics& g)
{
    g.fillAll (stripBackground);
    g.setColour (juce::Colour (0xff2c2c2c));
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());

    const auto font = FontLibrary::getInstance()->makeFont (13.0f);
    g.setFont (font);

    if (sounds.empty())
        return;

    // False when there are no marks at all, where the loop alone would draw the flags as set.
    const auto every = [this] (auto has) {
        for (const auto& [sound, m] : marks)
            if (! has (m))
                return false;
        return ! marks.empty();
    };

    const auto rating = sharedRating();

    for (const auto& hit : hits)
    {
        // The drawing is 4 smaller at top and bottom than the box, so a click just above or below
        // a part still hits it.
        const auto area = hit.area.reduced (0.0f, 4.0f);

        switch (hit.part)
        {
            case Part::favourite:
            {
                const auto star = starPath (area.withSizeKeepingCentre (15.0f, 15.0f));
                const auto on = every ([] (const auto& m) { return m.favourite; });
                g.setColour (on ? favouriteColour : dimText);
                on ? g.fillPath (star) : g.strokePath (star, juce::PathStrokeType (1.2f));
                break;
            }
            case Part::rating:
            {
                const auto star = starPath (area.withSizeKeepingCentre (11.0f, 11.0f));
                // With a shared rating of 3 the first three stars are white. Mixed ratings give 0
                // and no marks give -1, so all five stay dark.
                g.setColour (hit.value <= rating ? juce::Colours::white : juce::Colour (0xff4a4a4a));
                g.fillPath (star);
                break;
            }
            case Part::reviewed:
            case Part::hidden:
            {
                const auto on = hit.part == Part::reviewed ? every ([] (const auto& m) { return m.reviewed; })
                                                           : every ([] (const auto& m) { return m.hidden; });
                // withWidth() first keeps the check box at the left end; the centring then only
                // acts on the height.
                auto check = area.withWidth (12.0f).withSizeKeepingCentre (12.0f, 12.0f);
                g.setColour (on ? juce::Colours::white : dimText);
                g.drawRect (check, 1.0f);
                if (on)
                    g.fillRect (check.reduced (3.0f));
                g.drawText (localised (hit.part == Part::reviewed ? "MarksStripReviewed" : "MarksStripHidden"), area.withTrimmedLeft (18.0f),
                            juce::Justification::centredLeft, false);
                break;
            }
            case Part::tag:
            {
                const auto colour = CollectionKeeper::getInstance()->colourOf (hit.tag);
                const auto onAll = every ([&hit] (const auto& m) { return m.tags.contains (hit.tag, true); });
                g.setColour (colour.withAlpha (onAll ? 0.9f : 0.45f));
                g.fillRoundedRectangle (area, area.getHeight() / 2.0f);
                g.setColour (colour.getPerceivedBrightness() > 0.6f ? juce::Colours::black : juce::Colours::white);
                g.drawText (hit.tag, area, juce::Justification::centred, false);
                break;
            }
            case Part::addTag:
                g.setColour (dimText);
                g.drawRoundedRectangle (area, area.getHeight() / 2.0f, 1.0f);
                g.drawText (localised ("MarksStripAddTag"), area, juce::Justification::centred, false);
                break;
            case Part::suggestion:
            {
                const auto colour = CollectionKeeper::getInstance()->colourOf (hit.tag);
                g.setColour (colour.withAlpha (0.8f));
                const float dashes[] = { 3.0f, 2.0f };
                juce::Path outline;
                outline.addRoundedRectangle (area, area.getHeight() / 2.0f);
                juce::Path dashed;
                // Dashes of 3 with gaps of 2. The result is already the outline of the dashes, so
                // it is filled, not stroked.
                juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
                g.fillPath (dashed);
                g.setColour (juce::Colours::white.withAlpha (0.8f));
                g.drawText (hit.tag + "?", area, juce::Justification::centred, false);
                break;
            }
        }
    }
}

// -1 stands for no rating seen yet and is returned when there are no marks. A difference gives 0,
// and 0 stays: 4, 2, 2 goes 4, 0, 0, and 3, 3, 5 goes 3, 3, 0.
int MarksStrip::sharedRating() const
{
    int rating = -1;

    for (const auto& [sound, m] : marks)
        rating = rating < 0 || rating == m.rating ? m.rating : 0;

    return rating;
}

// Null in the gaps between parts. The pointer leads into hits and lasts until the next layOut().
const MarksStrip::Hit* MarksStrip::hitAt (juce::Point<float> position) const
{
    for (const auto& hit : hits)
        if (hit.area.contains (position))
            return &hit;

    return nullptr;
}

void MarksStrip::mouseMove (const juce::MouseEvent& e)
{
    const auto* hit = hitAt (e.position);
    juce::String tip;

    if (hit != nullptr)
    {
        switch (hit->part)
        {
            case Part::favourite: tip = localised ("MenuMarkFavourite"); break;
            case Part::rating:
            {
                static const char* const keys[] = { textKey ("MenuMarkRating1"), textKey ("MenuMarkRating2"), textKey ("MenuMarkRating3"),
                                                     textKey ("MenuMarkRating4"), textKey ("MenuMarkRating5") };
                tip = localised (keys[juce::jlimit (1, 5, hit->value) - 1]);
                break;
            }
            case Part::reviewed: tip = localised ("MenuMarkReviewed"); break;
            case Part::hidden: tip = localised ("MenuMarkHidden"); break;
            case Part::tag: tip = localised ("MarksStripTagTip"); break;
            case Part::addTag: tip = localised ("MenuMarkTags"); break;
            case Part::suggestion: tip = localised ("MarksStripSuggestionTip"); break;
        }
    }

    setTooltip (tip);
}

void MarksStrip::mouseUp (const juce::MouseEvent& e)
{
    const auto* hit = hitAt (e.position);

    // mouseWasClicked() is false after a drag, so letting go of one over a part changes nothing.
    if (hit == nullptr || sounds.empty() || ! e.mouseWasClicked())
        return;

    auto* keeper = CollectionKeeper::getInstance();
    MarkChange change;

    switch (hit->part)
    {
        case Part::favourite: change = toggleChange (MarkFlag::favourite, marks); break;
        case Part::reviewed: change = toggleChange (MarkFlag::reviewed, marks); break;
        case Part::hidden: change = toggleChange (MarkFlag::hidden, marks); break;
        // Sounds with different ratings share 0, which no star has, so a click then sets the
        // star's rating for all of them.
        case Part::rating:
        {
            // A click on the rating they have already takes it away.
            change.rating = sharedRating() == hit->value ? 0 : hit->value;
            break;
        }
        // A click takes the tag off the whole selection, even if only some of the sounds have it.
        case Part::tag: change.removeTags.add (hit->tag); break;
        // The palette works on the view in focus rather than on sounds, and makes its own change,
        // so nothing is marked here.
        case Part::addTag: openTagPaletteInFocus(); return;
        case Part::suggestion:
        {
            // Only the sounds whose names brought up the tag, not the whole selection.
            const auto& suggested = suggestedFor[hit->tag];

            if (e.mods.isPopupMenu())
            {
                // Turned down for these sounds, never proposed again.
                if (auto* collection = keeper->get())
                    for (auto sound : suggested)
                        collection->reject (sound, hit->tag);

                // A rejection does not go through mark(), so the keeper is told here, once for the
                // whole loop.
                keeper->changedHere();
                return;
            }

            change.addTags.add (hit->tag);
            keeper->mark (suggested, change);
            return;
        }
    }

    // Flags, ratings and removed tags end here, for the whole selection; the other parts have
    // returned already.
    keeper->mark (sounds, change);
}

// Gives the strip's state as text in fixed English words: one part for each sound in marks, such
// as "favourite rating 4 #Bass", then the suggestions. A sound without marks still adds an empty
// part, so the semicolons keep count.
juce::String MarksStrip::describe() const
{
    juce::StringArray parts;

    for (const auto& [sound, m] : marks)
    {
        juce::StringArray s;
        if (m.favourite)
            s.add ("favourite");
        if (m.rating > 0)
            s.add ("rating " + juce::String (m.rating));
        if (m.reviewed)
            s.add ("reviewed");
        if (m.hidden)
            s.add ("hidden");
        for (const auto& tag : m.tags)
            s.add ("#" + tag);
        parts.add (s.joinIntoString (" "));
    }

    if (! suggestions.isEmpty())
        parts.add ("suggested " + suggestions.joinIntoString (", "));

    return parts.joinIntoString ("; ");
}
} // namespace ui
