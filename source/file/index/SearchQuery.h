#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace file::index
{
/** A search as the user types it: words, and terms that filter by the collection's marks.
    tag:NAME (tag:"two words"; tag:a,b for either), is:favourite, is:hidden, is:reviewed,
    rating>=N. Hidden sounds are left out unless is:hidden asks for them. */
struct SearchQuery
{
    juce::String words;                      ///< what is searched in names, authors and comments
    bool favourite = false, hidden = false, reviewed = false;
    int minimumRating = 0;                   ///< 0: any
    std::vector<juce::StringArray> tagGroups; ///< every group must match; one tag of a group will do
    juce::StringArray unknown;               ///< terms not understood, to be reported

    static SearchQuery parse (const juce::String& text);

    /** True when a term narrows the search beyond the words. */
    bool hasFilters() const noexcept { return favourite || hidden || reviewed || minimumRating > 0 || ! tagGroups.empty(); }
    bool isEmpty() const { return words.isEmpty() && ! hasFilters(); }

    /** The terms back as text, words last (what a chip adds to the field). */
    juce::String toText() const;
};
} // namespace file::index
