#pragma once

#include "ui/window/BackgroundThrottle.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** The search pane's one-line text field.

    Every text editor of the framework listens to the mouse all over the screen for as long as
    it exists, which keeps the framework asking the X server where the pointer is ten times a
    second. While the program is in the background this field therefore holds no editor: it
    shows a picture of one, drawn again when its text or hint changes, and the editor comes back
    with the program, with the keyboard focus if the window left with it. */
class SearchField : public juce::Component,
                    private x47263_ui::BackgroundThrottle::Sleeper
{
public:
    SearchField();
    ~SearchField() override;

    juce::String getText() const;
    bool isEmpty() const { return getText().isEmpty(); }
    void setText (const juce::String&, bool sendChangeMessage);

    /** The grey text of the empty field. */
    void setHint (const juce::String&);
    juce::String getHint() const { return hint; }

    /** Gives the field the keyboard focus, with its text selected. */
    void focus();

    std::function<void()> onTextChange, onReturnKey, onEscapeKey;
    /** Sees every key before the editor does; true when it used the key. */
    std::function<bool (const juce::KeyPress&)> onKeyPress;

    /** A key with Ctrl that is no editing key of a text field (Ctrl+A, C, V, X, Y, Z): it
        belongs to the menus, not to the text. */
    static bool isMenuShortcut (const juce::KeyPress&);

    /** Whether an editor exists: false only while the program is in the background. */
    bool isAwake() const noexcept { return editor != nullptr; }

    void programInFrontChanged (bool inFront) override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;

private:
    struct Editor;

    void createEditor();
    void drawPicture();

    std::unique_ptr<Editor> editor;
    juce::String text, hint;
    juce::Image picture;
    bool asleep = false, focusOnWaking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchField)
};
} // namespace ui
