#pragma once

#include "foundation/ResultInbox.h"
#include "midi/ConnectionCheck.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The connection check as a dialog: it searches for the instrument when it is not
    connected, times the exchanges on a thread of its own and shows the report, which a
    button copies for an e-mail or a bug report.

    Thread "ConnectionCheck": owned by the dialog, started once the setup is described (after
    the search, when one runs). It times the exchanges, hands the report to the inbox and ends;
    closing the dialog first cancels the exchange and waits for it. It waits on the instrument
    for seconds, so it is not a job for the shared pool. */
class ConnectionCheckComponent : public juce::Component,
                                 private midi::MidiDeviceManagerListener,
                                 private juce::Thread
{
public:
    explicit ConnectionCheckComponent (midi::MidiDeviceManager& manager);
    ~ConnectionCheckComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The report once the check is done; empty before. */
    juce::String getReport() const { return report; }

    /** Shows the dialog; false when another dialog was open. */
    static bool showDialog();

    juce::TextEditor reportView;
    juce::TextButton copyButton, closeButton;

private:
    void start();
    void deviceScanCompleted() override;
    void run() override;
    void showReport (const juce::String& text);

    midi::MidiDeviceManager& manager;
    midi::ConnectionCheck::Findings findings;
    std::atomic<bool> abort { false };
    bool waitingForSearch = false;
    juce::String report;
    ResultInbox results;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionCheckComponent)
};
