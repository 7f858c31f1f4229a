#include "ui/search/SearchField.h"
#include "ui/style/FontLibrary.h"

namespace ui
{
namespace
{
const juce::Colour fieldColour (0xff202020), outlineColour (0xff3d4a57), textColour (0xfff0f8ff), hintColour (0xffa0a8b0);
} // namespace

/** The framework's caret blinks on a timer from the moment an editor is laid out, focused or
    not; this one has a caret only while it has the focus. */
struct SearchField::Editor : juce::TextEditor
{
    explicit Editor (SearchField& f) : owner (f) { setCaretVisible (false); }

    void focusGained (FocusChangeType cause) override
    {
        setCaretVisible (true);
        juce::TextEditor::focusGained (cause);
    }

    void focusLost (FocusChangeType cause) override
    {
        juce::TextEditor::focusLost (cause);
        setCaretVisible (false);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (owner.onKeyPress != nullptr && owner.onKeyPress (key))
            return true;

        // The framework types any character with Ctrl; a menu's shortcut (Ctrl+, for the
        // preferences) goes on to the window instead. Only the editing keys stay here.
        if (isMenuShortcut (key))
            return false;

        return juce::TextEditor::keyPressed (key);
    }

    SearchField& owner;
};

bool SearchField::isMenuShortcut (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Alt stays out: some layouts type characters with it.
    if (! mods.isCtrlDown() || key.getTextCharacter() < ' ')
        return false;

    const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    return ! juce::String ("acvxyz").containsChar (code);
}

SearchField::SearchField()
{
    setName ("Search Field");
    createEditor();
    x47263_ui::BackgroundThrottle::addSleeper (*this);
}

SearchField::~SearchField() { x47263_ui::BackgroundThrottle::removeSleeper (*this); }

void SearchField::createEditor()
{
    editor = std::make_unique<Editor> (*this);
    editor->setTextToShowWhenEmpty (hint, hintColour);
    editor->setFont (FontLibrary::getInstance()->makeFont (14.0f));
    editor->setColour (juce::TextEditor::backgroundColourId, fieldColour);
    editor->setColour (juce::TextEditor::textColourId, textColour);
    editor->setColour (juce::TextEditor::outlineColourId, outlineColour);
    // The look's caret is black, lost on this dark field.
    editor->setColour (juce::CaretComponent::caretColourId, textColour);
    editor->setSelectAllWhenFocused (true);
    editor->setEscapeAndReturnKeysConsumed (true);
    editor->setText (text, false);
    editor->onTextChange = [this] {
        text = editor->getText();

        if (onTextChange != nullptr)
            onTextChange();
    };
    editor->onReturnKey = [this] {
        if (onReturnKey != nullptr)
            onReturnKey();
    };
    editor->onEscapeKey = [this] {
        if (onEscapeKey != nullptr)
            onEscapeKey();
    };
    editor->setBounds (getLocalBounds());
    addAndMakeVisible (*editor);
}

juce::String SearchField::getText() const { return editor != nullptr ? editor->getText() : text; }

void SearchField::setText (const juce::String& newText, bool sendChangeMessage)
{
    if (editor != nullptr)
    {
        editor->setText (newText, sendChangeMessage);
        text = editor->getText();
        return;
    }

    if (newText == text)
        return;

    text = newText;
    drawPicture();

    if (sendChangeMessage && onTextChange != nullptr)
        onTextChange();
}

void SearchField::setHint (const juce::String& newHint)
{
    if (newHint == hint)
        return;

    hint = newHint;

    if (asleep)
    {
        if (text.isEmpty())
            drawPicture();
    }
    else if (editor != nullptr)
    {
        editor->setTextToShowWhenEmpty (hint, hintColour);
        editor->repaint();
    }
}

void SearchField::focus()
{
    if (asleep)
        programInFrontChanged (true);

    editor->grabKeyboardFocus();
    editor->selectAll();
}

void SearchField::programInFrontChanged (bool inFront)
{
    if (! inFront)
    {
        if (asleep || editor->hasKeyboardFocus (false))
            return;

        // The window has already lost the focus; its peer remembers where it was.
        auto* peer = getPeer();
        focusOnWaking = peer != nullptr && peer->getLastFocusedSubcomponent() == editor.get();
        text = editor->getText();
        drawPicture();
        editor.reset();
        asleep = true;
        return;
    }

    if (! asleep)
        return;

    asleep = false;
    createEditor();
    picture = {};

    // The window came back before the editor did, so it could not give the focus back itself.
    if (focusOnWaking && getPeer() != nullptr && getPeer()->isFocused())
        focus();

    focusOnWaking = false;
}

void SearchField::drawPicture()
{
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        picture = {};
        repaint();
        return;
    }

    // An editor for as long as it takes to draw it, so the picture is what an editor shows.
    const bool borrowed = editor == nullptr;

    if (borrowed)
        createEditor();

    auto scale = getApproximateScaleFactorForComponent (this);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        scale *= (float) display->scale;

    picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);

    if (borrowed)
        editor.reset();

    repaint();
}

void SearchField::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());

    if (asleep)
        drawPicture();
}

void SearchField::lookAndFeelChanged()
{
    if (asleep)
        drawPicture();
}

void SearchField::paint (juce::Graphics& g)
{
    if (asleep && picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat());
}
} // namespace ui
