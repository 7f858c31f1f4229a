/*
 * Draws one right-aligned status label whose text and dot colour come from two sources: the last
 * known connection state and a temporary outcome text. Device manager callbacks go through update,
 * which keeps the state current even while an outcome hides it. A non-empty outcome wins in both
 * getText and paint until the timer or an empty text clears it.
 */
#include "ui/window/ConnectionStatusComponent.h"
#include "foundation/CTRVResource.h"
#include "ui/style/FontLibrary.h"

ConnectionStatusComponent::ConnectionStatusComponent()
{
    setName ("ConnectionStatus");
    setInterceptsMouseClicks (false, false);
    midi::MidiDeviceManager::getInstance()->addListener (this);
    update();
}

ConnectionStatusComponent::~ConnectionStatusComponent()
{
    // Asks only for an existing manager, so that tearing down the header does not create a new
    // one.
    if (auto* devices = midi::MidiDeviceManager::getExistingInstance())
        devices->removeListener (this);
}

void ConnectionStatusComponent::update()
{
    const auto newState = midi::MidiDeviceManager::getInstance()->getConnectionState();

    if (newState != state)
    {
        state = newState;
        repaint();
    }
}

void ConnectionStatusComponent::showOutcome (const juce::String& text)
{
    outcome = text;

    // Starting a running timer restarts its countdown, so a second outcome also gets its full 8000
    // ms.
    if (outcome.isEmpty())
        stopTimer();
    else
        startTimer (outcomeMilliseconds);

    repaint();
}

// Fires once per outcome, because the empty text makes showOutcome stop the timer.
void ConnectionStatusComponent::timerCallback() { showOutcome ({}); }

juce::String ConnectionStatusComponent::getText() const
{
    if (outcome.isNotEmpty())
        return outcome;

    switch (state)
    {
        case State::connected: return localised ("ConnectionStateConnected");
        case State::searching: return localised ("ConnectionStateSearching");
        default: break;
    }

    // Not there because the JACK server it was reached through stopped: that is what to fix.
    if (const auto status = midi::MidiDeviceManager::getInstance()->getMidiSystemStatus(); status && status->jackStopped)
        return localised ("ConnectionStateJackStopped");

    return localised ("ConnectionStateNotConnected");
}

void ConnectionStatusComponent::paint (juce::Graphics& g)
{
    const auto colour = outcome.isNotEmpty()      ? juce::Colour (0xff6cb6ff)
                        : state == State::connected ? juce::Colour (0xff5fd35f)
                        : state == State::searching ? juce::Colour (0xffe8b44a) : juce::Colour (0xff8a8a8a);
    const auto font = ui::FontLibrary::getInstance()->getDefaultFont().withHeight (13.0f);
    const auto text = getText();
    const auto dot = 8.0f, padding = 8.0f;

    // A dark label of its own, right-aligned, so the text stays legible over the banner.
    auto area = getLocalBounds().toFloat();
    // Room for the text, the dot and three paddings: left edge, between dot and text, right edge.
    // A text 100 pixels wide gives 100 + 8 + 24 = 132; the reduce below leaves 116, and trimming
    // 16 for the dot and its gap leaves the text its 100. In a narrower component the label takes
    // the full width and drawText shortens the text with an ellipsis.
    const auto width = juce::jmin (area.getWidth(), (float) font.getStringWidth (text) + dot + 3.0f * padding);
    auto label = area.removeFromRight (width);

    g.setColour (juce::Colour (0xd80a0a0a));
    g.fillRoundedRectangle (label, label.getHeight() / 2.0f);

    label.reduce (padding, 0.0f);
    g.setColour (colour);
    g.fillEllipse (label.getX(), label.getCentreY() - dot / 2.0f, dot, dot);

    g.setColour (juce::Colour (0xffd0d0d0));
    g.setFont (font);
    g.drawText (text, label.withTrimmedLeft (dot + padding), juce::Justification::centredLeft, true);
}
