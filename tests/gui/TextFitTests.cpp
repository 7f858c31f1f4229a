// Every text of the windows and dialogs fits its place, in both languages, measured with the
// fonts the look and feel draws it in: nothing cut, squeezed, shortened or overlapping.
#include "foundation/CTRVResource.h"
#include "application/FrameworkTranslations.h"
#include "application/PreferencesEditComponent.h"
#include "application/ApplicationServices.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/CurrentLanguageModel.h"
#include "menu/ApplicationMenuManager.h"
#include "midi/MidiCommunicationDialog.h"
#include "midi/platform/AlsaMidiService.h"
#include "support/LibraryFixture.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/dialogs/AboutComponent.h"
#include "ui/dialogs/AlertDialogComponent.h"
#include "ui/dialogs/WriteWarningComponent.h"
#include "data/DataCenter.h"
#include "file/FactoryPreset.h"
#include "file/ProgramFiles.h"
#include "ui/presets/PresetInformationEditComponent.h"
#include "ui/presets/PresetRowModel.h"
#include "ui/programlist/ProgramListItemComponents.h"
#include "ui/programlist/ProgramListView.h"
#include "ui/style/DefaultLookAndFeel.h"
#include "ui/style/FileDescriptions.h"
#include "ui/style/FontLibrary.h"
#include "ui/style/ImageTextButton.h"
#include "ui/window/HeaderComponent.h"
#include "ui/window/RightPaneComponent.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <limits>

using testing_support::findChild;

namespace
{
/** Inside its artwork, a header button's text keeps this far from either edge. */
constexpr float headerButtonMargin = 7.0f;

/** The language of the texts and fonts, switched as start-up chooses it; the process's own
    language is put back afterwards. */
class ScopedLanguage
{
public:
    explicit ScopedLanguage (const char* locale)
    {
        if (const char* lang = std::getenv ("LANG"))
            savedLang = lang;

        apply (locale);
    }

    ~ScopedLanguage() { apply (savedLang.isEmpty() ? nullptr : savedLang.toRawUTF8()); }

private:
    static void apply (const char* locale)
    {
        ::unsetenv ("LC_ALL");
        ::unsetenv ("LC_MESSAGES");

        if (locale != nullptr)
            ::setenv ("LANG", locale, 1);
        else
            ::unsetenv ("LANG");

        // The table, the language and the named fonts are made again, as at start-up.
        delete CTRVResource::getExistingInstance();
        delete ui::FontLibrary::getExistingInstance();
        x47263_application::ApplicationServices::startLanguageAndFonts();
        ui::FontLibrary::getInstance()->registerNamedFonts();
        CTRVResource::getInstance();
    }

    juce::String savedLang;
};

float widthOf (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getRight();
}

/** Lines the text takes when wrapped at spaces to a width; a word wider than the width makes
    the answer "does not fit" (-1), as the framework would squeeze or shorten it. */
int linesWhenWrapped (const juce::Font& font, const juce::String& text, float width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, 0.0f, 0.0f, width, juce::Justification::left);

    if (glyphs.getNumGlyphs() == 0)
        return 0;

    if (glyphs.getBoundingBox (0, -1, true).getRight() > width + 0.5f)
        return -1;

    juce::SortedSet<int> baselines;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        baselines.add (juce::roundToInt (glyphs.getGlyph (i).getBaselineY()));

    return baselines.size();
}

struct Misfit
{
    juce::String where, text;
};

class FitChecker
{
public:
    explicit FitChecker (juce::String languageName) : language (std::move (languageName)) {}

    void singleLine (const juce::String& where, const juce::Font& font, const juce::String& text, float available)
    {
        ++checked;
        if (text.isNotEmpty() && widthOf (font, text) > available)
            misfits.push_back ({ where, text + " (" + juce::String (widthOf (font, text), 1) + " > " + juce::String (available, 1) + ")" });
    }

    void wrapped (const juce::String& where, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area, int maximumLines)
    {
        ++checked;
        const int lines = linesWhenWrapped (font, text, (float) area.getWidth());
        const int room = juce::jmin (maximumLines, juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())));

        if (lines < 0 || lines > room)
            misfits.push_back ({ where, text + " (" + juce::String (lines) + " lines, room for " + juce::String (room) + ")" });
    }

    /** Every label, button, toggle and read-only text box inside a component, as its look
        and feel draws them; and no two of its widgets overlap (a frame around others does not
        count). */
    void allWidgets (juce::Component& root, const juce::String& rootName)
    {
        juce::Array<juce::Component*> widgets;
        for (auto* child : root.getChildren())
            if (child->isVisible() && dynamic_cast<juce::GroupComponent*> (child) == nullptr)
                widgets.add (child);

        for (int i = 0; i < widgets.size(); ++i)
            for (int j = i + 1; j < widgets.size(); ++j)
            {
                ++checked;
                if (widgets[i]->getBounds().intersects (widgets[j]->getBounds()))
                    misfits.push_back ({ rootName, widgets[i]->getName() + " overlaps " + widgets[j]->getName() + " "
                                                       + widgets[i]->getBounds().toString() + " / " + widgets[j]->getBounds().toString() });
            }

        for (auto* child : root.getChildren())
            if (child->isVisible())
            {
                const auto where = rootName + "/" + (child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name()));
                widget (*child, where);
                allWidgets (*child, where);
            }
    }

    /** One widget's own text, without looking inside it. */
    void widget (juce::Component& child, const juce::String& where)
    {
        auto& lookAndFeel = child.getLookAndFeel();

        if (auto* label = dynamic_cast<juce::Label*> (&child))
        {
            const auto font = lookAndFeel.getLabelFont (*label);
            wrapped (where, font, label->getText(), lookAndFeel.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds()), 1000);
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&child))
        {
            // The framework's toggle: a tick box of 1.1 times the text height, 5 pixels, the text.
            const float fontSize = juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f);
            singleLine (where, juce::Font (fontSize), toggle->getButtonText(),
                        (float) toggle->getWidth() - (float) juce::roundToInt (fontSize * 1.1f) - 5.0f - 2.0f);
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (&child))
        {
            // The framework's text button: indents that grow with the corner size.
            const auto font = lookAndFeel.getTextButtonFont (*button, button->getHeight());
            const int cornerSize = juce::jmin (button->getHeight(), button->getWidth()) / 2;
            const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
            const int left = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnLeft() ? 4 : 2));
            const int right = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnRight() ? 4 : 2));
            singleLine (where, font, button->getButtonText(), (float) (button->getWidth() - left - right));
        }
        else if (auto* imageText = dynamic_cast<ui::ImageTextButton*> (&child))
        {
            singleLine (where, imageText->getTextFont(), imageText->getButtonText(), (float) imageText->getWidth() - 2.0f * headerButtonMargin);
        }
        else if (auto* group = dynamic_cast<juce::GroupComponent*> (&child))
        {
            // Its title sits in the frame's top edge between two short stretches of the line.
            singleLine (where, juce::Font ((float) juce::jmin (15, group->getHeight() / 2)), group->getText(), (float) group->getWidth() - 30.0f);
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&child); editor != nullptr && editor->isReadOnly())
        {
            // A text to read, not to scroll through: the editor's own layout, indents included,
            // inside its border.
            ++checked;
            const auto inside = editor->getBorder().subtractedFrom (editor->getLocalBounds());
            if (editor->getTextHeight() > inside.getHeight() || editor->getTextWidth() > inside.getWidth())
                misfits.push_back ({ where, editor->getText() + " (" + juce::String (editor->getTextWidth()) + " x " + juce::String (editor->getTextHeight())
                                                + " in " + juce::String (inside.getWidth()) + " x " + juce::String (inside.getHeight()) + ")" });
        }
    }

    void expectNone()
    {
        EXPECT_GT (checked, 0);
        for (const auto& m : misfits)
            ADD_FAILURE() << language << ": " << m.where << ": \"" << m.text << "\"";
    }

    int checked = 0;

private:
    juce::String language;
    std::vector<Misfit> misfits;
};

struct LanguageCase
{
    const char* name;
    const char* locale;
};

/** A process that only shows the texts it is given. */
struct ShownTexts : midi::MidiCommunicationProcess
{
    x47263_midi::MidiCommunicationError run() override { return x47263_midi::MidiCommunicationNoError; }
    juce::String getTitle() const override { return {}; }

    void show (const juce::String& status, const juce::String& detail)
    {
        setStatusMessage (status);
        setDetailMessage (detail);
        handleAsyncUpdate();
    }
};

const LanguageCase languages[] = { { "English", "en_US.UTF-8" }, { "Japanese", "ja_JP.UTF-8" } };

bool hasLatinLetters (const juce::String& text)
{
    return text.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

/** The lines a read-only editor shows, as it laid its text out. */
juce::StringArray shownLines (const juce::TextEditor& editor)
{
    juce::StringArray lines;
    const auto text = editor.getText();
    int lineTop = std::numeric_limits<int>::min();

    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n' || text[i] == '\r')
            continue;

        const auto bounds = editor.getTextBounds ({ i, i + 1 }).getBounds();

        if (bounds.getY() > lineTop + 2)
        {
            lines.add ({});
            lineTop = bounds.getY();
        }

        lines.getReference (lines.size() - 1) += text[i];
    }

    for (auto& line : lines)
        line = line.trim();

    return lines;
}

/** Where Japanese text was broken against its rules: a line that begins with closing
    punctuation, a small kana or a prolonged sound mark, or with a particle cut off from the
    Latin word it follows; one that ends with an opening bracket; a name in 「」 split though
    it fits on a line of its own. */
juce::StringArray breakingFaults (const juce::StringArray& lines, const juce::String& name)
{
    const auto neverFirst = juce::String::fromUTF8 ("」』）、。，．！？ーぁぃぅぇぉっゃゅょァィゥェォッャュョ");
    const auto hiragana = [] (juce::juce_wchar c) { return c >= 0x3041 && c <= 0x309f; };
    juce::StringArray faults;

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        if (neverFirst.containsChar (line[0]))
            faults.add ("line begins with " + line.substring (0, 1) + ": " + line);

        if (i > 0 && hiragana (line[0]) && juce::CharacterFunctions::isLetterOrDigit (lines[i - 1].getLastCharacter())
            && lines[i - 1].getLastCharacter() < 0x80)
            faults.add ("particle cut from its word: " + lines[i - 1] + " / " + line);

        if (juce::String::fromUTF8 ("「『（").containsChar (line.getLastCharacter()))
            faults.add ("line ends with " + line.getLastCharacter() + juce::String (": ") + line);
    }

    if (name.isNotEmpty() && lines.joinIntoString ("").contains (name))
    {
        bool whole = false;

        for (const auto& line : lines)
            whole = whole || line.contains (name);

        if (! whole)
            faults.add ("name split: " + lines.joinIntoString (" / "));
    }

    return faults;
}

/** Records the glyphs a drawing puts down, with where and how wide. */
struct GlyphRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        glyphs.push_back ({ glyphNumber, transform });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    struct Glyph
    {
        int number;
        juce::AffineTransform transform;
    };
    std::vector<Glyph> glyphs;
};
} // namespace

TEST (TextFit, DialogsAndTheMainWindowInBothLanguages)
{
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.name);
        ScopedLanguage scoped (language.locale);
        ASSERT_EQ (x47263_application::CurrentLanguageModel::getInstance()->isJapanese(), juce::String (language.name) == "Japanese");
        FitChecker check (language.name);

        HeaderComponent header;
        header.setBounds (0, 0, 940, 85);
        check.allWidgets (header, "header");

        // The connection state beside the buttons, in each of its states: a dot and the text on
        // a dark label of their own.
        if (auto* status = findChild<juce::Component> (header, "ConnectionStatus"))
            for (auto* key : { "ConnectionStateConnected", "ConnectionStateSearching", "ConnectionStateNotConnected" })
                check.singleLine ("header/connection state", ui::FontLibrary::getInstance()->getDefaultFont().withHeight (13.0f),
                                  localised (key), (float) status->getWidth() - 8.0f - 3.0f * 8.0f);

        for (int kind : { AlertDialogComponent::messageOnly, AlertDialogComponent::okCancel, AlertDialogComponent::yesNoCancel })
        {
            AlertDialogComponent alert (kind, localised ("FileDiscardCheckMessage"));
            check.allWidgets (alert, "alert " + juce::String (kind));
        }

        for (auto* choice : { "SysExExportSelectedButton", "SysExExportProgramButton" })
        {
            AlertDialogComponent question (AlertDialogComponent::yesNoCancel, localised ("SysExExportSelectedQuestion"));
            question.setChoiceTexts (localised ("SysExExportLibraryButton"), localised (choice));
            check.allWidgets (question, "sysex export question");
        }

        WriteWarningComponent writeWarning;
        check.allWidgets (writeWarning, "write warning");

        PreferencesEditComponent preferences ({ "Zundra QX - midi_out" }, { "Zundra QX - midi_in" });
        check.allWidgets (preferences, "preferences");

        PresetInformationEditComponent presetInformation;
        check.allWidgets (presetInformation, "preset information");

        AboutComponent about;
        check.allWidgets (about, "about");

        // The progress window: every status line and every error's detail. The detail box
        // starts inside the status line's bounds, so a status line has one line of room.
        {
            ShownTexts process;
            midi::MidiDeviceManager devices (std::make_unique<midi::AlsaMidiService>());
            midi::MidiCommunicationDialog dialog (process, devices);
            auto* status = findChild<juce::Label> (dialog, "StatusMessage");
            ASSERT_NE (status, nullptr);

            juce::StringArray statusKeys { "CommunicationProcessReceiveLibrary", "CommunicationProcessReceiveSelectedProgram",
                                           "CommunicationProcessTransmitCurrentProgram", "CommunicationProcessWriteLibrary",
                                           "CommunicationProcessWriteSelectedProgram", "CommunicationProcessBackupBeforeWrite",
                                           "ConnectionSearchingZundra",
                                           "ConnectionErrorFailedToOpenPort", "ConnectionErrorNotFoundZundra" };
            for (int code = 0; midi::MidiCommunicationProcess::getStatusKey (code).isNotEmpty(); ++code)
                statusKeys.add (midi::MidiCommunicationProcess::getStatusKey (code));

            for (const auto& key : statusKeys)
                check.singleLine ("progress window/status", status->getFont(), localised (key),
                                  (float) status->getLookAndFeel().getLabelBorderSize (*status).subtractedFrom (status->getLocalBounds()).getWidth());

            for (int code = 0; midi::MidiCommunicationProcess::getStatusKey (code).isNotEmpty(); ++code)
            {
                process.show (localised (midi::MidiCommunicationProcess::getStatusKey (code)),
                              localised (midi::MidiCommunicationProcess::getDetailKey (code)));
                for (auto* child : dialog.getChildren())
                    if (child->isVisible() && child != status)
                        check.widget (*child, "progress window/" + child->getName());
            }
        }

        // The menu bar: each title in its own width, the same room on either side of every one.
        {
            x47263_ui::DefaultLookAndFeel lookAndFeel;
            juce::MenuBarComponent bar;
            const auto font = ui::FontLibrary::getInstance()->getFont ("PopupMenu");
            const auto names = x47263_menu::ApplicationMenuManager::getInstance()->getMenuBarNames();
            juce::Array<int> rooms;

            for (int i = 0; i < names.size(); ++i)
            {
                const int width = lookAndFeel.getMenuBarItemWidth (bar, i, names[i]);
                check.singleLine ("menu bar/" + names[i], font, names[i], (float) width - 16.0f);
                rooms.add (juce::roundToInt ((float) width - widthOf (font, names[i])));
            }

            for (auto room : rooms)
                EXPECT_NEAR (room, rooms.getFirst(), 1) << "menu titles are evenly spaced";
        }

        // The program table's column titles.
        {
            RightPaneComponent pane;
            pane.setBounds (0, 0, 659, 400);
            if (auto* table = findChild<juce::TableHeaderComponent> (pane, {}))
            {
                for (int i = 0; i < table->getNumColumns (true); ++i)
                {
                    const int id = table->getColumnIdOfIndex (i, true);
                    // As the framework draws a column title: half the header's height, bold, 4 pixels in.
                    check.singleLine ("program table/" + table->getColumnName (id), juce::Font ((float) table->getHeight() * 0.5f, juce::Font::bold),
                                      table->getColumnName (id), (float) table->getColumnWidth (id) - 8.0f);
                }
            }
        }

        check.expectNone();
    }
}

// Japanese is broken into lines by its own rules wherever a message runs over several lines.
TEST (TextFit, JapaneseLinesBreakByTheirOwnRules)
{
    ScopedLanguage scoped ("ja_JP.UTF-8");
    const juce::String name ("A1_Duet Pad.zdrprog");
    const juce::StringArray messages {
        localised ("FileReplaceCheckMessage").replace ("%s", name),
        localised ("BrowserReplaceQuestion").replace ("%s", name),
        localised ("SysExExportSelectedQuestion").replace ("%d", "3"),
        localised ("SysExImportSkippedMessage").replace ("%1", "12").replace ("%2", "2"),
        localised ("InitPresetsQuestion") + "\n\n" + localised ("FactoryPresetName"),
        localised ("DeviceSearchRunningMessage"),
        localised ("FileDiscardCheckMessage"),
    };
    int linesSeen = 0;

    for (const auto& message : messages)
    {
        AlertDialogComponent alert (AlertDialogComponent::yesNoCancel, message);
        auto* editor = findChild<juce::TextEditor> (alert, "message");
        ASSERT_NE (editor, nullptr);
        const auto lines = shownLines (*editor);
        linesSeen += lines.size();
        EXPECT_EQ (lines.joinIntoString ("").removeCharacters (" \n"), message.removeCharacters (" \n")) << "nothing lost";

        for (const auto& fault : breakingFaults (lines, name))
            ADD_FAILURE() << fault;
    }

    // The progress window's details: the advice for a missing instrument and every error's.
    ShownTexts process;
    midi::MidiDeviceManager devices (std::make_unique<midi::AlsaMidiService>());
    midi::MidiCommunicationDialog dialog (process, devices);
    auto* detail = findChild<juce::TextEditor> (dialog, "DetailMessage");
    ASSERT_NE (detail, nullptr);

    for (int code = 0; midi::MidiCommunicationProcess::getStatusKey (code).isNotEmpty(); ++code)
    {
        process.show ({}, localised (midi::MidiCommunicationProcess::getDetailKey (code)));
        const auto lines = shownLines (*detail);
        linesSeen += lines.size();

        for (const auto& fault : breakingFaults (lines, {}))
            ADD_FAILURE() << midi::MidiCommunicationProcess::getDetailKey (code) << ": " << fault;
    }

    EXPECT_GT (linesSeen, 20) << "the messages run over several lines";
}

// The Japanese interface says everything in Japanese: the version in the About box, file sizes
// and times, and the built-in preset's name where the preset window shows it as a title.
TEST (TextFit, JapaneseInterfaceHasNoEnglishTexts)
{
    ScopedLanguage scoped ("ja_JP.UTF-8");

    AboutComponent about;
    auto* version = findChild<juce::Label> (about, {});
    ASSERT_NE (version, nullptr);
    EXPECT_TRUE (version->getText().endsWith (application::applicationVersion)) << version->getText();
    EXPECT_FALSE (hasLatinLetters (version->getText().replace (application::applicationVersion, ""))) << version->getText();

    for (const auto& text : { ui::describeFileSize (1), ui::describeFileSize (100), ui::describeFileTime (juce::Time (2026, 11, 16, 13, 28)) })
        EXPECT_FALSE (hasLatinLetters (text)) << text;

    EXPECT_EQ (ui::describeFileTime (juce::Time (2026, 11, 16, 13, 28)), "2026/12/16 13:28");

    testing_support::TemporaryFolder folder;
    const auto data = x47263_file::getFactoryPresetData();
    (folder / "factory.zdrpreset").replaceWithData (data.getData(), data.getSize());
    x47263_data::PresetLibrary presets;
    x47263_data::PresetData factory;
    ASSERT_EQ (x47263_file::PresetFileReader (&factory).read (folder / "factory.zdrpreset"), 0);
    presets.addPreset (factory);
    PresetRowModel rows;
    rows.reset ({ 14 });
    EXPECT_EQ (rows.textOf (presets, 0), localised ("FactoryPresetName"));
    EXPECT_FALSE (hasLatinLetters (rows.textOf (presets, 0))) << rows.textOf (presets, 0);
}

// A table cell too narrow for its text shows it on one line, at its size, up to an ellipsis:
// never squeezed, never wrapped onto a line the row hides, never cut off mid-letter.
TEST (TextFit, TableCellsEndCutTextInAnEllipsis)
{
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.name);
        ScopedLanguage scoped (language.locale);

        for (int rowHeight : { 16, 25, 40 })
        {
            testing_support::arrangeLibrary ([] (x47263_data::LibraryData& library) {
                library.getProgram (0).getInformation().Programmer = "Zundra QX Librarian";
                const juce::String name ("MMMMMMMMMMMMMMMM");
                library.getProgram (0).setNameBytes ({ name.toRawUTF8(), (size_t) name.length() });
            });

            RightPaneComponent pane;
            pane.setBounds (0, 0, 659, 400);

            for (int column : { x47263_ui::ProgramListView::nameColumn, x47263_ui::ProgramListView::authorColumn })
            {
                auto* wrapper = dynamic_cast<ProgramListItemComponentWrapper*> (pane.getProgramList().getTable().getCellComponent (column, 0));
                ASSERT_NE (wrapper, nullptr);
                auto& label = wrapper->getLabel();
                // A narrow column and a small font: the row is far taller than one line.
                label.setSize (60, rowHeight);
                label.setFont (label.getFont().withHeight ((float) rowHeight * 0.6f * 0.7f));

                juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
                GlyphRecorder recorder (image);
                {
                    juce::Graphics g (recorder);
                    label.getLookAndFeel().drawLabel (g, label);
                }

                juce::Array<int> textGlyphs, dotGlyphs;
                juce::Array<float> offsets;
                const auto font = label.getLookAndFeel().getLabelFont (label);
                font.getGlyphPositions (label.getText(), textGlyphs, offsets);
                font.getGlyphPositions ("...", dotGlyphs, offsets);
                const auto& drawn = recorder.glyphs;
                const auto where = label.getText() + " at row height " + juce::String (rowHeight);
                ASSERT_GE (drawn.size(), 4u) << where;

                for (const auto& glyph : drawn)
                {
                    EXPECT_FLOAT_EQ (glyph.transform.getTranslationY(), drawn.front().transform.getTranslationY()) << where << ": one line";
                    EXPECT_FLOAT_EQ (glyph.transform.mat00, font.getHorizontalScale()) << where << ": not squeezed";
                }

                EXPECT_LT ((int) drawn.size(), textGlyphs.size() + 3) << where;
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_EQ (drawn[drawn.size() - 3 + i].number, dotGlyphs[(int) i]) << where << ": ends in an ellipsis";
            }
        }
    }
}

// Where the desktop has no file dialog of its own, the framework's built-in one is used: in
// Japanese, everything it says is Japanese (file and folder names aside).
TEST (FrameworkTexts, BuiltInFileChooserIsJapanese)
{
    ScopedLanguage scoped ("ja_JP.UTF-8");
    application::installJapaneseFrameworkTranslations();

    juce::StringArray texts;
    const auto collect = [&texts] (juce::Component& root, auto& self) -> void {
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                // A picture button (the arrow up) shows no text, only its tooltip.
                if (dynamic_cast<juce::DrawableButton*> (button) == nullptr)
                    texts.add (button->getButtonText());

                texts.add (button->getTooltip());
            }
            else if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && ! label->isEditable())
                texts.add (label->getText());
            else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            {
                // The places to go: named ones ("Home folder") and the folders of the path.
                for (int i = 0; i < box->getNumItems(); ++i)
                    if (! box->getItemText (i).startsWithChar ('/'))
                        texts.add (box->getItemText (i));
            }

            self (*child, self);
        }
    };

    for (int mode : { juce::FileBrowserComponent::openMode, juce::FileBrowserComponent::saveMode })
    {
        juce::WildcardFileFilter filter ("*.zdrlib", {}, {});
        juce::FileBrowserComponent browser (mode | juce::FileBrowserComponent::canSelectFiles, {}, &filter, nullptr);
        juce::FileChooserDialogBox box ("title", {}, browser, true, juce::Colours::black, nullptr);
        collect (box, collect);

        // The label of the name box ("ファイル:") keeps off the window's edge, as the list does.
        x47263_ui::DefaultLookAndFeel lookAndFeel;
        box.setLookAndFeel (&lookAndFeel);
        box.setSize (600, 500);
        for (auto* child : browser.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() != nullptr)
            {
                const auto textWidth = lookAndFeel.getLabelFont (*label).getStringWidthFloat (label->getText())
                                       + (float) lookAndFeel.getLabelBorderSize (*label).getLeftAndRight();
                EXPECT_GE (label->getX(), 8) << label->getText();
                EXPECT_GE ((float) label->getWidth(), textWidth) << label->getText();
            }
        box.setLookAndFeel (nullptr);
    }

    // The questions of the save chooser, as the framework builds them.
    for (auto* question : { "File already exists", "There's already a file called: FLNM", "Are you sure you want to overwrite it?", "Overwrite" })
        texts.add (TRANS (question));

    texts.removeEmptyStrings();
    ASSERT_GT (texts.size(), 6);

    for (const auto& text : texts)
    {
        // Path names ("/") and the letters of "OK" and the placeholder FLNM may stay Latin.
        const auto latin = text.removeCharacters ("/").replace ("OK", "").replace ("FLNM", "").containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        EXPECT_FALSE (latin) << text;
    }

    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
