#include "ui/window/MainAppWindow.h"
#include "foundation/CTRVResource.h"
#include "application/PreferencesData.h"
#include "ui/window/TooltipWindowManager.h"

MainAppWindow::MainAppWindow()
    // No maximise button: the window has one fixed size.
    : juce::DocumentWindow (localised ("CommonApplicationName"), juce::Colour (0xff111111),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
{
    // Native from the start, so the content gets the whole 940 pixels and no border is added.
    // The window goes on the desktop only once it has its size: changing the title bar or the
    // resizability of a window already there recreates it and maps it at once, at 128 x 128.
    setUsingNativeTitleBar (true);
    setLookAndFeel (&lookAndFeel);
}

MainAppWindow::~MainAppWindow()
{
    auto* preferences = x47263_preferences::PreferencesData::getInstance();
    const auto stored = placement.getPlacementToStore();
    preferences->setInt ("MainWindowPositionX", stored.getX());
    preferences->setInt ("MainWindowPositionY", stored.getY());
    preferences->setInt ("MainWindowWidth", stored.getWidth());
    preferences->setInt ("MainWindowHeight", stored.getHeight());

    if (auto* document = x47263_data::LibraryDocument::getExistingInstance())
    {
        document->removeFileListener (this);
        document->removeEditStatusListener (this);
    }
    x47263_ui::TooltipWindowManager::getInstance()->deleteWindow();

    clearContentComponent();
    setMenuBar (nullptr);
    setLookAndFeel (nullptr);
}

void MainAppWindow::dataEditStatusChanged (const bool&) { updateTitle(); }
void MainAppWindow::lastSavedFileChanged (const juce::String&) { updateTitle(); }

juce::String MainAppWindow::makeTitle (const juce::String& path, bool modified)
{
    const auto filePart = path.isEmpty() ? localised ("CommonUntitledFileName") : path.fromLastOccurrenceOf ("/", false, false);
    auto title = localised ("CommonApplicationName") + " - " + filePart;

    if (modified)
        title += localised ("CommonWindowTitleModified");

    return title;
}

void MainAppWindow::updateTitle()
{
    const auto* document = x47263_data::LibraryDocument::getInstance();
    setName (makeTitle (document->getFilePath(), document->isModified()));
}

void MainAppWindow::resized()
{
    juce::DocumentWindow::resized();

    if (placement.windowChanged (*this))
        ui::keepWindowSizeFixed (*this);
}

void MainAppWindow::moved()
{
    juce::DocumentWindow::moved();

    // Placing the window drops its size limits; they go back at once.
    if (placement.windowChanged (*this))
        ui::keepWindowSizeFixed (*this);
}

void MainAppWindow::paintOverChildren (juce::Graphics& g)
{
    juce::DocumentWindow::paintOverChildren (g);
    fixedSize.windowPainted (*this);
}

void MainAppWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
