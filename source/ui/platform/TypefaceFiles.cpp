#include "ui/platform/TypefaceFiles.h"

#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <juce_graphics/juce_graphics.h>

namespace ui
{
namespace
{
// What the framework's font scan reads (it leaves out font collections such as .ttc).
constexpr const char* readableExtensions = "ttf;otf;pfb;pcf";

/** What the choice depends on: the lists asked for, and fontconfig's caches, which change
    whenever fonts are installed or removed. */
juce::String stampFor (const std::vector<juce::StringArray>& familyLists)
{
    juce::String stamp;

    for (const auto& list : familyLists)
        stamp << list.joinIntoString (",") << "\n";

    for (const auto& folder : { juce::File ("/var/cache/fontconfig"), TypefaceFiles::userCacheFolder().getChildFile ("fontconfig") })
        stamp << folder.getFullPathName() << " " << folder.getLastModificationTime().toMilliseconds() << "\n";

    return stamp;
}

juce::Array<juce::File> readableFilesOf (FcConfig* config, const juce::String& family)
{
    juce::Array<juce::File> files;
    auto* pattern = FcPatternCreate();
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
    auto* objects = FcObjectSetBuild (FC_FILE, nullptr);

    if (auto* fonts = FcFontList (config, pattern, objects))
    {
        for (int i = 0; i < fonts->nfont; ++i)
        {
            FcChar8* path = nullptr;

            if (FcPatternGetString (fonts->fonts[i], FC_FILE, 0, &path) == FcResultMatch)
                if (const juce::File file (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (path))); file.hasFileExtension (readableExtensions))
                    files.addIfNotAlreadyThere (file);
        }

        FcFontSetDestroy (fonts);
    }

    FcObjectSetDestroy (objects);
    FcPatternDestroy (pattern);
    return files;
}

juce::Array<juce::File> chooseFiles (const std::vector<juce::StringArray>& familyLists)
{
    juce::Array<juce::File> files;
    auto* config = FcInitLoadConfigAndFonts();

    if (config == nullptr)
        return files;

    for (const auto& list : familyLists)
    {
        for (const auto& family : list)
        {
            if (const auto found = readableFilesOf (config, family); ! found.isEmpty())
            {
                for (const auto& file : found)
                    files.addIfNotAlreadyThere (file);

                break;
            }
        }
    }

    FcConfigDestroy (config);
    return files;
}

bool isWhole (const juce::File& folder, const juce::String& stamp)
{
    if (folder.getChildFile ("stamp").loadFileAsString() != stamp)
        return false;

    const auto links = folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    int fonts = 0;

    for (const auto& link : links)
    {
        if (link.getFileName() == "stamp")
            continue;

        if (! link.getLinkedTarget().existsAsFile())
            return false;

        ++fonts;
    }

    return fonts > 0;
}
} // namespace

juce::File TypefaceFiles::prepareFolder (const juce::File& cacheFolder, const std::vector<juce::StringArray>& familyLists)
{
    const auto folder = cacheFolder.getChildFile ("typefaces");

    if (isWhole (folder, stampFor (familyLists)))
        return folder;

    const auto files = chooseFiles (familyLists);

    if (files.isEmpty())
        return {};

    // Taken after fontconfig ran: it may have written its user cache just now.
    const auto stamp = stampFor (familyLists);

    // Built beside the old one and swapped in whole, so that a folder in use is never half made.
    const auto fresh = cacheFolder.getNonexistentChildFile ("typefaces-new", {}, false);

    if (! fresh.createDirectory())
        return {};

    bool made = true;

    for (int i = 0; i < files.size() && made; ++i)
        made = files[i].createSymbolicLink (fresh.getChildFile (juce::String (i) + "-" + files[i].getFileName()), false);

    made = made && fresh.getChildFile ("stamp").replaceWithText (stamp, false, false, "\n");

    if (! made || ! (folder.deleteRecursively (false) && fresh.moveFileTo (folder)))
    {
        fresh.deleteRecursively (false);
        return {};
    }

    return folder;
}

juce::File TypefaceFiles::userCacheFolder()
{
    const char* variable = std::getenv ("XDG_CACHE_HOME");

    return variable != nullptr && juce::File::isAbsolutePath (variable)
               ? juce::File (variable)
               : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
}

void TypefaceFiles::useFolderForFrameworkFonts (const juce::File& folder)
{
    // The variable is a list split at these.
    if (! folder.isDirectory() || folder.getFullPathName().containsAnyOf (";,"))
        return;

    // The framework reads its font folders from this variable once, when it first needs a
    // font; it is set only for that moment, so that no program started from here inherits it.
    ::setenv ("JUCE_FONT_PATH", folder.getFullPathName().toRawUTF8(), 1);
    juce::Font::findAllTypefaceNames();
    ::unsetenv ("JUCE_FONT_PATH");
}
} // namespace ui
