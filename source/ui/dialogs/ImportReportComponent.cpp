/*
 * Reads the chosen paths on a background thread, reports what they hold and lets the user pick
 * what to do with it. run() gathers the programs and posts the result to showResult(), which fills
 * in the report and enables the choices. show() wraps this in a modal dialog and hands the result
 * out only when reading has finished and one of the two actions was chosen.
 */
#include "ui/dialogs/ImportReportComponent.h"
#include "file/index/ProgramIndex.h"
#include "foundation/CTRVResource.h"
#include "foundation/ModalDialogState.h"
#include "ui/dialogs/ModalDialogWindow.h"

ImportReportComponent::ImportReportComponent (juce::Array<juce::File> pathsToRead, juce::File database)
    : juce::Thread ("Import"), paths (std::move (pathsToRead)), indexDatabase (std::move (database))
{
    reportView.setMultiLine (true, true);
    reportView.setReadOnly (true);
    reportView.setScrollbarsShown (true);
    reportView.setCaretVisible (false);
    // The interface's own face: a monospaced one has no Japanese glyphs.
    reportView.setFont (juce::Font (14.0f, juce::Font::plain));
    reportView.setText (localised ("ImportReading"), false);
    addAndMakeVisible (reportView);

    openButton.setButtonText (localised ("ImportOpenButton"));
    openButton.onClick = [this] { ui::endDialog (*this, openAsLibraries); };
    ui::setDefaultButton (openButton);
    saveButton.setButtonText (localised ("ImportSaveButton"));
    saveButton.onClick = [this] { ui::endDialog (*this, saveAsLibraryFiles); };
    cancelButton.setButtonText (localised ("CommonCancel"));
    cancelButton.onClick = [this] { ui::endDialog (*this, cancelled); };

    for (auto* button : { &openButton, &saveButton, &cancelButton })
    {
        // Only Cancel works while reading; showResult() enables the other two once there is
        // something to open or save.
        button->setEnabled (button == &cancelButton);
        addAndMakeVisible (button);
    }

    setSize (720, 460);
    startThread();
}

// stopThread() raises the flag that the importer's callback asks for, then waits up to ten seconds
// for run() to return, since run() uses this object's members.
ImportReportComponent::~ImportReportComponent() { stopThread (10000); }

void ImportReportComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::white); }

void ImportReportComponent::resized()
{
    auto area = getLocalBounds().reduced (12);
    auto buttons = area.removeFromBottom (28);
    area.removeFromBottom (10);
    reportView.setBounds (area);
    // Buttons are cut from the right: at a width of 720 Cancel takes 598 to 708, Save 370 to 590
    // and Open 182 to 362.
    cancelButton.setBounds (buttons.removeFromRight (110));
    buttons.removeFromRight (8);
    saveButton.setBounds (buttons.removeFromRight (220));
    buttons.removeFromRight (8);
    openButton.setBounds (buttons.removeFromRight (180));
}

void ImportReportComponent::run()
{
    x47263_file::ProgramImporter importer ([this] { return threadShouldExit(); });

    for (const auto& path : paths)
        importer.addPath (path);

    auto imported = importer.takeResult();

    // A cancelled read may be incomplete, so it is dropped here and never reported.
    if (threadShouldExit())
        return;

    // Only an index that exists is asked: opening one would make it.
    if (indexDatabase.existsAsFile())
        x47263_file::countSoundsAlreadyIndexed (imported, file::index::ProgramIndex (indexDatabase));

    // Behind a shared pointer the callback can be copied without copying the programs, and the
    // result outlives run().
    auto shared = std::make_shared<x47263_file::ImportResult> (std::move (imported));
    results.post ([this, shared] { showResult (std::move (*shared)); });
}

void ImportReportComponent::showResult (x47263_file::ImportResult imported)
{
    result = std::move (imported);
    finished = true;
    reportView.setText (x47263_file::formatImportReport (result, [] (const juce::String& key) { return localised (key); }), false);

    // With nothing found the report still appears, but Cancel remains the only button to press.
    const bool anything = ! result.programs.empty();
    openButton.setEnabled (anything);
    saveButton.setEnabled (anything);

    // The title tells what was found, also to a glance from elsewhere on the screen.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setName (localised ("ImportTitleFound").replace ("%1", juce::String ((int) result.programs.size())));

    if (anything)
        openButton.grabKeyboardFocus();
}

ImportReportComponent::Choice ImportReportComponent::show (const juce::Array<juce::File>& paths, x47263_file::ImportResult& result)
{
    ui::ScopedModalDialog modal;

    if (modal.wasNested())
        return cancelled;

    ImportReportComponent content (paths, file::index::ProgramIndex::defaultDatabaseFile());
    const auto choice = ui::runModalDialog (content, "ImportTitle");

    // Any other way out, such as closing the window, counts as cancelled and leaves the caller's
    // result untouched.
    if (! content.isFinished() || (choice != openAsLibraries && choice != saveAsLibraryFiles))
        return cancelled;

    // Taken over before content, which owns the result, is destroyed on return.
    result = content.result;
    return (Choice) choice;
}
