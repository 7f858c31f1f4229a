#include "ui/presets/PresetWindow.h"
#include "application/CTRVResource.h"
#include "application/PreferencesData.h"

namespace x47263_ui
{
PresetWindow::PresetWindow() : juce::DocumentWindow (localised ("PresetWindowTitle"), juce::Colours::white, juce::DocumentWindow::closeButton, false)
{
    // Native from the start, so the stored size is the content's size. The manager puts the
    // window on the desktop once it has its place and size.
    setUsingNativeTitleBar (true);
}

PresetWindow::~PresetWindow()
{
    auto* preferences = x47263_preferences::PreferencesData::getInstance();
    preferences->setInt ("PresetWindowPositionX", lastKnownBounds.getX());
    preferences->setInt ("PresetWindowPositionY", lastKnownBounds.getY());
    preferences->setInt ("PresetWindowWidth", lastKnownBounds.getWidth());
    preferences->setInt ("PresetWindowHeight", lastKnownBounds.getHeight());
    clearContentComponent();
}

void PresetWindow::resized()
{
    juce::DocumentWindow::resized();
    lastKnownBounds = getBounds();
}

void PresetWindow::moved()
{
    juce::DocumentWindow::moved();
    lastKnownBounds = getBounds();
}

void PresetWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
} // namespace x47263_ui
