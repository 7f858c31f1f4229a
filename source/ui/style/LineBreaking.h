#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Breaks a text into lines no wider than a width, the way Japanese is set: a line may end
    between any two Japanese characters, but no line begins with closing punctuation, a small
    kana or a prolonged sound mark, and none ends with an opening bracket; a name in 「」 stays
    on one line where it fits. Latin words break only at spaces. The lines come back joined
    by '\n'; a text with no Japanese in it comes back as it is, for the framework breaks such
    text at its spaces itself. */
juce::String breakIntoLines (const juce::String& text, const juce::Font& font, float width);

/** Gives a read-only, word-wrapping editor a text broken into lines as above, at the width
    the editor lays its text out in. */
void setTextBrokenIntoLines (juce::TextEditor& editor, const juce::String& text);
} // namespace ui
