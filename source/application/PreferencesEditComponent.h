#pragma once

#include "ui/style/DefaultLookAndFeel.h"

/** The preferences dialog: the MIDI system, MIDI port mode and names, automatic reception, the write warning,
    the program list's row height, whether the preset window is shown, the folders the search looks in, and
    the words in names that suggest tags. */
class PreferencesEditComponent : public juce::Component,
                                 public juce::ComboBox::Listener,
                                 public juce::Button::Listener,
                                 public juce::Slider::Listener
{
public:
    /** Fills the port lists with the names given (the active MIDI service's sources and
        destinations, in their order). */
    PreferencesEditComponent (const juce::StringArray& inputNames, const juce::StringArray& outputNames);
    ~PreferencesEditComponent() override;

    void paint (juce::Graphics&) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Taller than the port and list settings alone need: the Misc. group also holds the
        preset window's check box, and the folders to search have a group of their own. */
    static constexpr int dialogWidth = 540, dialogHeight = 601;

    /** The five row heights the slider offers, and where a stored height falls among them. */
    static constexpr int rowHeights[5] = { 20, 25, 30, 35, 40 };
    static int sliderPositionForHeight (int height);

    /** Shows the dialog for the user's MIDI ports and applies what was confirmed; false when
        another dialog was open. */
    static bool showDialog();

    juce::ToggleButton manualPorts, autoReceive, warnBeforeWriting, verifyAfterWriting, keepBackupBeforeWrite, showPresetWindow;
    juce::ComboBox systemBox, inputBox, outputBox;
    juce::Slider heightSlider;
    juce::Label heightValue;
    juce::TextButton okButton, cancelButton;

    /** The folders to search, as the list shows them; Add asks for one, Remove takes the selected. */
    juce::Array<juce::File> folders;
    juce::ListBox folderList;
    juce::TextButton addFolderButton, removeFolderButton;

    /** Words in names that suggest a tag, as one line ("Bass, Pad, Saw=Lead"). */
    juce::TextEditor tagRules;
    void addFolder (const juce::File& folder);
    void removeSelectedFolders();

private:
    struct FolderListModel : juce::ListBoxModel
    {
        explicit FolderListModel (PreferencesEditComponent& o) : owner (o) {}
        int getNumRows() override { return owner.folders.size(); }
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int) override { owner.removeFolderButton.setEnabled (owner.folderList.getNumSelectedRows() > 0); }
        PreferencesEditComponent& owner;
    };

    void finish (int result);

    x47263_ui::DefaultLookAndFeel lookAndFeel;
    juce::GroupComponent midiGroup, otherGroup, foldersGroup, tagsGroup;
    FolderListModel folderModel { *this };
    juce::Label systemLabel, inputLabel, outputLabel, heightLabel;
    juce::StringArray inputNames, outputNames;
    int heightAtOpening = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesEditComponent)
};
