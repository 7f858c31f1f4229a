#include "midi/MidiCommunicationDialog.h"
#include "foundation/CTRVResource.h"
#include "ui/dialogs/DialogWindows.h"
#include "ui/dialogs/ModalDialogWindow.h"
#include "ui/platform/ModalLoop.h"
#include "ui/style/FontLibrary.h"
#include "ui/style/LineBreaking.h"
#include <iostream>

namespace midi
{
namespace
{
juce::Font namedFont (const juce::String& name)
{
    // The detail font has no entry of its own; asking for a missing name would print a
    // diagnostic line every time the dialog opens, for the same default font.
    auto* fonts = ui::FontLibrary::getInstance();
    return fonts->hasFont (name) ? fonts->getFont (name) : fonts->getDefaultFont();
}
} // namespace

MidiCommunicationDialog::MidiCommunicationDialog (MidiCommunicationProcess& processToRun, MidiDeviceManager& devices)
    : process (processToRun), deviceManager (devices), thread (std::make_unique<MidiCommunicationThread>())
{
    setName ("MidiCommunicationDialog");

    statusLabel.setFont (namedFont ("MidiCommunicationDialogStatus"));
    statusLabel.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (statusLabel);

    detailEditor.setFont (namedFont ("MidiCommunicationDialogDetail"));
    detailEditor.setReadOnly (true);
    detailEditor.setCaretVisible (false);
    detailEditor.setMultiLine (true, true);
    // Its one width from the start: the lines are broken to it as the texts come.
    detailEditor.setSize (420, 45);
    addChildComponent (detailEditor);

    cancelButton.setButtonText (localised ("CommonCancel"));
    cancelButton.addListener (this);
    addChildComponent (cancelButton);
    cancelButton.setVisible (process.canCancel());

    okButton.setButtonText (localised ("CommonCancel"));
    okButton.addListener (this);
    okButton.setEnabled (false);
    addChildComponent (okButton);
    ui::setDefaultButton (okButton);

    progressBar.setRange (0.0, 100.0, 1.0);
    progressBar.setValue (0.0, juce::dontSendNotification);
    progressBar.setSliderStyle (juce::Slider::LinearBar);
    progressBar.setTextBoxIsEditable (false);
    progressBar.setTextValueSuffix ("%");
    addAndMakeVisible (progressBar);

    for (auto* child : getChildren())
        child->setLookAndFeel (&lookAndFeel);

    thread->setProcess (&process);
    thread->addListener (this);
    process.addListener (this);

    setSize (dialogWidth, heightWithoutDetail);
}

MidiCommunicationDialog::~MidiCommunicationDialog()
{
    stopWaitingForSearch();
    process.removeListener (this);
    cancelPendingUpdate();
    thread->removeListener (this);

    if (thread->isThreadRunning())
    {
        thread->signalThreadShouldExit();

        if (! thread->waitForThreadToExit (2000))
            std::cout << "cannot stop MIDI communication thread." << std::endl;
    }

    thread.reset();

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void MidiCommunicationDialog::visibilityChanged()
{
    if (! isVisible() || thread == nullptr || started)
        return;

    started = true;
    connectAndStart();
}

void MidiCommunicationDialog::connectAndStart()
{
    if (deviceManager.connectPorts())
    {
        thread->startThread();
        return;
    }

    // The instrument may just have been switched on: a search is under way (perhaps
    // started by connectPorts itself), and its end decides.
    if (deviceManager.isAutoScan() && deviceManager.isScanRunning() && ! waitingForSearch)
    {
        waitingForSearch = true;
        deviceManager.addListener (this);
        statusLabel.setText (localised ("ConnectionSearchingZundra"), juce::dontSendNotification);
        return;
    }

    triggerAsyncUpdate();
}

void MidiCommunicationDialog::deviceScanCompleted()
{
    if (! waitingForSearch)
        return;

    stopWaitingForSearch();

    if (deviceManager.connectPorts())
        thread->startThread();
    else
        triggerAsyncUpdate();
}

void MidiCommunicationDialog::stopWaitingForSearch()
{
    if (waitingForSearch)
        deviceManager.removeListener (this);

    waitingForSearch = false;
}

void MidiCommunicationDialog::handleAsyncUpdate()
{
    // Only a finished search counts: one that connectPorts has just started may already
    // have heard the instrument, but its ports were not there to open.
    const auto instrumentWasThere = ! deviceManager.isAutoScan() || (deviceManager.isScanFinished() && deviceManager.getScanner().isFound());
    statusLabel.setText (localised (instrumentWasThere ? "ConnectionErrorFailedToOpenPort" : "ConnectionErrorNotFoundZundra"),
                         juce::dontSendNotification);
    // A missing instrument gets the advice a lost connection gets: what to check.
    const auto advice = instrumentWasThere ? juce::String() : localised ("MidiCommunicationErrorPortLostDetail");
    showOkButton();
    showDetail (advice);
}

void MidiCommunicationDialog::communicationProcessChanged()
{
    progressBar.setValue (process.getProgress() * 100.0, juce::dontSendNotification);
    statusLabel.setText (process.getStatusMessage(), juce::dontSendNotification);

    showDetail (process.getDetailMessage());
}

void MidiCommunicationDialog::showDetail (const juce::String& detail)
{
    ui::setTextBrokenIntoLines (detailEditor, detail);
    detailEditor.setVisible (detail.isNotEmpty());

    // A failure's detail says where the write stopped, what was kept and what to try: all of it shows.
    detailHeight = juce::jmax (45, detailEditor.getTextHeight() + 4);
    const auto height = detail.isNotEmpty() ? heightWithDetail + detailHeight - 45 : heightWithoutDetail;

    if (getHeight() != height)
        setSize (dialogWidth, height);

    resized();
}

void MidiCommunicationDialog::resized()
{
    statusLabel.setBounds (20, 24, 420, 40);
    auto y = 64;

    if (detailEditor.isVisible())
    {
        detailEditor.setBounds (20, 52, 420, detailHeight);
        y = 114 + detailHeight - 45;
    }

    progressBar.setBounds (20, y, 420, 24);
    okButton.setBounds (352, y + 40, 88, 24);
    cancelButton.setBounds (352, y + 40, 88, 24);
}

void MidiCommunicationDialog::communicationThreadFinished()
{
    succeeded = process.isSuccessful (thread->getResult());

    if (succeeded)
        close();
    else
        showOkButton();
}

void MidiCommunicationDialog::showOkButton()
{
    // The run has ended: a bar left where it stopped would read as a run still going.
    progressBar.setVisible (false);
    okButton.setButtonText (localised ("CommonOK"));
    okButton.setVisible (true);
    okButton.setEnabled (true);
    cancelButton.setVisible (false);

    if (isShowing())
        okButton.grabKeyboardFocus();
}

void MidiCommunicationDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        close();
    }
    else if (button == &cancelButton)
    {
        cancelButton.setEnabled (false);
        thread->signalThreadShouldExit();

        if (waitingForSearch)
        {
            // Nothing was sent yet; the run ends here.
            stopWaitingForSearch();
            statusLabel.setText (localised ("MidiCommunicationCanceled"), juce::dontSendNotification);
            showOkButton();
        }
    }
}

bool MidiCommunicationDialog::escapePressed()
{
    for (auto* button : { &okButton, &cancelButton })
    {
        if (button->isVisible() && button->isEnabled())
        {
            buttonClicked (button);
            return true;
        }
    }

    return false;
}

void MidiCommunicationDialog::close()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->exitModalState (succeeded ? 0 : 1);
}

DialogWithNoCloseButton::DialogWithNoCloseButton (const juce::String& title, juce::Component& content)
    : juce::DocumentWindow (title, juce::Colour (0xff333333), 0, false)
{
    // On the desktop only once sized, so that no window manager ever sees it at another size.
    setLookAndFeel (&lookAndFeel);
    setUsingNativeTitleBar (false);
    setContentNonOwned (&content, true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    addToDesktop();
}

DialogWithNoCloseButton::~DialogWithNoCloseButton()
{
    clearContentComponent();
    setLookAndFeel (nullptr);
}

int runCommunicationDialog (MidiCommunicationProcess& process, MidiDeviceManager& devices)
{
    auto dialog = std::make_unique<MidiCommunicationDialog> (process, devices);
    auto window = std::make_unique<DialogWithNoCloseButton> (process.getTitle(), *dialog);
    auto keys = std::make_unique<ui::DialogKeys> (*window, *dialog);
    keys->onEscape = [&dialog] { return dialog->escapePressed(); };
    window->setVisible (true);
    const auto result = ui::runModalLoop (*window);
    keys.reset();
    dialog.reset();
    window.reset();
    ui::repaintWindowsAfterDialog();
    return result;
}
} // namespace midi
