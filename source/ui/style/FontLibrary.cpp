/*
 * Keeps the program's fonts under names and chooses the typeface family they are made from.
 * registerNamedFonts fills the map from a table of size steps, so it has to run before getFont or
 * setFontHeight can find those names. The two choosing functions walk a list of families, ordered
 * by language, and take the first one installed.
 */
#include "ui/style/FontLibrary.h"
#include "ui/style/TypefacePreferences.h"

#include <cstdio>

namespace ui
{
FontLibrary::FontLibrary() : defaultFont (makeFont (sizeSteps[3])) {}

const juce::StringArray& FontLibrary::listFontNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const juce::StringArray names { "ProgramListSlot", "ProgramListName", "ProgramListVco1", "ProgramListVco2",
                                           "ProgramListScale", "ProgramListRepeat", "ProgramListAuthor", "PresetListItemProgram" };
    return names;
}

juce::Font FontLibrary::makeFont (float height, bool bold) const
{
    return juce::Font (typefaceName, height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font FontLibrary::getFont (const juce::String& name) const
{
    const auto it = fonts.find (name);

    if (it != fonts.end())
        return it->second;

    // A missing name is reported but not fatal: the caller gets the default font. The flush makes
    // the message appear at once even when the output is a pipe.
    std::printf ("Font not found: %s\n", name.toRawUTF8());
    std::fflush (stdout);
    return defaultFont;
}

void FontLibrary::setFont (const juce::String& name, const juce::Font& font)
{
    fonts.emplace (name, font);
}

void FontLibrary::setFontHeight (const juce::String& name, float height)
{
    const auto it = fonts.find (name);

    if (it == fonts.end())
    {
        std::printf ("Font not found: %s\n", name.toRawUTF8());
        std::fflush (stdout);
        return;
    }

    // Typeface and style stay as they were. getFont hands out copies, so a font fetched earlier
    // keeps its old height until it is fetched again.
    it->second.setHeight (height);
}

void FontLibrary::registerNamedFonts()
{
    // step is an index into sizeSteps, not a height; step 3 gives the size of the default font.
    struct Entry
    {
        const char* name;
        int step;
        bool bold;
    };

    static constexpr Entry entries[] = {
        { "ProgramListSlot", 2, true },    { "ProgramListName", 3, false },   { "ProgramListVco1", 2, false },
        { "ProgramListVco2", 2, false },   { "ProgramListScale", 2, false },  { "ProgramListRepeat", 2, false },
        { "ProgramListAuthor", 2, false }, { "PresetListItemProgram", 2, false }, { "PopupMenu", 2, false },
        { "TextButton", 2, false },        { "ImageTextButton", 1, false },   { "Label", 2, false },
        { "AlertWindow", 2, false },       { "AlertWindowTitle", 3, false },  { "AlertWindowMessage", 2, false },
        { "DialogText", 4, false },        { "MidiCommunicationDialogStatus", 4, false }, { "HeaderButton", 2, true },
    };

    for (const auto& e : entries)
        setFont (e.name, makeFont (sizeSteps[e.step], e.bold));
}

juce::StringArray typefacePreferences (bool japanese)
{
    // Proportional faces first: they set Latin letters naturally and keep the menu titles
    // within their fixed widths.
    static const juce::StringArray cjk { "Noto Sans CJK JP", "IPAPGothic", "TakaoPGothic", "IPAGothic", "VL Gothic" };
    // Liberation Sans has the metrics of the preferred typeface, so texts fit where it would.
    static const juce::StringArray latin { "Liberation Sans", "DejaVu Sans", "Noto Sans", "FreeSans" };

    // The other language's faces follow at the end, so a machine with only those still finds one.
    // In Japanese that makes the preferred face, five CJK ones and then four Latin ones.
    juce::StringArray order { FontLibrary::preferredTypeface };
    order.addArray (japanese ? cjk : latin);
    order.addArray (japanese ? latin : cjk);
    return order;
}

juce::String FontLibrary::chooseTypeface (const juce::StringArray& installed, bool japanese)
{
    // Case is ignored in the comparison, but the name returned is spelled as in the list.
    for (const auto& name : typefacePreferences (japanese))
        if (installed.contains (name, true))
            return name;

    return juce::Font::getDefaultSansSerifFontName();
}
// Searches in the other language's order, to cover letters the main face may lack. In English with
// Liberation Sans and IPAGothic installed, the first is the chosen face and the second its
// fallback.
juce::String FontLibrary::chooseFallbackTypeface (const juce::StringArray& installed, bool japanese)
{
    // The preferred face is left out: it is the chosen one wherever it is installed.
    for (const auto& name : typefacePreferences (! japanese))
        if (name != preferredTypeface && installed.contains (name, true))
            return name;

    // Reached when none of the listed faces but perhaps the preferred one is installed; the
    // fallback is then the chosen family itself.
    return chooseTypeface (installed, japanese);
}
} // namespace ui
