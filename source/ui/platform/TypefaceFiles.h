#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace ui
{
/** The font files of the typefaces the program draws with. On Linux the framework opens every
    installed font file before it draws its first letter (most of a launch on a desktop with a
    few hundred fonts). Pointed at a folder of links to the few files the program uses, it
    reads those alone. The files are looked up through fontconfig once; the folder in the
    cache then stands for the choice until fontconfig's own cache changes (fonts installed or
    removed). */
struct TypefaceFiles
{
    /** The first family of each list that is installed in a form the framework reads
        (TrueType, OpenType, Type 1), as links in a folder under the cache folder; an empty
        File when no list has an installed family. */
    static juce::File prepareFolder (const juce::File& cacheFolder, const std::vector<juce::StringArray>& familyLists);

    /** Makes the framework's font list from the prepared folder alone. Without one it scans
        every font as it always does. Call before anything draws text. */
    static void useFolderForFrameworkFonts (const juce::File& folder);

    /** $XDG_CACHE_HOME, normally ~/.cache. */
    static juce::File userCacheFolder();
};
} // namespace ui
