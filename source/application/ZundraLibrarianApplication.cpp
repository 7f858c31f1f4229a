#include "application/ZundraLibrarianApplication.h"
#include "ZundraImages.h"
#include "foundation/CTRVResource.h"
#include "application/CommandLineProcessor.h"
#include "application/DocumentOperations.h"
#include "application/FrameworkTranslations.h"
#include "application/MidiPortPreferences.h"
#include "application/PreferencesActions.h"
#include "application/PreferencesData.h"
#include "application/PreferencesDataChangeBroadcaster.h"
#include "foundation/ApplicationFolders.h"
#include "foundation/BackgroundJobs.h"
#include "foundation/CurrentLanguageModel.h"
#include "foundation/DebugModeModel.h"
#include "foundation/ModalDialogState.h"
#include "foundation/SelectedProgramStatus.h"
#include "foundation/UserLanguage.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/LibraryDocument.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "file/FactoryPreset.h"
#include "file/PresetFileManager.h"
#include "menu/ApplicationMenuManager.h"
#include "midi/InstrumentMessages.h"
#include "midi/MidiCommunicationManager.h"
#include "midi/MidiDeviceManager.h"
#include "ui/search/ProgramIndexKeeper.h"
#include "ui/presets/PresetWindowManager.h"
#include "ui/platform/TypefaceFiles.h"
#include "ui/style/FontLibrary.h"
#include "ui/style/TypefacePreferences.h"
#include "ui/window/MainWindowManager.h"


zundraLibrarianApplication::zundraLibrarianApplication()
{
    startupProcess.documentOpener = x47263_application::openCommandLineDocument;
    // A dialog open when the search ends (the note that Exit has to wait, say) would make the
    // command do nothing; the reception follows once it is closed.
    startupProcess.libraryReceiver = [this] {
        startupReception.run ([] {
            x47263_menu::ApplicationMenuManager::getInstance()->getCommandManager().invokeDirectly (x47263_menu::midiReceiveLibrary, false);
        });
    };
    startupProcess.libraryUntouched = [] { return x47263_data::LibraryDocument::getInstance()->isUntouched(); };
}

zundraLibrarianApplication::~zundraLibrarianApplication() = default;

void zundraLibrarianApplication::prepareLanguageAndFonts()
{
    using x47263_application::CurrentLanguageModel;

    auto* language = CurrentLanguageModel::getInstance();
    language->language = CurrentLanguageModel::languageFor (application::getUserLanguageCode());

    // The header's Latin face and the Japanese one are all the program draws with.
    ui::TypefaceFiles::useFolderForFrameworkFonts (ui::TypefaceFiles::prepareFolder (
        ui::TypefaceFiles::userCacheFolder().getChildFile ("zundra-qx-librarian"),
        { ui::typefacePreferences (false), ui::typefacePreferences (true) }));

    auto* fonts = ui::FontLibrary::getInstance();
    fonts->setTypefaceName (ui::FontLibrary::chooseTypeface (juce::Font::findAllTypefaceNames(), language->isJapanese()));
    fonts->setDefaultFont (fonts->makeFont (16.0f));

    language->defaultFontName = fonts->getTypefaceName();
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (language->defaultFontName);
}

void zundraLibrarianApplication::prepareApplicationData (const juce::String& commandLine)
{
    // The shared pool first: the shutdown clean-up deletes it last, after everything that adds jobs.
    BackgroundJobs::getInstance();

    auto* preferences = x47263_preferences::PreferencesData::getInstance();
    preferences->addStartupDefaults();

    CTRVResource::getInstance();
    x47263_preferences::createMidiDeviceManager (commandLine);
    // Made before the current-program model, so it goes after it at shutdown and the
    // model never hands a program to a transmitter that is gone.
    x47263_midi::MidiCommunicationManager::getInstance();
    application::PreferencesDataChangeBroadcaster::getInstance();
    x47263_data::DataCenter::getInstance();

    x47263_application::DebugModeModel::readMarkerFiles (application::ApplicationFolders::getPreferencesFolder());

    ui::SelectedProgramStatus::getInstance();
    x47263_data::LibraryDocument::getInstance();
    x47263_data::CurrentProgramData::getInstance(); // observes the document made just before
    x47263_data::CurrentProgramData::getInstance()->setHandOver (&x47263_midi::MidiCommunicationManager::getInstance()->getTransmitter());
    ui::ModalDialogState::getInstance();
    x47263_menu::ApplicationMenuManager::getInstance();
    data::PresetDataChangeBroadcaster::getInstance();

    midi::MidiDeviceManager::getInstance()->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);

    ui::FontLibrary::getInstance()->registerNamedFonts();
    x47263_preferences::applyMidiPortPreferences();
    x47263_preferences::applyProgramListHeight();

    // Without any registered preset (a first start, or after Init) the built-in one is imported.
    x47263_file::installFactoryPresetIfNeeded (*x47263_file::PresetFileManager::getInstance());

    if (x47263_application::CurrentLanguageModel::getInstance()->isJapanese())
        application::installJapaneseFrameworkTranslations();

    // A preset file that does not read leaves the ones read before it; nothing to report here.
    x47263_application::reloadPresets();
}

namespace
{
constexpr const char* inspectionOption = "--inspection";

void printUsage()
{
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
    if (x47263_application::CommandLineProcessor::hasOption (commandLine, "--help"))
    {
        printUsage();
        quit();
        return;
    }

    const auto handOver = [this] (const juce::String& line, const juce::File& folder) {
        juce::Logger::writeToLog ("Command line from another launch: " + line);
        processCommandLine (line, folder);
    };

    if (! instanceChannel.becomePrimary (handOver))
    {
        isSecondInstance = true;

        if (! instanceChannel.sendToPrimary (commandLine, juce::File::getCurrentWorkingDirectory()))
            std::fprintf (stderr, "Zundra QX Librarian is already running but did not answer.\n");

        quit();
        return;
    }

    prepareLanguageAndFonts();
    prepareApplicationData (commandLine);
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

    if (windows->getWindow() != nullptr)
    {
        midi::MidiDeviceManager::getInstance()->disconnectPorts();
        windows->deleteWindow();
    }

    eventQueueWatch.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void zundraLibrarianApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    juce::Logger::writeToLog ("Command line from another launch: " + commandLine);
    processCommandLine (commandLine, juce::File::getCurrentWorkingDirectory());
}

void zundraLibrarianApplication::systemRequestedQuit()
{
    if (auto* window = x47263_ui::MainWindowManager::getInstance()->getWindow())
        window->toFront (true);

    if (x47263_application::confirmQuit())
        quit();
}
