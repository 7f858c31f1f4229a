#include "ui/window/WindowPlacement.h"

namespace ui
{
namespace
{
const juce::Displays::Display* displayNearest (juce::Rectangle<int> area)
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForRect (area);
}
} // namespace

bool WindowPlacement::windowChanged (juce::Component& window)
{
    content = window.getBounds();
    auto* peer = window.getPeer();
    const auto knownFrame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();

    if (! knownFrame)
        return false;

    frame = *knownFrame;

    // Once, when the window manager has framed the window: the frame may have pushed it
    // past the screen's edge. Later moves are the user's own.
    if (std::exchange (framed, true) || ! window.isShowing())
        return false;

    if (const auto* display = displayNearest (frame.addedTo (content)))
    {
        if (const auto inside = insideArea (content, frame, display->userArea); inside != content)
        {
            window.setBounds (inside);
            return true;
        }
    }

    return false;
}

juce::Rectangle<int> WindowPlacement::getPlacementToStore() const noexcept
{
    return content.translated (-frame.getLeft(), -frame.getTop());
}

juce::Rectangle<int> WindowPlacement::onScreen (juce::Rectangle<int> placement)
{
    // No frame yet: the window manager will put it around the content from this corner on,
    // and the check after framing makes room for it.
    if (const auto* display = displayNearest (placement))
        return insideArea (placement, {}, display->userArea);

    return placement;
}

juce::Rectangle<int> WindowPlacement::insideArea (juce::Rectangle<int> contentBounds, juce::BorderSize<int> frameSize, juce::Rectangle<int> area)
{
    const auto outer = frameSize.addedTo (contentBounds);

    if (area.contains (outer))
        return contentBounds;

    return frameSize.subtractedFrom (outer.constrainedWithin (area));
}
} // namespace ui
