#pragma once

#include "file/collection/Collection.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** A view whose selected rows are sounds the user can mark (the table, search results). */
class MarkableView
{
public:
    virtual ~MarkableView() = default;
    virtual std::vector<file::collection::Sound> getSoundsToMark() = 0;
};

/** The view the marking keys and commands act on: the one holding the keyboard focus, else the
    main window's table when the focus is elsewhere in the main window. */
MarkableView* markableViewInFocus();

/** The view to use when the focus is in the main window but in no markable view. */
void setMainMarkableView (MarkableView* view, juce::Component* mainWindowContent);
} // namespace ui

namespace ui
{
/** The favourite's star wherever a sound's marks show: a five-pointed star of the given width,
    and its gold. */
inline juce::Path favouriteStar (juce::Point<float> centre, float width)
{
    juce::Path star;
    star.addStar (centre, 5, width * 0.22f, width * 0.5f, 0.0f);
    return star;
}

inline const juce::Colour favouriteColour { 0xffffc83d };
} // namespace ui
