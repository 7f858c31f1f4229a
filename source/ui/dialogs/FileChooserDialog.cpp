#include "ui/dialogs/FileChooserDialog.h"
#include "foundation/CurrentLanguageModel.h"
#include "ui/platform/ModalLoop.h"
#include "ui/style/DefaultLookAndFeel.h"

namespace ui
{
namespace
{
// Where the file last chosen in the built-in chooser lay, for this run: the next one opens there,
// and the first in the home folder rather than wherever the program happened to be started from,
// as the desktop's own dialogs do.
juce::File& lastFolder()
{
    static juce::File folder;
    return folder;
}

juce::File startingFolder()
{
    return lastFolder().isDirectory() ? lastFolder() : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File remembered (const juce::File& chosen)
{
    if (chosen != juce::File())
        lastFolder() = chosen.getParentDirectory();

    return chosen;
}

int flagsFor (bool save, bool folder)
{
    return (folder ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles)
           | (save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                   : juce::FileBrowserComponent::openMode);
}

/** The framework's chooser, which opens with the focus on nothing: a name to save under is
    typed at once, and a file to open is picked from the list. */
struct ChooserBox : juce::FileChooserDialogBox
{
    ChooserBox (const juce::String& title, juce::FileBrowserComponent& b, bool save)
        : juce::FileChooserDialogBox (title, {}, b, save, juce::Colour (0xff333333), nullptr), browser (b), saving (save)
    {
    }

    void focusGained (FocusChangeType) override
    {
        for (auto* child : browser.getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && saving && field->isShowing())
                return field->grabKeyboardFocus();

        browser.grabKeyboardFocus();
    }

    juce::FileBrowserComponent& browser;
    const bool saving;
};

juce::File runBuiltInChooser (bool save, bool folder, const juce::String& title, const juce::String& patterns)
{
    const int flags = flagsFor (save, folder);

    x47263_ui::DefaultLookAndFeel lookAndFeel;
    juce::WildcardFileFilter filter (patterns, {}, {});
    juce::FileBrowserComponent browser (flags, startingFolder(), &filter, nullptr);
    ChooserBox box (title, browser, save);

    // The dark scheme of the program's dialogs, down to the file list and the path box (the
    // browser reads these when its look and feel is set).
    for (const auto& [id, argb] : { std::pair<int, juce::uint32> { juce::ListBox::backgroundColourId, 0xff1a1a1au },
                                    { juce::DirectoryContentsDisplayComponent::textColourId, 0xffd3d3d3u },
                                    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff666666u },
                                    { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, 0xffffffffu },
                                    { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, 0xff111111u },
                                    { juce::FileBrowserComponent::currentPathBoxTextColourId, 0xffd3d3d3u },
                                    { juce::FileBrowserComponent::currentPathBoxArrowColourId, 0xffd3d3d3u },
                                    { juce::FileBrowserComponent::filenameBoxBackgroundColourId, 0xff111111u },
                                    { juce::FileBrowserComponent::filenameBoxTextColourId, 0xffd3d3d3u },
                                    { juce::Label::textColourId, 0xffd3d3d3u },
                                    { juce::AlertWindow::backgroundColourId, 0xff333333u },
                                    { juce::AlertWindow::textColourId, 0xffffffffu },
                                    { juce::AlertWindow::outlineColourId, 0xff666666u } })
        lookAndFeel.setColour (id, juce::Colour (argb));

    box.setLookAndFeel (&lookAndFeel);

    // The chooser's own question before a file is replaced is made with the default look and
    // feel; it is this one while the chooser is open, with the typeface start-up chose.
    lookAndFeel.setDefaultSansSerifTypefaceName (x47263_application::CurrentLanguageModel::getInstance()->defaultFontName);
    auto& previousDefault = juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    box.centreWithDefaultSize (nullptr);
    const bool chosen = runModalLoop (box) != 0;
    box.setVisible (false);
    juce::LookAndFeel::setDefaultLookAndFeel (&previousDefault);
    box.setLookAndFeel (nullptr);
    return chosen ? browser.getSelectedFile (0) : juce::File();
}

juce::File runChooser (bool save, bool folder, const juce::String& title, const juce::String& patterns)
{
    if (! juce::FileChooser::isPlatformDialogAvailable())
        return remembered (runBuiltInChooser (save, folder, title, patterns));

    // No starting file: given a folder, the framework would hand zenity the folder's name as the
    // file to select; without one, zenity and kdialog open in the home folder.
    // Waited for here rather than in the framework's modal loop, which looks for messages every
    // millisecond; the framework still looks whether the dialog program ended ten times a second.
    juce::FileChooser chooser (title, {}, patterns, true);
    const int flags = flagsFor (save, folder);
    bool finished = false;
    chooser.launchAsync (flags, [&finished] (const juce::FileChooser&) { finished = true; });
    runMessageLoopUntil ([&finished] { return finished; });
    return finished ? chooser.getResult() : juce::File();
}
} // namespace

juce::File runFileChooser (bool save, const juce::String& title, const juce::String& patterns)
{
    return runChooser (save, false, title, patterns);
}

juce::File runFolderChooser (const juce::String& title) { return runChooser (false, true, title, {}); }
} // namespace ui
