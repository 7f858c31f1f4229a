#pragma once

#include "foundation/Singleton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

namespace ui
{
/** The named fonts every view draws with, all in one typeface. */
class FontLibrary : public Singleton<FontLibrary>,
                    public juce::DeletedAtShutdown
{
public:
    FontLibrary();

    /** Heights of the six size steps, smallest first. */
    static constexpr float sizeSteps[6] = { 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.0f };

    /** The fonts of the program list, whose height follows the list's row height. */
    static const juce::StringArray& listFontNames();

    const juce::String& getTypefaceName() const noexcept { return typefaceName; }
    void setTypefaceName (const juce::String& name) { typefaceName = name; }

    const juce::Font& getDefaultFont() const noexcept { return defaultFont; }
    void setDefaultFont (const juce::Font& font) { defaultFont = font; }

    /** A plain or bold font of the library's typeface. */
    juce::Font makeFont (float height, bool bold = false) const;

    /** The named font; an unknown name prints a line and gives the default font. */
    juce::Font getFont (const juce::String& name) const;

    /** Adds a font under a name that is not there yet; an existing entry is kept. */
    void setFont (const juce::String& name, const juce::Font& font);

    void setFontHeight (const juce::String& name, float height);

    bool hasFont (const juce::String& name) const { return fonts.count (name) != 0; }

    /** Registers the program's named fonts with their start-up heights. */
    void registerNamedFonts();

    /** The typeface to use: the preferred one when installed, otherwise an installed one
        that covers the language (Japanese needs a CJK typeface, which also has Latin). */
    static juce::String chooseTypeface (const juce::StringArray& installed, bool japanese);

    /** The face for the letters the chosen one lacks (the framework falls back to it letter by
        letter): the other language's, so a Japanese name shows in the English interface. */
    static juce::String chooseFallbackTypeface (const juce::StringArray& installed, bool japanese);

    static constexpr const char* preferredTypeface = "Arial Unicode MS";

private:
    juce::String typefaceName { preferredTypeface };
    juce::Font defaultFont;
    std::map<juce::String, juce::Font> fonts;
};
} // namespace ui
