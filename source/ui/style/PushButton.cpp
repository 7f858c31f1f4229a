#include "ui/style/PushButton.h"

void PushButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled()) // false also when a parent is disabled
        return;

    setState (juce::Button::buttonDown);

    // Changing the toggle state with a notification tells the listeners as a click.
    if (! getToggleState())
        setToggleState (true, juce::sendNotificationSync);
}

void PushButton::mouseUp (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    setState (juce::Button::buttonOver);

    if (getToggleState())
        setToggleState (false, juce::sendNotificationSync);
}
