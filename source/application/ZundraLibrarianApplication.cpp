/*
 * Runs the program from launch to exit. Start-up claims the single-instance channel first; a
 * launch that finds it taken passes its command line on and quits before the services, the window
 * or the MIDI ports are started. The primary instance starts the services, then the window and
 * ports, and only then handles its command line, through the same method that lines from later
 * launches take. Shutdown closes the windows and ports before it stops the services.
 */
#include "application/ZundraLibrarianApplication.h"
#include "application/CommandLineProcessor.h"
#include "application/DocumentOperations.h"
#include "application/PreferencesData.h"
#include "foundation/ApplicationFolders.h"
#include "data/LibraryDocument.h"
#include "menu/ApplicationMenuManager.h"
#include "midi/MidiDeviceManager.h"
#include "ui/search/ProgramIndexKeeper.h"
#include "ui/presets/PresetWindowManager.h"
#include "ui/window/MainWindowManager.h"

zundraLibrarianApplication::zundraLibrarianApplication()
{
    // The hooks are set here, before initialise first uses startupProcess, so the start-up step
    // finds its file opener, its reception and its test for an untouched library in place.
    startupProcess.documentOpener = x47263_application::openCommandLineDocument;
    // A dialog open when the search ends (the note that Exit has to wait, say) would make the
    // command do nothing; the reception follows once it is closed.
    startupProcess.libraryReceiver = [this] {
        startupReception.run ([] {
            // False runs the command at once, inside this callback; posted for later, it could
            // meet a dialog opened in between.
            x47263_menu::ApplicationMenuManager::getInstance()->getCommandManager().invokeDirectly (x47263_menu::midiReceiveLibrary, false);
        });
    };
    startupProcess.libraryUntouched = [] { return x47263_data::LibraryDocument::getInstance()->isUntouched(); };
}

zundraLibrarianApplication::~zundraLibrarianApplication() = default;

namespace
{
constexpr const char* inspectionOption = "--inspection";

void printUsage()
{
    // The single %s takes the inspection folder's path; the temporary string behind toRawUTF8
    // lives until printf returns.
    std::printf ("Usage: zundra-qx-librarian [--inspection] [--midi-system=auto|alsa|jack] [FILE]\n"
                 "\n"
                 "Opens a library (.zdrlib) or loads a program (.zdrprog) into the selected slot,\n"
                 "or imports a preset file (.zdrpreset). While the program runs, a second launch\n"
                 "hands its file to the running window.\n"
                 "\n"
                 "Options:\n"
                 "  --inspection  also open the inspection control window, for checking an\n"
                 "                instrument on the bench (its data files are read from\n"
                 "                %s)\n"
                 "  --midi-system=auto|alsa|jack\n"
                 "                the MIDI system for this run: both, the ALSA one preferred\n"
                 "                (auto), or only one of them; the preferences keep their own\n"
                 "  --help        show this text and exit\n",
                 application::ApplicationFolders::getInspectionDataFolder().getFullPathName().toRawUTF8());
}
} // namespace

void zundraLibrarianApplication::initialise (const juce::String& commandLine)
{
    // Tested before the channel is touched, so --help prints in its own terminal even while
    // another instance runs.
    if (x47263_application::CommandLineProcessor::hasOption (commandLine, "--help"))
    {
        printUsage();
        quit();
        return;
    }

    // The folder is the other launch's, so a name such as songs/a.zdrlib resolves where it was
    // typed and not against this process's working folder.
    const auto handOver = [this] (const juce::String& line, const juce::File& folder) {
        juce::Logger::writeToLog ("Command line from another launch: " + line);
        processCommandLine (line, folder);
    };

    if (! instanceChannel.becomePrimary (handOver))
    {
        isSecondInstance = true;

        // Waits up to the default 5000 ms. This launch quits whether or not its line was taken.
        if (! instanceChannel.sendToPrimary (commandLine, juce::File::getCurrentWorkingDirectory()))
            std::fprintf (stderr, "Zundra QX Librarian is already running but did not answer.\n");

        quit();
        return;
    }

    services.start (commandLine);
    // Listening begins before connectPorts can start a search, so the end of that search is not
    // missed.
    startupProcess.listenToDevices();

    auto* windows = x47263_ui::MainWindowManager::getInstance();
    auto* devices = midi::MidiDeviceManager::getInstance();

    // In automatic mode this starts the one device search of start-up; in manual mode it
    // opens the named ports.
    if (windows->getWindow() == nullptr)
    {
        windows->createWindow();
        eventQueueWatch = std::make_unique<ui::X11EventQueueWatch>();
        devices->connectPorts();

        // Once the window is on screen; it reads files on a low-priority thread.
        juce::MessageManager::callAsync ([] { ui::ProgramIndexKeeper::getInstance()->start(); });
    }

    processCommandLine (commandLine, juce::File::getCurrentWorkingDirectory());

    // The command line may already have completed the start-up step; then neither the preset
    // window nor the trigger below follows.
    if (startupProcess.startupCompleted)
        return;

    openPresetWindowIfWanted();

    // The start-up step follows the search's end; without a search it follows at once.
    if (! devices->isScanRunning())
        startupProcess.triggerAsyncUpdate();
}

void zundraLibrarianApplication::openPresetWindowIfWanted()
{
    if (! x47263_preferences::PreferencesData::getInstance()->getBool ("ShowPresetWindow", false))
        return;

    x47263_ui::PresetWindowManager::getInstance()->createWindow();

    if (auto* window = x47263_ui::MainWindowManager::getInstance()->getWindow())
        window->toFront (true);
}

void zundraLibrarianApplication::processCommandLine (const juce::String& commandLine, const juce::File& workingFolder)
{
    // The processor lives for this one call; initialise looks at startupProcess afterwards to
    // learn whether start-up is already complete.
    x47263_application::CommandLineProcessor (startupProcess).processCommandLine (commandLine, workingFolder);

    // Through the command table, which does nothing while a modal dialog is open.
    if (x47263_application::CommandLineProcessor::hasOption (commandLine, inspectionOption))
        x47263_menu::ApplicationMenuManager::getInstance()->getCommandTarget()->perform (
            juce::ApplicationCommandTarget::InvocationInfo (x47263_menu::optionOpenJIGControlWindow));
}

void zundraLibrarianApplication::shutdown()
{
    // While the preferences and the broadcasters it listens to are still there.
    if (auto* presetWindows = x47263_ui::PresetWindowManager::getExistingInstance())
        presetWindows->deleteWindow();

    auto* windows = x47263_ui::MainWindowManager::getInstance();

    // After --help or a hand-over no window was made, and the ports were never connected.
    if (windows->getWindow() != nullptr)
    {
        midi::MidiDeviceManager::getInstance()->disconnectPorts();
        windows->deleteWindow();
    }

    eventQueueWatch.reset();
    services.stop();
    // Null puts JUCE back on its built-in look, so components stop depending on one set by the
    // application.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void zundraLibrarianApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    // JUCE's callback carries no working folder, so relative paths resolve against this process's
    // own, unlike those that come through instanceChannel.
    juce::Logger::writeToLog ("Command line from another launch: " + commandLine);
    processCommandLine (commandLine, juce::File::getCurrentWorkingDirectory());
}

void zundraLibrarianApplication::systemRequestedQuit()
{
    // Brought forward first, so a question from confirmQuit does not open behind other programs'
    // windows.
    if (auto* window = x47263_ui::MainWindowManager::getInstance()->getWindow())
        window->toFront (true);

    if (x47263_application::confirmQuit())
        quit();
}
