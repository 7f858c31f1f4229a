#include "ui/collection/MarkableView.h"

namespace ui
{
namespace
{
MarkableView* mainView = nullptr;
juce::Component::SafePointer<juce::Component> mainContent;
} // namespace

void setMainMarkableView (MarkableView* view, juce::Component* content)
{
    mainView = view;
    mainContent = content;
}

MarkableView* markableViewInFocus()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    for (auto* c = focused; c != nullptr; c = c->getParentComponent())
        if (auto* view = dynamic_cast<MarkableView*> (c))
            return view;

    // A dialog or another window in front has its own keys.
    if (mainContent == nullptr || mainView == nullptr)
        return nullptr;

    if (focused == nullptr)
    {
        auto* peer = mainContent->getPeer();
        return peer != nullptr && peer->isFocused() ? mainView : nullptr;
    }

    // The window itself holds the focus after a dialog closes.
    auto* window = mainContent->getTopLevelComponent();
    return focused == window || window->isParentOf (focused) ? mainView : nullptr;
}
} // namespace ui
