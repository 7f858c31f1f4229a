/*
 * Builds the preferences dialog, fills it from the stored settings and applies what the user
 * confirms. showDialog() collects the port names, runs the dialog modally and acts on its result.
 * The controls and the folders array are working copies: buttonClicked() moves them into the
 * preferences on OK and ends the dialog with 1, while Cancel ends it with 0. Saving the file,
 * applying the MIDI ports, changing fonts and telling the index happen in showDialog() after the
 * dialog has closed, because they need the values OK has stored.
 */
#include "application/PreferencesEditComponent.h"
#include "ui/dialogs/ModalDialogWindow.h"
#include "foundation/CTRVResource.h"
#include "application/MidiPortPreferences.h"
#include "application/PreferencesActions.h"
#include "application/PreferencesData.h"
#include "application/PreferencesDataChangeBroadcaster.h"
#include "foundation/ModalDialogState.h"
#include "midi/MidiDeviceManager.h"
#include "application/SearchFolderPreferences.h"
#include "ui/dialogs/DialogWindows.h"
#include "ui/dialogs/FileChooserDialog.h"
#include "ui/collection/MarksStrip.h"
#include "ui/search/ProgramIndexKeeper.h"
#include "ui/presets/PresetWindowManager.h"

namespace
{
x47263_preferences::PreferencesData& preferences() { return *x47263_preferences::PreferencesData::getInstance(); }

void fillPortBox (juce::ComboBox& box, const juce::StringArray& names, const juce::String& stored)
{
    // Items keep the order of the names, so the selected index can look the name up again on OK.
    // Ids start at 1 because a ComboBox keeps 0 for no selection.
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);

    // An exact match only; a port that is gone leaves the box without a selection.
    const int index = names.indexOf (stored);
    box.setSelectedItemIndex (index, juce::dontSendNotification);
}
} // namespace

int PreferencesEditComponent::sliderPositionForHeight (int height)
{
    // Picks the first offered height that is not below the given one: 22 gives position 1 (25),
    // and 20 or less gives 0. Anything above 40 falls through to the last position, 4.
    for (int i = 0; i < 5; ++i)
        if (rowHeights[i] >= height)
            return i;

    return 4;
}

PreferencesEditComponent::PreferencesEditComponent (const juce::StringArray& inputs, const juce::StringArray& outputs)
    : inputNames (inputs), outputNames (outputs)
{
    midiGroup.setText (localised ("PreferencesDialogGroupMidiPort"));
    otherGroup.setText (localised ("PreferencesDialogGroupOther"));
    midiGroup.setBounds (8, 8, 520, 168);
    otherGroup.setBounds (8, 176, 520, 200);

    manualPorts.setButtonText (localised ("PreferencesDialogMidiPortManualSetting"));
    manualPorts.setBounds (32, 64, 456, 24);
    autoReceive.setButtonText (localised ("PreferencesDialogAutoReceive"));
    autoReceive.setBounds (32, 200, 464, 24);
    warnBeforeWriting.setButtonText (localised ("PreferencesDialogWarningBeforeWriting"));
    warnBeforeWriting.setBounds (32, 224, 472, 24);
    verifyAfterWriting.setButtonText (localised ("PreferencesDialogVerifyAfterWriting"));
    verifyAfterWriting.setBounds (32, 248, 472, 24);
    keepBackupBeforeWrite.setButtonText (localised ("PreferencesDialogKeepBackupBeforeWrite"));
    keepBackupBeforeWrite.setBounds (32, 272, 472, 24);
    showPresetWindow.setButtonText (localised ("PreferencesDialogShowPresetWindow"));
    showPresetWindow.setBounds (32, 336, 472, 24);

    // Only the first row spells out std::tuple; the other braced rows take their type from it.
    for (auto [label, key, bounds] : { std::tuple { &systemLabel, "PreferencesDialogMidiSystem", juce::Rectangle<int> (32, 32, 160, 24) },
                                       { &inputLabel, "PreferencesDialogMidiInPort", juce::Rectangle<int> (32, 96, 86, 24) },
                                       { &outputLabel, "PreferencesDialogMidiOutPort", juce::Rectangle<int> (32, 128, 86, 24) },
                                       { &heightLabel, "PreferencesDialogFontSize", juce::Rectangle<int> (48, 304, 160, 24) } })
    {
        label->setText (localised (key), juce::dontSendNotification);
        label->setBounds (bounds);
    }

    heightValue.setBounds (416, 304, 32, 24);

    for (auto* label : { &systemLabel, &inputLabel, &outputLabel, &heightLabel, &heightValue })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centredLeft);
    }

    inputBox.setBounds (120, 96, 376, 24);
    outputBox.setBounds (120, 128, 376, 24);

    // In the order of midi::MidiSystem.
    systemBox.addItemList ({ localised ("PreferencesDialogMidiSystemAutomatic"), "ALSA", "JACK" }, 1);
    systemBox.setBounds (200, 32, 200, 24);

    heightSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    heightSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The slider moves over positions 0 to 4, which index rowHeights, not over heights themselves.
    heightSlider.setRange (0.0, 4.0, 1.0);
    heightSlider.setBounds (216, 304, 184, 24);

    cancelButton.setButtonText (localised ("CommonCancel"));
    okButton.setButtonText (localised ("CommonOK"));
    foldersGroup.setText (localised ("PreferencesFoldersToSearch"));
    foldersGroup.setBounds (8, 376, 520, 112);
    folderList.setBounds (24, 398, 384, 78);
    folderList.setModel (&folderModel);
    folderList.setRowHeight (22);
    folderList.setMultipleSelectionEnabled (true);
    folderList.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1a1a1a));
    folderList.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff666666));
    folderList.setOutlineThickness (1);
    addFolderButton.setButtonText (localised ("PreferencesAddFolder"));
    addFolderButton.setBounds (418, 398, 94, 24);
    removeFolderButton.setButtonText (localised ("PreferencesRemoveFolder"));
    removeFolderButton.setBounds (418, 428, 94, 24);
    // Nothing is selected yet; FolderListModel::selectedRowsChanged() enables the button once a
    // row is.
    removeFolderButton.setEnabled (false);

    tagsGroup.setText (localised ("PreferencesTagSuggestions"));
    tagsGroup.setBounds (8, 488, 520, 64);
    tagRules.setBounds (24, 514, 488, 24);
    tagRules.setFont (juce::Font (15.0f, juce::Font::plain));
    tagRules.setTextToShowWhenEmpty (localised ("PreferencesTagSuggestionsNone"), juce::Colours::grey);
    tagRules.setTooltip (localised ("PreferencesTagSuggestionsTip"));
    tagRules.setText (ui::rulesAsText (ui::tagSuggestionRules()), false);
    // Puts the caret at the start so that a long line of rules shows from its beginning.
    tagRules.setCaretPosition (0);
    tagRules.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1a1a1a));
    tagRules.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff666666));
    tagRules.setColour (juce::TextEditor::textColourId, juce::Colour (0xffd3d3d3));

    cancelButton.setBounds (328, 564, 94, 24);
    okButton.setBounds (432, 564, 94, 24);

    for (auto* button : { &okButton, &cancelButton })
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop
                                   | juce::Button::ConnectedOnBottom);

    for (auto* c : std::initializer_list<juce::Component*> { &midiGroup, &otherGroup, &systemLabel, &systemBox, &manualPorts, &inputLabel, &inputBox, &outputLabel,
                                                              &outputBox, &autoReceive, &warnBeforeWriting, &verifyAfterWriting, &keepBackupBeforeWrite, &heightLabel, &heightSlider,
                                                              &heightValue, &showPresetWindow, &foldersGroup, &folderList, &addFolderButton,
                                                              &removeFolderButton, &tagsGroup, &tagRules, &cancelButton, &okButton })
    {
        // The child keeps only a pointer to the member lookAndFeel, which is why the destructor
        // takes it away again.
        c->setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (c);
    }

    // Initial state from the preferences.
    const bool manual = ! preferences().getBool ("MidiPortAutoScan", true);
    manualPorts.setToggleState (manual, juce::dontSendNotification);
    systemBox.setSelectedItemIndex ((int) x47263_preferences::currentMidiSystem(), juce::dontSendNotification);
    // The toggle state was set without notification, so buttonClicked() has not run and the port
    // boxes must be matched to it here.
    inputBox.setEnabled (manual);
    outputBox.setEnabled (manual);
    autoReceive.setToggleState (preferences().getBool ("AutoReceive", true), juce::dontSendNotification);
    warnBeforeWriting.setToggleState (preferences().getBool ("WarnBeforeWriting", true), juce::dontSendNotification);
    // addStartupDefaults() creates no element for this key or the next, so the default of true
    // given here counts until a value is stored.
    verifyAfterWriting.setToggleState (preferences().getBool ("VerifyAfterWriting", true), juce::dontSendNotification);
    keepBackupBeforeWrite.setToggleState (preferences().getBool ("KeepBackupBeforeWrite", true), juce::dontSendNotification);
    showPresetWindow.setToggleState (preferences().getBool ("ShowPresetWindow", false), juce::dontSendNotification);

    heightAtOpening = preferences().getInt ("ProgramListHeight", 25);
    // A stored height between two offered ones moves up: 28 shows as position 2, and OK then
    // stores 30 even if the slider was not touched.
    heightSlider.setValue (sliderPositionForHeight (heightAtOpening), juce::dontSendNotification);
    heightValue.setText (juce::String ((int) heightSlider.getValue() + 1), juce::dontSendNotification);

    // This is a working copy; adding and removing folders changes only this array until OK stores
    // it.
    folders = x47263_preferences::getFoldersToSearch();
    folderList.updateContent();

    fillPortBox (inputBox, inputNames, preferences().getString ("MidiInPort", {}));
    fillPortBox (outputBox, outputNames, preferences().getString ("MidiOutPort", {}));

    // Only controls that act at once or have a handler to call are listened to. The other check
    // boxes and the system box are simply read when OK is pressed.
    manualPorts.addListener (this);
    addFolderButton.addListener (this);
    removeFolderButton.addListener (this);
    okButton.addListener (this);
    ui::setDefaultButton (okButton);
    cancelButton.addListener (this);
    heightSlider.addListener (this);
    inputBox.addListener (this);
    outputBox.addListener (this);

    setSize (dialogWidth, dialogHeight);
}

PreferencesEditComponent::~PreferencesEditComponent()
{
    // lookAndFeel is declared after the public controls, so it is destroyed before them. Each
    // child has to drop its pointer while the object still exists.
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void PreferencesEditComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
}

void PreferencesEditComponent::sliderValueChanged (juce::Slider*)
{
    // Shows positions 0 to 4 as 1 to 5. The preference and the list fonts stay as they are until
    // OK.
    heightValue.setText (juce::String ((int) heightSlider.getValue() + 1), juce::dontSendNotification);
}

void PreferencesEditComponent::FolderListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (0xff666666));

    g.setColour (juce::Colour (0xffd3d3d3));
    // The text scales with the row: the list's 22 pixel rows give a font height of 14.3.
    g.setFont ((float) height * 0.65f);
    g.drawText (owner.folders[row].getFullPathName(), 6, 0, width - 12, height, juce::Justification::centredLeft, true);
}

void PreferencesEditComponent::addFolder (const juce::File& folder)
{
    // Anything that is not an existing folder, an empty File included, adds nothing, and a folder
    // already listed is not added twice.
    if (folder.isDirectory())
        folders.addIfNotAlreadyThere (folder);

    folderList.updateContent();
    folderList.repaint();
}

void PreferencesEditComponent::removeSelectedFolders()
{
    const auto selected = folderList.getSelectedRows();

    // Goes from the highest row down so that the rows still to be removed keep their numbers. With
    // rows 1 and 3 of A, B, C, D selected, D goes first and then B; the other way round, D would
    // have moved to row 2 before its turn.
    for (int i = selected.size(); --i >= 0;)
        folders.remove (selected[i]);

    // The old row numbers would now select other folders. Clearing them also reaches
    // selectedRowsChanged(), which disables the Remove button.
    folderList.deselectAllRows();
    folderList.updateContent();
    folderList.repaint();
}

void PreferencesEditComponent::buttonClicked (juce::Button* button)
{
    if (button == &addFolderButton)
        addFolder (ui::runFolderChooser (localised ("PreferencesFoldersToSearch")));
    else if (button == &removeFolderButton)
        removeSelectedFolders();
    else if (button == &manualPorts)
    {
        // Disabling a box keeps its selection, and OK stores the port names in either mode.
        inputBox.setEnabled (manualPorts.getToggleState());
        outputBox.setEnabled (manualPorts.getToggleState());
    }
    else if (button == &cancelButton)
    {
        // Puts back the height read at opening, in memory only; showDialog() does not save after a
        // result of 0.
        preferences().setInt ("ProgramListHeight", heightAtOpening);
        application::PreferencesDataChangeBroadcaster::getInstance()->triggerAsyncUpdate();
        finish (0);
    }
    else if (button == &okButton)
    {
        // These setters change the preferences in memory; showDialog() writes the file once the
        // dialog has returned 1.
        auto& prefs = preferences();
        prefs.setBool ("WarnBeforeWriting", warnBeforeWriting.getToggleState());
        prefs.setBool ("AutoReceive", autoReceive.getToggleState());
        prefs.setBool ("VerifyAfterWriting", verifyAfterWriting.getToggleState());
        prefs.setBool ("KeepBackupBeforeWrite", keepBackupBeforeWrite.getToggleState());
        prefs.setBool ("MidiPortAutoScan", ! manualPorts.getToggleState());
        // Having no selection gives index -1, which the limit turns into 0, the first entry.
        const auto system = (midi::MidiSystem) juce::jlimit (0, 2, systemBox.getSelectedItemIndex());

        // An unchanged choice leaves the stored text alone and skips the reset that follows a new
        // one.
        if (system != x47263_preferences::currentMidiSystem())
        {
            prefs.setString ("MidiSystem", midi::toString (system));
            x47263_preferences::forgetMidiSystemForThisRun();
        }
        // Without a selection the index is -1, for which StringArray returns an empty string, so
        // an empty name is stored.
        prefs.setString ("MidiInPort", inputNames[inputBox.getSelectedItemIndex()]);
        prefs.setString ("MidiOutPort", outputNames[outputBox.getSelectedItemIndex()]);
        // Stores the height itself, not the position: position 1 becomes 25, the form in which
        // applyProgramListHeight() reads it.
        prefs.setInt ("ProgramListHeight", rowHeights[juce::jlimit (0, 4, (int) heightSlider.getValue())]);
        prefs.setBool ("ShowPresetWindow", showPresetWindow.getToggleState());
        x47263_preferences::setFoldersToSearch (folders);
        ui::setTagSuggestionRules (ui::rulesFromText (tagRules.getText()));
        finish (1);
    }
}

void PreferencesEditComponent::finish (int result)
{
    ui::endDialog (*this, result);
}

bool PreferencesEditComponent::showDialog()
{
    ui::ScopedModalDialog modal;

    // A nested call leaves here, before any port is listed or preference touched.
    if (modal.wasNested())
        return false;

    auto* devices = midi::MidiDeviceManager::getInstance();
    auto* port = devices->getPort();
    juce::StringArray inputs, outputs;

    for (int i = 0; i < port->getNumSources(); ++i)
        inputs.add (port->getSourceName (i));

    for (int i = 0; i < port->getNumDestinations(); ++i)
        outputs.add (port->getDestinationName (i));

    PreferencesEditComponent content (inputs, outputs);
    // Must be read before the dialog runs, because OK overwrites the stored folders and the
    // comparison below needs the old ones.
    const auto foldersBefore = x47263_preferences::getFoldersToSearch();

    // Only OK ends with a result other than 0, so nothing in this block runs after Cancel.
    if (ui::runModalDialog (content, "PreferencesDialogTitle") != 0)
    {
        preferences().save();
        x47263_preferences::applyMidiPortPreferences();

        if (preferences().getBool ("MidiPortAutoScan", true))
            devices->startDeviceScan();

        // Reads the row height back from the preferences, so it depends on OK having stored it
        // already.
        x47263_preferences::applyProgramListHeight();
        x47263_ui::PresetWindowManager::getInstance()->followPreference();

        // The index is told only if a keeper exists and the list differs. The arrays are compared
        // in order, so the same folders in another order count as a change.
        if (auto* index = ui::ProgramIndexKeeper::getExistingInstance(); index != nullptr && foldersBefore != content.folders)
            index->foldersChanged();
    }

    // True means that the dialog was shown, whether it was confirmed or cancelled.
    return true;
}
