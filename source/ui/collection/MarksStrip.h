#pragma once

#include "data/LibraryDocument.h"
#include "foundation/SelectedProgramStatus.h"
#include "ui/collection/CollectionKeeper.h"

namespace ui
{
/** Under the table: the marks of the selected programs' sounds, each one a click to change
    (the star, the five rating stars, reviewed, hidden), their tags, and tags suggested by the
    names that a click accepts and a right click turns down for good. */
class MarksStrip : public juce::Component,
                   public juce::SettableTooltipClient,
                   private CollectionListener,
                   private SelectedProgramStatusObserver,
                   private data::DataChangeObserver
{
public:
    /** Shows and changes the marks of the table's selected slots. */
    MarksStrip();
    ~MarksStrip() override;

    static constexpr int preferredHeight = 26;

    void paint (juce::Graphics&) override;
    void resized() override { layOut(); }
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;

    /** What is shown, by kind; for tests. */
    juce::String describe() const;

private:
    enum class Part
    {
        favourite,
        rating,
        reviewed,
        hidden,
        tag,
        suggestion,
        addTag
    };

    struct Hit
    {
        juce::Rectangle<float> area;
        Part part;
        int value = 0;          ///< the rating a star sets
        juce::String tag;       ///< the tag of a tag or suggestion
    };

    void collectionChanged() override { refresh(); }
    void selectedProgramStatusChanged() override { refresh(); }
    void dataChanged() override { refresh(); }
    void refresh();
    void layOut();
    const Hit* hitAt (juce::Point<float> position) const;
    /** The rating every selected sound has; 0 when they differ or have none, -1 for none selected. */
    int sharedRating() const;

    std::vector<file::collection::Sound> sounds;
    std::map<file::collection::Sound, file::collection::Marks> marks;
    juce::StringArray suggestions;
    std::map<juce::String, std::vector<file::collection::Sound>> suggestedFor; ///< by tag: the sounds whose names suggest it
    std::vector<Hit> hits;
};

/** Tags the words of a name suggest, by the rules in the preferences ("Word=Tag" per line;
    the standard ones when none are set), less the ones given. */
juce::StringArray suggestedTags (const juce::String& name, const juce::StringArray& rules, const juce::StringArray& present);

/** The standard rules: Bass, Pad, Lead, Pluck, Keys, Brass, Bell, FX, Drum, Arp. */
juce::StringArray standardSuggestionRules();

/** The rules in the preferences: the standard ones until the user sets some; none when the
    user emptied them. */
juce::StringArray tagSuggestionRules();
void setTagSuggestionRules (const juce::StringArray& rules);

/** The rules as one line for a text field ("Bass, Pad, Saw=Lead"), and back: commas or line
    ends between rules, blanks dropped. */
juce::String rulesAsText (const juce::StringArray& rules);
juce::StringArray rulesFromText (const juce::String& text);
} // namespace ui
