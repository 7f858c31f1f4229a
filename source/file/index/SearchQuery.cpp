/*
 * Turns the text of a search into a SearchQuery and back again. parse() cuts the text into tokens
 * with tokensOf(), sorts each by its prefix into a filter, a plain word or the unknown list, and
 * joins the words with single spaces. toText() writes the filters in a fixed order with the words
 * last; unknown terms are not written back.
 */
#include "file/index/SearchQuery.h"

namespace file::index
{
namespace
{
/** Splits on white space; a double quote keeps spaces until the next one. */
juce::StringArray tokensOf (const juce::String& text)
{
    // Quotes stay in the token, so parse() still sees the prefix and its quoted value as one
    // piece: tag:"slow pad" warm gives tag:"slow pad" and warm. A quote left open runs to the end
    // of the text.
    juce::StringArray tokens;
    juce::String current;
    bool quoted = false, any = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '"')
        {
            quoted = ! quoted;
            any = true;
            current << juce::String::charToString (c);
        }
        else if (! quoted && juce::CharacterFunctions::isWhitespace (c))
        {
            if (any)
                tokens.add (current);
            current.clear();
            any = false;
        }
        else
        {
            current << juce::String::charToString (c);
            any = true;
        }
    }

    if (any)
        tokens.add (current);

    return tokens;
}

juce::String unquoted (const juce::String& text) { return text.removeCharacters ("\"").trim(); }

juce::String quotedIfNeeded (const juce::String& text) { return text.containsAnyOf (" \t,") ? "\"" + text + "\"" : text; }
} // namespace

SearchQuery SearchQuery::parse (const juce::String& text)
{
    SearchQuery query;
    juce::StringArray words;

    for (const auto& token : tokensOf (text))
    {
        const auto lower = token.toLowerCase();

        if (lower.startsWith ("tag:"))
        {
            juce::StringArray group;
            // The quotes go before the split, so a comma inside them still separates: tag:"slow
            // pad,bass" gives the group slow pad, bass. The name is cut from the token and not
            // from its lower-case copy, which keeps the user's capitals.
            group.addTokens (unquoted (token.substring (4)), ",", {});
            group.trim();
            group.removeEmptyStrings();
            group.removeDuplicates (true);

            if (group.isEmpty())
                query.unknown.add (token);
            else
                query.tagGroups.push_back (group);
        }
        else if (lower.startsWith ("is:"))
        {
            const auto what = lower.substring (3);

            if (what == "favourite" || what == "favorite")
                query.favourite = true;
            else if (what == "hidden")
                query.hidden = true;
            else if (what == "reviewed")
                query.reviewed = true;
            else
                query.unknown.add (token);
        }
        else if (lower.startsWith ("rating"))
        {
            const auto value = lower.substring (6);
            // For rating>=4 the value is >=4 and the number 4. One digit from 1 to 5 is accepted,
            // so rating>=0 and rating>=10 are reported as unknown; a later rating replaces an
            // earlier one.
            const auto number = value.substring (2);

            if (value.startsWith (">=") && number.length() == 1 && number.containsOnly ("12345"))
                query.minimumRating = number.getIntValue();
            else if (value.isEmpty())
                words.add (token); // the word itself
            else
                query.unknown.add (token);
        }
        else
        {
            words.add (unquoted (token));
        }
    }

    words.removeEmptyStrings();
    query.words = words.joinIntoString (" ");
    return query;
}

juce::String SearchQuery::toText() const
{
    juce::StringArray terms;

    if (favourite)
        terms.add ("is:favourite");
    if (reviewed)
        terms.add ("is:reviewed");
    if (hidden)
        terms.add ("is:hidden");
    if (minimumRating > 0)
        terms.add ("rating>=" + juce::String (minimumRating));

    for (const auto& group : tagGroups)
    {
        juce::StringArray names;
        for (const auto& name : group)
            names.add (name);
        // The quotes go round the whole list, not each name, which parse() reads back as the same
        // group.
        terms.add ("tag:" + quotedIfNeeded (names.joinIntoString (",")));
    }

    if (words.isNotEmpty())
        terms.add (words);

    return terms.joinIntoString (" ");
}
} // namespace file::index
