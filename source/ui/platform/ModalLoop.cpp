#include "ui/platform/ModalLoop.h"

namespace juce
{
// One step of the framework's own main loop: waits for the next message or event and
// dispatches it (the framework's Linux message loop; its plug-in host code declares it too).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace ui
{
void runMessageLoopUntil (const std::function<bool()>& done)
{
    auto* messages = juce::MessageManager::getInstance();

    while (! done() && ! messages->hasStopMessageBeenSent())
        juce::dispatchNextMessageOnSystemQueue (false);
}

int runModalLoop (juce::Component& component)
{
    struct Outcome
    {
        bool finished = false;
        int result = 0;
    };

    // Shared: after a quit the callback can come once this function has returned.
    auto outcome = std::make_shared<Outcome>();
    const juce::Component::SafePointer<juce::Component> focusBefore (juce::Component::getCurrentlyFocusedComponent());

    component.enterModalState (true, juce::ModalCallbackFunction::create ([outcome] (int result) {
        outcome->result = result;
        outcome->finished = true;
    }));

    runMessageLoopUntil ([&outcome] { return outcome->finished; });

    if (focusBefore != nullptr && focusBefore->isShowing() && ! focusBefore->isCurrentlyBlockedByAnotherModalComponent())
        focusBefore->grabKeyboardFocus();

    return outcome->result;
}
} // namespace ui
