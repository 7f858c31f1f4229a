#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** Marks the button that Return presses in its dialog; the looks draw it as the default. */
inline void setDefaultButton (juce::Button& button)
{
    button.getProperties().set ("defaultButton", true);
    button.repaint();
}

inline bool isDefaultButton (const juce::Button& button) { return button.getProperties()["defaultButton"]; }
} // namespace ui
