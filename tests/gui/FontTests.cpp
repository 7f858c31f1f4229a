/*
 * Checks how fonts are registered, sized and chosen, and that Japanese text comes out as real
 * glyphs and real button labels. The first test uses a library of its own; later ones work on
 * process-wide state: the shared font library, the preferences, the LANG variable, the framework's
 * translations and its default look. A test that changes the row height, the language or the
 * translations sets them back at its end, because the tests after it run in the same process.
 * Typeface checks start from the families installed on the machine, so expected names are worked
 * out at run time wherever real fonts are used.
 */
#include "application/ApplicationServices.h"
#include "application/FrameworkTranslations.h"
#include "foundation/CurrentLanguageModel.h"
#include "application/PreferencesActions.h"
#include "application/PreferencesData.h"
#include "support/TestSupport.h"
#include "ui/platform/TypefaceFiles.h"
#include "ui/style/FontLibrary.h"
#include "ui/style/TypefacePreferences.h"

#include <gtest/gtest.h>

using ui::FontLibrary;

TEST (FontLibrary, NamedFontsAndTheirHeights)
{
    // A library local to this test, so the height and default font changed below do not reach the
    // shared instance.
    FontLibrary fonts;
    fonts.registerNamedFonts();

    struct Case
    {
        const char* name;
        float height;
        bool bold;
    };

    const Case cases[] = {
        { "ProgramListSlot", 16, true },     { "ProgramListName", 18, false },  { "ImageTextButton", 14, false },
        { "AlertWindowTitle", 18, false },   { "DialogText", 20, false },       { "MidiCommunicationDialogStatus", 20, false },
        { "HeaderButton", 16, true },        { "PresetListItemProgram", 16, false }, { "PopupMenu", 16, false },
    };

    for (const auto& c : cases)
    {
        // Asked before getFont, which answers an unknown name with the default font: a missing
        // registration would otherwise show up only as a puzzling height.
        ASSERT_TRUE (fonts.hasFont (c.name)) << c.name;
        const auto font = fonts.getFont (c.name);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.name;
        EXPECT_EQ (font.isBold(), c.bold) << c.name;
        EXPECT_EQ (font.getTypefaceName(), fonts.getTypefaceName()) << c.name;
    }

    // The first registration of a name wins; a height change reaches the kept font.
    fonts.setFont ("DialogText", fonts.makeFont (12));
    // The second registration asked for 12, yet the font still has the 20 from the table above.
    EXPECT_FLOAT_EQ (fonts.getFont ("DialogText").getHeight(), 20);
    fonts.setFontHeight ("DialogText", 13);
    EXPECT_FLOAT_EQ (fonts.getFont ("DialogText").getHeight(), 13);

    // Unknown names: the default font, nothing added.
    fonts.setDefaultFont (fonts.makeFont (16));
    // The 16 comes from the default font set just before, since the name itself has no entry.
    EXPECT_FLOAT_EQ (fonts.getFont ("NoSuchFont").getHeight(), 16);
    fonts.setFontHeight ("NoSuchFont", 30);
    EXPECT_FALSE (fonts.hasFont ("NoSuchFont"));
}

TEST (FontLibrary, ListFontsFollowTheRowHeight)
{
    testing_support::TemporaryFolder folder;
    auto* prefs = x47263_preferences::PreferencesData::getInstance();
    auto* fonts = FontLibrary::getInstance();
    fonts->registerNamedFonts();
    // The 25 is used only when no row height has been stored yet.
    const int rowHeightBefore = prefs->getInt ("ProgramListHeight", 25);

    // Each pair is a row height and the font height it leads to, three fifths of the row in whole
    // units: 25 gives 15, and 27 gives 16.2, kept as 16.
    for (const auto& [rowHeight, fontHeight] : { std::pair { 25, 15 }, { 27, 16 }, { 50, 30 }, { 17, 10 } })
    {
        // The new height has to be stored first, because applyProgramListHeight takes no argument
        // and works from the preference.
        prefs->setInt ("ProgramListHeight", rowHeight);
        x47263_preferences::applyProgramListHeight();

        for (const auto& name : FontLibrary::listFontNames())
            EXPECT_FLOAT_EQ (fonts->getFont (name).getHeight(), (float) fontHeight) << name << " at " << rowHeight;

        EXPECT_FLOAT_EQ (fonts->getFont ("DialogText").getHeight(), 20) << "other fonts keep their height";
    }

    // The tests after this one lay the table out with the row height they started with.
    prefs->setInt ("ProgramListHeight", rowHeightBefore);
    // Storing the old value is not enough: the shared fonts keep the last height tried until it is
    // applied again. The checks in the loop are EXPECTs, so a mismatch there does not skip this
    // step.
    x47263_preferences::applyProgramListHeight();
}

TEST (FontLibrary, TypefaceChoice)
{
    // The flag asks for a Japanese typeface when true. The order of preference decides, not the
    // order of the installed names: IPAPGothic beats IPAGothic although it is listed second, and
    // without the flag Liberation Sans beats DejaVu Sans in the same way.
    EXPECT_EQ (FontLibrary::chooseTypeface ({ "DejaVu Sans", "Arial Unicode MS", "IPAGothic" }, true), "Arial Unicode MS");
    EXPECT_EQ (FontLibrary::chooseTypeface ({ "DejaVu Sans", "IPAGothic" }, true), "IPAGothic");
    EXPECT_EQ (FontLibrary::chooseTypeface ({ "IPAGothic", "IPAPGothic" }, true), "IPAPGothic");
    EXPECT_EQ (FontLibrary::chooseTypeface ({ "DejaVu Sans", "IPAGothic" }, false), "DejaVu Sans");
    EXPECT_EQ (FontLibrary::chooseTypeface ({ "DejaVu Sans", "Liberation Sans" }, false), "Liberation Sans");
    // A Japanese face is still taken for the English interface when nothing else is installed.
    EXPECT_EQ (FontLibrary::chooseTypeface ({ "IPAGothic" }, false), "IPAGothic");
}

// The framework reads only the files in this folder; each must be a face of a chosen family.
TEST (FontLibrary, TypefaceFolderHoldsTheChosenFamiliesAndIsKept)
{
    testing_support::TemporaryFolder cache;
    // Both languages are prepared together, English first, so one folder serves either interface.
    const std::vector<juce::StringArray> lists { ui::typefacePreferences (false), ui::typefacePreferences (true) };
    const auto installed = juce::Font::findAllTypefaceNames();

    const auto folder = ui::TypefaceFiles::prepareFolder (cache.folder, lists);
    ASSERT_TRUE (folder.isDirectory());

    // Gives the families really found in the folder. Each font is loaded from the bytes of the
    // link's target and asked for its name, so the result does not depend on what the links are
    // called.
    const auto families = [] (const juce::File& f) {
        juce::StringArray names;

        for (const auto& link : f.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        {
            juce::MemoryBlock data;

            // The stamp is no font and is passed over. A link whose target cannot be read, or does
            // not load as a typeface, adds no name.
            if (link.getFileName() != "stamp" && link.getLinkedTarget().loadFileAsData (data))
                if (auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()))
                    names.addIfNotAlreadyThere (typeface->getName());
        }

        return names;
    };

    juce::StringArray expected { FontLibrary::chooseTypeface (installed, false), FontLibrary::chooseTypeface (installed, true) };
    // One family can be the choice for both languages, for example when only IPAGothic is
    // installed, while the lambda reports each family once.
    expected.removeDuplicates (false);
    auto found = families (folder);
    // StringArray compares in order, and neither the directory listing nor the pair of choices has
    // an order worth checking.
    found.sort (false);
    expected.sort (false);
    EXPECT_EQ (found, expected) << "the families a full scan would choose, and no other";

    // A later launch takes the folder as it is; a link whose file went is a reason to look again.
    const auto marker = folder.getChildFile ("kept");
    // The marker belongs to no font, so it survives only as long as the folder is left alone. That
    // makes a rebuild visible even though the returned path is the same.
    ASSERT_TRUE (marker.create());
    EXPECT_EQ (ui::TypefaceFiles::prepareFolder (cache.folder, lists), folder);
    EXPECT_TRUE (marker.exists());

    // The target gone.ttf is never created, so this link dangles from the start.
    ASSERT_TRUE (cache.folder.getChildFile ("gone.ttf").createSymbolicLink (folder.getChildFile ("9-gone.ttf"), false));
    EXPECT_EQ (ui::TypefaceFiles::prepareFolder (cache.folder, lists), folder);
    // The marker is gone, so the folder was built anew, and the next check shows that the same
    // families came back.
    EXPECT_FALSE (marker.exists());
    EXPECT_EQ (families (folder), found);

    // With none of the families installed the framework scans as it always did.
    EXPECT_EQ (ui::TypefaceFiles::prepareFolder (cache / "other", { { "No Such Typeface" } }), juce::File());
}

TEST (FontLibrary, JapaneseTypefaceHasRealGlyphs)
{
    const auto name = FontLibrary::chooseTypeface (juce::Font::findAllTypefaceNames(), true);
    const juce::Font font (name, 16.0f, juce::Font::plain);
    const auto text = juce::String::fromUTF8 ("キャンセル元に戻す");

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getTypefacePtr()->getGlyphPositions (text, glyphs, offsets);

    // One glyph for each character: the nine characters of the text must give nine glyph numbers.
    ASSERT_EQ (glyphs.size(), text.length()) << name;
    // Glyph 0 is the missing-glyph slot in TrueType and OpenType fonts, so a usable character has
    // a number above it.
    for (auto glyph : glyphs)
        EXPECT_GT (glyph, 0) << "missing glyph in " << name;
}

// A Japanese author or name in the English interface is drawn with real glyphs, letter by letter
// from the fallback face: two different letters look different (a missing glyph draws the same
// box or nothing for both), and Latin letters keep the interface's own face.
TEST (FontLibrary, JapaneseLettersInTheEnglishInterfaceHaveGlyphs)
{
    // Kept so that the language can be put back at the end. LANG must be changed before
    // startLanguageAndFonts, which sets up the language and the fonts for the whole process.
    const auto savedLang = juce::SystemStats::getEnvironmentVariable ("LANG", {});
    ::setenv ("LANG", "C.UTF-8", 1);
    x47263_application::ApplicationServices::startLanguageAndFonts();
    ASSERT_FALSE (x47263_application::CurrentLanguageModel::getInstance()->isJapanese());

    const auto font = FontLibrary::getInstance()->makeFont (24.0f);
    // Draws in white on a cleared, transparent image, so any opacity in the result comes from the
    // letters alone. The baseline at 26 leaves room for the 24 high font within 32 rows.
    const auto picture = [&font] (const juce::String& text) {
        juce::Image image (juce::Image::ARGB, 64, 32, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, 2, 26);
        return image;
    };
    // Counts the pixels that are more than half opaque, which leaves out the faint edges of
    // antialiasing.
    const auto inkOf = [] (const juce::Image& image) {
        int ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        return ink;
    };
    // Stops at the first unequal pixel. Both images must have the same size, as those from the
    // picture lambda do.
    const auto differ = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    const auto yama = picture (juce::String::fromUTF8 ("\xe5\xb1\xb1"));
    const auto ta = picture (juce::String::fromUTF8 ("\xe7\x94\xb0"));
    EXPECT_GT (inkOf (yama), 20);
    EXPECT_GT (inkOf (ta), 20);
    EXPECT_TRUE (differ (yama, ta)) << "both letters drawn as the same box";
    // One letter of a font 24 high would not normally reach 30, so both have to advance the line.
    EXPECT_GT (font.getStringWidth (juce::String::fromUTF8 ("\xe5\xb1\xb1\xe7\x94\xb0")), 30.0f) << "the letters take their room";
    // If both names were the same, the letters above would say nothing about falling back to a
    // second face.
    EXPECT_NE (juce::Font::getFallbackFontName(), FontLibrary::getInstance()->getTypefaceName());

    // An empty value stands for a variable that was not set, so it is removed rather than set to
    // nothing. The language and fonts are then started again to follow it.
    if (savedLang.isNotEmpty())
        ::setenv ("LANG", savedLang.toRawUTF8(), 1);
    else
        ::unsetenv ("LANG");
    x47263_application::ApplicationServices::startLanguageAndFonts();
}

TEST (FrameworkDialogs, JapaneseCancelButton)
{
    // Installed before the box is made, because a button takes its text when it is created.
    application::installJapaneseFrameworkTranslations();
    const auto typeface = FontLibrary::chooseTypeface (juce::Font::findAllTypefaceNames(), true);
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (typeface);

    // The empty button texts make the framework use its own labels, the ones that get translated.
    // Passing a callback makes the call return at once instead of waiting for an answer, so the
    // test can inspect the open box.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Zundra QX Librarian",
                                        juce::String::fromUTF8 ("変更を破棄しますか？"), {}, {}, nullptr,
                                        juce::ModalCallbackFunction::create ([] (int) {}));
    testing_support::pumpMessages (300);

    juce::AlertWindow* alert = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            alert = w;

    ASSERT_NE (alert, nullptr);

    juce::StringArray buttonTexts;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttonTexts.add (button->getButtonText());

    EXPECT_TRUE (buttonTexts.contains (juce::String::fromUTF8 ("キャンセル"))) << buttonTexts.joinIntoString ("|");

    const auto shots = juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
    shots.createDirectory();
    juce::FileOutputStream out (shots.getChildFile ("framework-dialog-ja.png"));
    // JUCE opens an existing file for appending. Going back to the start and cutting the file
    // there keeps a picture from an earlier run from staying in front of the new one.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (alert->createComponentSnapshot (alert->getLocalBounds()), out);

    // The box deletes itself once dismissed, which needs the message loop to run; the alert
    // pointer must not be used after this.
    alert->exitModalState (0);
    testing_support::pumpMessages (100);
    // The mappings apply to the whole process, so they are removed for the tests that follow.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
