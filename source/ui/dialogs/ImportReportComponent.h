#pragma once

#include "file/ProgramImport.h"
#include "foundation/ResultInbox.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** An import as a dialog: it reads the files on a thread of its own, then shows the report
    and lets the user choose what becomes of the programs. Nothing is changed or written here:
    the caller acts on the choice.

    Thread "Import": owned by the dialog, started when it opens. It reads the files, looks the
    sounds up in the index and hands the result to the inbox, then ends; closing the dialog
    first asks it to stop between two files and waits for it. */
class ImportReportComponent : public juce::Component,
                              private juce::Thread
{
public:
    enum Choice
    {
        cancelled = 0,
        openAsLibraries = 1,
        saveAsLibraryFiles = 2
    };

    /** The index database is read when it exists; juce::File() reads none. */
    ImportReportComponent (juce::Array<juce::File> paths, juce::File indexDatabase);
    ~ImportReportComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Once the reading is done (isFinished). */
    const x47263_file::ImportResult& getResult() const noexcept { return result; }
    bool isFinished() const noexcept { return finished; }

    /** Runs the dialog: the user's choice, and the result of the import with it. */
    static Choice show (const juce::Array<juce::File>& paths, x47263_file::ImportResult& result);

    juce::TextEditor reportView;
    juce::TextButton openButton, saveButton, cancelButton;

private:
    void run() override;
    void showResult (x47263_file::ImportResult imported);

    juce::Array<juce::File> paths;
    juce::File indexDatabase;
    x47263_file::ImportResult result;
    bool finished = false;
    ResultInbox results;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportReportComponent)
};
