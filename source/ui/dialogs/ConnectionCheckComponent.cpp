/*
 * Describes the MIDI setup, measures the connection on a background thread and shows the outcome
 * as text. start() either begins at once or leaves it to deviceScanCompleted() when a search is
 * running. The findings pass from the message thread to run() when the thread starts, and the
 * finished text comes back through the inbox to showReport().
 */
#include "ui/dialogs/ConnectionCheckComponent.h"
#include "foundation/CTRVResource.h"
#include "foundation/ModalDialogState.h"
#include "ui/dialogs/ModalDialogWindow.h"

ConnectionCheckComponent::ConnectionCheckComponent (midi::MidiDeviceManager& m) : juce::Thread ("ConnectionCheck"), manager (m)
{
    reportView.setMultiLine (true, false);
    reportView.setReadOnly (true);
    reportView.setScrollbarsShown (true);
    reportView.setCaretVisible (false);
    // The interface's own face: a monospaced one has no Japanese glyphs.
    reportView.setFont (juce::Font (14.0f, juce::Font::plain));
    reportView.setText (localised ("ConnectionCheckRunning"), false);
    addAndMakeVisible (reportView);

    copyButton.setButtonText (localised ("ConnectionCheckCopy"));
    copyButton.setEnabled (false);
    copyButton.onClick = [this] { juce::SystemClipboard::copyTextToClipboard (report); };
    closeButton.setButtonText (localised ("CommonOK"));
    closeButton.onClick = [this] { ui::endDialog (*this, 0); };
    ui::setDefaultButton (closeButton);

    for (auto* button : { &copyButton, &closeButton })
        addAndMakeVisible (button);

    // Registered before start(), because a search begun there reports its end through this
    // listener.
    manager.addListener (this);
    setSize (640, 440);
    start();
}

ConnectionCheckComponent::~ConnectionCheckComponent()
{
    // The listener goes first, so that a search ending now can't start the thread again; abort is
    // set before the wait of up to two seconds, so that the measurement can end early.
    manager.removeListener (this);
    abort = true;
    stopThread (2000);
}

void ConnectionCheckComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void ConnectionCheckComponent::resized()
{
    auto area = getLocalBounds().reduced (12);
    auto buttons = area.removeFromBottom (28);
    area.removeFromBottom (10);
    reportView.setBounds (area);
    closeButton.setBounds (buttons.removeFromRight (110));
    buttons.removeFromRight (8);
    copyButton.setBounds (buttons.removeFromRight (150));
}

void ConnectionCheckComponent::start()
{
    // A check wants a fresh answer: without open ports it searches first, as Receive would.
    if (! manager.arePortsOpen() && manager.isAutoScan() && ! manager.isScanRunning())
        manager.startDeviceScan();

    // Also true for a search that something else began: its end serves this check just as well.
    if (manager.isScanRunning())
    {
        waitingForSearch = true;
        return;
    }

    if (! manager.arePortsOpen())
        manager.connectPorts();

    // Filled in before the thread starts, since run() goes on writing to the same findings.
    findings = midi::ConnectionCheck::describeSetup (manager);
    startThread();
}

void ConnectionCheckComponent::deviceScanCompleted()
{
    // Clears the flag as it reads it, so only the search waited for starts the check and later
    // ones are ignored.
    if (! std::exchange (waitingForSearch, false))
        return;

    findings = midi::ConnectionCheck::describeSetup (manager);
    startThread();
}

void ConnectionCheckComponent::run()
{
    midi::ConnectionCheck::measure (manager, findings, &abort);
    const auto text = midi::ConnectionCheck::format (findings);

    // The text travels by value, as run() has ended by the time it may be shown, and components
    // are changed on the message thread only.
    results.post ([this, text] { showReport (text); });
}

void ConnectionCheckComponent::showReport (const juce::String& text)
{
    report = text;
    reportView.setText (text, false);
    copyButton.setEnabled (true);
}

bool ConnectionCheckComponent::showDialog()
{
    ui::ScopedModalDialog modal;

    if (modal.wasNested())
        return false;

    ConnectionCheckComponent content (*midi::MidiDeviceManager::getInstance());
    ui::runModalDialog (content, "ConnectionCheckTitle");
    return true;
}
