#pragma once

#include "midi/MidiCommunicationProcess.h"
#include "midi/MidiDeviceManager.h"
#include "ui/style/DefaultLookAndFeel.h"
#include "ui/style/ProgressBarComponent.h"

namespace midi
{
/** The content of the modal window behind which a process runs: status line, detail box,
    progress bar and Cancel, which turns into OK when the run fails. It opens the ports
    and starts the worker when it becomes visible, closes itself on success, and ends the
    window's modal state with 0 (success) or 1 (anything else). The worker never touches
    it: the process and the thread report through their asynchronous updaters. */
class MidiCommunicationDialog : public juce::Component,
                                private juce::Button::Listener,
                                private MidiCommunicationProcessObserver,
                                private MidiCommunicationThreadListener,
                                private MidiDeviceManagerListener,
                                private juce::AsyncUpdater
{
public:
    static constexpr int dialogWidth = 460;
    static constexpr int heightWithoutDetail = 150;
    static constexpr int heightWithDetail = 193;

    MidiCommunicationDialog (MidiCommunicationProcess& processToRun, MidiDeviceManager& devices);
    ~MidiCommunicationDialog() override;

    void visibilityChanged() override;
    void resized() override;

    bool hasSucceeded() const noexcept { return succeeded; }

    /** Escape: Cancel while the run can be cancelled, OK once it has ended. */
    bool escapePressed();

private:
    void buttonClicked (juce::Button*) override;
    void communicationProcessChanged() override;
    void communicationThreadFinished() override;
    void handleAsyncUpdate() override;
    void deviceScanCompleted() override;

    /** Starts the worker once the ports are open; waits for a search that is running. */
    void connectAndStart();
    void stopWaitingForSearch();
    void showOkButton();
    void showDetail (const juce::String&);
    void close();

    MidiCommunicationProcess& process;
    MidiDeviceManager& deviceManager;
    x47263_ui::DefaultLookAndFeel lookAndFeel;
    std::unique_ptr<MidiCommunicationThread> thread;
    bool succeeded = false;
    bool started = false;
    bool waitingForSearch = false;
    int detailHeight = 45;

    juce::Label statusLabel { "StatusMessage" };
    juce::TextEditor detailEditor { "DetailMessage" };
    juce::TextButton cancelButton { "CancelButton" };
    juce::TextButton okButton { "Button" };
    ui::ProgressBarComponent progressBar { "ProgressBar" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCommunicationDialog)
};

/** A document window without title-bar buttons: the run ends only through the dialog's
    own buttons. */
class DialogWithNoCloseButton : public juce::DocumentWindow
{
public:
    DialogWithNoCloseButton (const juce::String& title, juce::Component& content);
    ~DialogWithNoCloseButton() override;

private:
    x47263_ui::DefaultLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (DialogWithNoCloseButton)
};

/** Runs the process behind its progress dialog, modally, and returns the modal result:
    0 when the process succeeded, 1 when it failed, was cancelled or the ports did not open. */
int runCommunicationDialog (MidiCommunicationProcess& process, MidiDeviceManager& devices);
} // namespace midi
