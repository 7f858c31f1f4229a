/*
 * Converts between drag objects and the plain var that travels with a drag. The source fills an
 * object with addItem and calls toVar; the target checks the type with describes or builds an
 * object from the var and asks isValid. Both reading paths share isWellFormed, so they agree on
 * the shape.
 */
#include "ui/dragdrop/ProgramPaneDragItem.h"

namespace ui
{
namespace
{
// The order of the tests matters: the elements may be touched only once the array and its size are
// known.
bool isWellFormed (const juce::var& description)
{
    const auto* array = description.getArray();
    return array != nullptr && array->size() >= 2 && array->getReference (0).isString() && array->getReference (1).isArray();
}
} // namespace

ProgramPaneDragItem::ProgramPaneDragItem (const juce::String& type) : valid (true), typeName (type) {}

ProgramPaneDragItem::ProgramPaneDragItem (const juce::var& description, const juce::String& expectedType)
{
    // Leaving early keeps valid false and both the type name and the items empty.
    if (! isWellFormed (description))
        return;

    const auto type = description[0].toString();

    if (expectedType.isNotEmpty() && type != expectedType)
        return;

    typeName = type;

    // getArray cannot be null here, as isWellFormed has checked element 1.
    for (const auto& item : *description[1].getArray())
        items.push_back (item);

    valid = true;
}

bool ProgramPaneDragItem::describes (const juce::var& description, const juce::String& type)
{
    return isWellFormed (description) && description[0].toString() == type;
}

juce::var ProgramPaneDragItem::toVar() const
{
    juce::Array<juce::var> itemArray;

    for (const auto& item : items)
        itemArray.add (item);

    return juce::Array<juce::var> { juce::var (typeName), juce::var (itemArray) };
}

juce::Image ProgramPaneDragItem::createDragImage() const
{
    // The last argument clears the image to transparent.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xffadd8e6));
    g.setColour (juce::Colour (0xff00008b));
    g.setFont (10.0f);
    g.drawText (juce::String (getNumItems()), juce::Rectangle<int> (2, 2, 15, 15), juce::Justification::centred, false);
    return image;
}

juce::var ProgramPaneDragItem::getItem (int index) const
{
    return juce::isPositiveAndBelow (index, (int) items.size()) ? items[(size_t) index] : juce::var();
}

juce::StringArray TreeViewDragItem::getPaths() const
{
    juce::StringArray paths;

    for (const auto& item : getItems())
        paths.add (item.toString());

    return paths;
}

std::vector<int> TreeViewDataDragItem::getProgramIndexes() const
{
    std::vector<int> indexes;

    // Skips the library path at the front, which is text: a path followed by 4 and 7 gives 4 and
    // 7.
    for (const auto& item : getItems())
        if (item.isInt() || item.isInt64())
            indexes.push_back ((int) item);

    return indexes;
}
} // namespace ui
