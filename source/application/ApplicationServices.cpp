#include "application/ApplicationServices.h"
#include "application/DocumentOperations.h"
#include "application/FrameworkTranslations.h"
#include "application/MidiPortPreferences.h"
#include "application/PreferencesActions.h"
#include "application/PreferencesData.h"
#include "application/PreferencesDataChangeBroadcaster.h"
#include "data/CTRVClipboard.h"
#include "data/CurrentProgramData.h"
#include "data/DataCenter.h"
#include "data/LibraryDocument.h"
#include "data/PresetDataChangeBroadcaster.h"
#include "file/FactoryPreset.h"
#include "file/PresetFileManager.h"
#include "foundation/ApplicationFolders.h"
#include "foundation/BackgroundJobs.h"
#include "foundation/CTRVResource.h"
#include "foundation/CurrentLanguageModel.h"
#include "foundation/DebugModeModel.h"
#include "foundation/ModalDialogState.h"
#include "foundation/SelectedProgramStatus.h"
#include "foundation/UserLanguage.h"
#include "menu/ApplicationMenuManager.h"
#include "midi/InstrumentMessages.h"
#include "midi/MidiCommunicationManager.h"
#include "midi/MidiDeviceManager.h"
#include "tools/DebugWindow.h"
#include "tools/JIGControlWindow.h"
#include "ui/collection/CollectionKeeper.h"
#include "ui/history/HistoryKeeper.h"
#include "ui/platform/TypefaceFiles.h"
#include "ui/presets/PresetWindowManager.h"
#include "ui/search/ProgramIndexKeeper.h"
#include "ui/style/FallbackTypeface.h"
#include "ui/style/FontLibrary.h"
#include "ui/style/TypefacePreferences.h"
#include "ui/window/MainWindowManager.h"
#include "ui/window/TooltipWindowManager.h"

namespace x47263_application
{
template <typename Service>
Service& ApplicationServices::keep (Service& service)
{
    teardown.push_back ([] { delete Service::getExistingInstance(); });
    return service;
}

void ApplicationServices::startLanguageAndFonts()
{
    auto* language = CurrentLanguageModel::getInstance();
    language->language = CurrentLanguageModel::languageFor (application::getUserLanguageCode());

    // The header's Latin face and the Japanese one are all the program draws with.
    ui::TypefaceFiles::useFolderForFrameworkFonts (ui::TypefaceFiles::prepareFolder (
        ui::TypefaceFiles::userCacheFolder().getChildFile ("zundra-qx-librarian"),
        { ui::typefacePreferences (false), ui::typefacePreferences (true) }));

    auto* fonts = ui::FontLibrary::getInstance();
    const auto installed = juce::Font::findAllTypefaceNames();
    fonts->setTypefaceName (ui::FontLibrary::chooseTypeface (installed, language->isJapanese()));
    juce::Font::setFallbackFontName (ui::FontLibrary::chooseFallbackTypeface (installed, language->isJapanese()));

    // The framework asks the default look and feel for every font's face: with the fallback face
    // behind each, from now on (faces found before are looked up again).
    static ui::FallbackFaceLookAndFeel faces;
    juce::LookAndFeel::setDefaultLookAndFeel (&faces);
    juce::Typeface::clearTypefaceCache();
    fonts->setDefaultFont (fonts->makeFont (16.0f));

    language->defaultFontName = fonts->getTypefaceName();
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (language->defaultFontName);
}

void ApplicationServices::start (const juce::String& commandLine)
{
    jassert (teardown.empty());

    startLanguageAndFonts();
    keep (*CurrentLanguageModel::getInstance());
    keep (*ui::FontLibrary::getInstance());

    // The shared pool before everything that adds jobs to it, so it goes after them.
    keep (*BackgroundJobs::getInstance());

    auto& preferences = keep (*x47263_preferences::PreferencesData::getInstance());
    preferences.addStartupDefaults();

    keep (*CTRVResource::getInstance());
    DebugModeModel::readMarkerFiles (application::ApplicationFolders::getPreferencesFolder());

    x47263_preferences::createMidiDeviceManager (commandLine);
    auto& devices = keep (*midi::MidiDeviceManager::getInstance());
    devices.setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);

    // Before the current program, which hands programs to its transmitter.
    auto& communication = keep (x47263_midi::MidiCommunicationManager::make (devices));

    keep (*application::PreferencesDataChangeBroadcaster::getInstance());
    auto& presets = keep (*x47263_data::DataCenter::getInstance());
    keep (*data::PresetDataChangeBroadcaster::getInstance());
    auto& presetFiles = keep (*x47263_file::PresetFileManager::getInstance());

    auto& selection = keep (*ui::SelectedProgramStatus::getInstance());
    auto& document = keep (*x47263_data::LibraryDocument::getInstance());
    auto& current = keep (x47263_data::CurrentProgramData::make (document, presets, selection));
    current.setHandOver (&communication.getTransmitter());

    keep (*CTRVClipboard::getInstance());
    keep (*ui::ModalDialogState::getInstance());
    keep (*ui::HistoryKeeper::getInstance());
    keep (*ui::CollectionKeeper::getInstance());
    keep (*ui::ProgramIndexKeeper::getInstance());
    keep (*x47263_menu::ApplicationMenuManager::getInstance());

    // The windows go first at the end: their contents listen to everything above.
    keep (*x47263_ui::TooltipWindowManager::getInstance());
    keep (*x47263_ui::MainWindowManager::getInstance());
    keep (*x47263_ui::PresetWindowManager::getInstance());
    keep (*x47263_ui::JIGControlWindowManager::getInstance());
    keep (*x47263_debug::DebugWindowManager::getInstance());

    ui::FontLibrary::getInstance()->registerNamedFonts();
    x47263_preferences::applyMidiPortPreferences();
    x47263_preferences::applyProgramListHeight();

    // Without any registered preset (a first start, or after Init) the built-in one is imported.
    x47263_file::installFactoryPresetIfNeeded (presetFiles);

    if (CurrentLanguageModel::getInstance()->isJapanese())
        application::installJapaneseFrameworkTranslations();

    // A preset file that does not read leaves the ones read before it; nothing to report here.
    reloadPresets();
}

void ApplicationServices::stop()
{
    while (! teardown.empty())
    {
        const auto deleteService = std::move (teardown.back());
        teardown.pop_back();
        deleteService();
    }
}
} // namespace x47263_application
