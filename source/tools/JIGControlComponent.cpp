/*
 * Ties the inspection controls to the MIDI device and the data files. A change of the slider, by
 * hand, by Reset or from the constructor, reaches sliderValueChanged, which shows the number's
 * files and then sends its row. Reconnect starts a scan whose end comes back through
 * deviceScanCompleted and handleAsyncUpdate, and the outcome passes through setConnection. The
 * field connection is shared with the progress bar, which reads it by reference, so a new value
 * appears without being handed over. Held notes are ended by toggling their buttons off, which
 * sends the note off through buttonClicked.
 */
#include "tools/JIGControlComponent.h"
#include "midi/MidiCommunicationTask.h"
#include "tools/JIGControlFiles.h"
#include "ui/style/FontLibrary.h"
#include <utility>

using x47263_ui::JIGControlFiles;

// Used twice and must agree: showNumber scales each picture to fit its area, and paint centres the
// result in the same area.
const juce::Rectangle<int> JIGControlComponent::picture1Area { 518, 23, 378, 265 };
const juce::Rectangle<int> JIGControlComponent::picture2Area { 518, 311, 378, 273 };

namespace
{
const juce::Colour background (0xff303030);
const juce::Colour reconnectColour (0xff5ca477);
const juce::Colour resetColour (0xff6178bf);
const juce::Colour sliderFillColour (0xff47add8);
const juce::Colour noteColour (0xffee5649);
const char* const noteTooltip = "Press to send noteOn, release to send noteOff";
const char* const notFoundText = "No Zundra QX MIDI device has been found. Please try again.";

constexpr int noteButtonX = 288, noteButtonWidth = 152, noteButtonHeight = 32;
// One top edge for each entry of notes, as the constructor indexes both with i; a seventh note
// needs a seventh value here. The step of 35 pixels leaves 3 between buttons 32 high.
constexpr int noteButtonY[] = { 46, 81, 116, 151, 186, 221 };
} // namespace

void JIGControlComponent::NumberSlider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    // Must follow the base call, which replaces the child buttons; a colour set before it would be
    // lost with the old ones.
    colourButtons();
}

void JIGControlComponent::NumberSlider::colourButtons()
{
    // The slider offers no access to its two buttons, so they are picked out of its children by
    // type; the text box fails the cast and is left alone.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setColour (juce::TextButton::buttonColourId, sliderFillColour);
}

JIGControlComponent::JIGControlComponent (midi::MidiDeviceManager& deviceManager, const juce::File& dataFolder)
    : devices (deviceManager), folder (dataFolder)
{
    devices.addListener (this);
    setSize (width, height);

    reconnectButton.setName ("Reconnect button");
    reconnectButton.setButtonText ("Reconnect");
    reconnectButton.setTooltip ("Try reconnecting to the device");
    reconnectButton.setColour (juce::TextButton::buttonColourId, reconnectColour);
    reconnectButton.setBounds (64, 46, 168, 50);
    reconnectButton.addListener (this);
    addAndMakeVisible (reconnectButton);

    connectionBar.setName ("Progress bar");
    connectionBar.setPercentageDisplay (false);
    // The colours carry the state: 1.0 fills the bar with green, 0.0 leaves the red background
    // bare.
    connectionBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xffff0000));
    connectionBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff008000));
    connectionBar.setBounds (64, 96, 168, 8);
    addAndMakeVisible (connectionBar);

    resetButton.setName ("Reset button");
    resetButton.setButtonText ("Reset");
    resetButton.setColour (juce::TextButton::buttonColourId, resetColour);
    resetButton.setBounds (64, 117, 168, 24);
    resetButton.addListener (this);
    addAndMakeVisible (resetButton);

    numberSlider.setName ("Inspection number slider");
    // Whole steps from 0 to 47, so the cast to int in getInspectionNumber loses nothing.
    numberSlider.setRange (0.0, JIGControlFiles::numInspectionNumbers - 1, 1.0);
    numberSlider.setSliderStyle (juce::Slider::IncDecButtons);
    numberSlider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 168, 80);
    numberSlider.colourButtons();
    numberSlider.setBounds (64, 143, 168, 112);
    numberSlider.addListener (this);
    addAndMakeVisible (numberSlider);

    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto* button = noteButtons.add (new PushButton (juce::String ("Note button ") + notes[i].name));
        button->setButtonText (notes[i].name);
        button->setTooltip (noteTooltip);
        button->setColour (juce::TextButton::buttonColourId, noteColour);

        // One connected column: the first joined below, the last above, the rest both ways.
        const bool first = i == 0, last = i + 1 == notes.size();
        button->setConnectedEdges ((first ? 0 : juce::Button::ConnectedOnTop) | (last ? 0 : juce::Button::ConnectedOnBottom));
        button->setBounds (noteButtonX, noteButtonY[i], noteButtonWidth, noteButtonHeight);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    descriptionBox.setName ("Description editor");
    descriptionBox.setMultiLine (true, true);
    descriptionBox.setReadOnly (true);
    descriptionBox.setScrollbarsShown (true);
    descriptionBox.setCaretVisible (false);
    // Descriptions may be written in Japanese whatever the user's language: a face that
    // covers it (and Latin letters too), as there is no per-glyph fallback.
    descriptionBox.setFont (juce::Font (ui::FontLibrary::chooseTypeface (juce::Font::findAllTypefaceNames(), true), 18.0f, juce::Font::plain));
    descriptionBox.setBounds (48, 320, 400, 256);
    addAndMakeVisible (descriptionBox);

    // Both files must be loaded before the slider is set below, since that shows the description
    // and sends the row of number 0.
    descriptions = JIGControlFiles::readDescriptions (folder);
    rows = JIGControlFiles::readParameterRows (folder);

    // The bar shows where the connection stands now: a search started before the window
    // opened ends in deviceScanCompleted like one started here.
    if (devices.isScanRunning())
        setConnection (-1.0, false);
    else
        connection = devices.arePortsOpen() ? 1.0 : 0.0;

    // A slider does not notify when its value stays the same, and a new one already stands at 0.
    // Moving it silently to 1 makes the step back to 0 a real change, so sliderValueChanged runs
    // once for number 0.
    numberSlider.setValue (1.0, juce::dontSendNotification);
    numberSlider.setValue (0.0, juce::sendNotificationSync);
}

// The listener goes first, so no scan result arrives during destruction. The releases that follow
// run buttonClicked synchronously, while the buttons and the device reference can still be used.
JIGControlComponent::~JIGControlComponent()
{
    devices.removeListener (this);

    // A note still sounding is stopped; nothing else would ever send its note off.
    for (auto* button : noteButtons)
        if (button->getToggleState())
            button->setToggleState (false, juce::sendNotificationSync);
}

void JIGControlComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setOpacity (1.0f);

    // Centres a picture at its own size. One 300 wide in picture1Area, whose centre is 518 + 189 =
    // 707, starts at x = 707 - 150 = 557. A picture that could not be read is an invalid image and
    // leaves its area empty.
    const auto drawCentred = [&g] (const juce::Image& picture, juce::Rectangle<int> area) {
        if (picture.isValid())
            g.drawImageAt (picture, area.getCentreX() - picture.getWidth() / 2, area.getCentreY() - picture.getHeight() / 2);
    };

    drawCentred (picture1, picture1Area);
    drawCentred (picture2, picture2Area);
}

void JIGControlComponent::sliderValueChanged (juce::Slider*)
{
    const auto number = getInspectionNumber();
    showNumber (number);
    sendRow (number);
}

void JIGControlComponent::showNumber (int number)
{
    // A number past the loaded entries shows "N.D."; with ten descriptions in the file that starts
    // at number 10. The false keeps the editor from announcing the change.
    descriptionBox.setText (juce::isPositiveAndBelow (number, descriptions.size()) ? descriptions[number] : juce::String ("N.D."), false);
    picture1 = JIGControlFiles::readPicture (JIGControlFiles::pictureFile (folder, 1, number), picture1Area);
    picture2 = JIGControlFiles::readPicture (JIGControlFiles::pictureFile (folder, 2, number), picture2Area);
    repaint();
}

void JIGControlComponent::sendRow (int number)
{
    // Static so that both branches below are lasting objects and row can bind to either without a
    // copy. It stands in when the file gave no rows.
    static const std::vector<int> emptyRow;
    const auto& row = juce::isPositiveAndBelow (number, (int) rows.size()) ? rows[(size_t) number] : emptyRow;

    x47263_midi::JIGParametersTransmitter transmitter (devices.getPort(), devices.getFamilyCode());
    transmitter.execute (row);
}

void JIGControlComponent::buttonClicked (juce::Button* button)
{
    if (button == &resetButton)
    {
        numberSlider.setValue (0.0, juce::sendNotificationSync);
        return;
    }

    if (button == &reconnectButton)
    {
        // Comes before disconnectPorts because it releases held notes, and their note offs need
        // the port still open. It also disables this button for the length of the search.
        setConnection (-1.0, false);
        searchStartedHere = true;
        devices.disconnectPorts();
        devices.startDeviceScan();
        return;
    }

    for (int i = 0; i < noteButtons.size(); ++i)
    {
        // The button's index is also its index in notes. The toggle state tells on from off, so a
        // press and a release both come through here.
        if (noteButtons[i] == button)
        {
            x47263_midi::NoteTransmitter transmitter (devices.getPort(), devices.getFamilyCode());
            transmitter.execute (button->getToggleState(), notes[(size_t) i].number);
        }
    }
}

void JIGControlComponent::deviceScanCompleted()
{
    // Moves the work to the message loop, where components may be changed; several completions
    // before it runs become one update.
    triggerAsyncUpdate();
}

void JIGControlComponent::handleAsyncUpdate()
{
    // With automatic scanning on, the scanner must have found the device; with it off that test is
    // skipped. The ports are opened only when this first part holds.
    const bool connected = (! devices.isAutoScan() || devices.getScanner().isFound()) && devices.connectPorts();
    // Read and cleared before either outcome, so a successful Reconnect leaves no flag behind to
    // raise the message after a later search started elsewhere.
    const bool answersReconnect = std::exchange (searchStartedHere, false);

    if (connected)
    {
        setConnection (1.0, true);
        // An instrument that was switched off or replaced has lost what it was sent: it gets
        // the current number's row again, so it always matches what the window shows.
        sendRow (getInspectionNumber());
        return;
    }

    setConnection (0.0, false);

    // The red bar shows every failed search; the message answers the operator's Reconnect.
    // Searches started elsewhere (start-up, preferences) report through their own dialogs.
    if (answersReconnect)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Error", notFoundText, "OK");
}

void JIGControlComponent::setConnection (double value, bool notesEnabled)
{
    connection = value;

    for (auto* button : noteButtons)
    {
        // A held note is released before its button stops listening to the mouse.
        if (! notesEnabled && button->getToggleState())
            button->setToggleState (false, juce::sendNotificationSync);

        button->setEnabled (notesEnabled);
    }

    // Off only while value is -1, so a second search cannot be started from here before the first
    // has ended.
    reconnectButton.setEnabled (value >= 0.0);
    connectionBar.repaint();
}
