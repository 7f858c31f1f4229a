#include "ui/presets/PresetWindow.h"
#include "foundation/CTRVResource.h"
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
    const auto stored = placement.getPlacementToStore();
    preferences->setInt ("PresetWindowPositionX", stored.getX());
    preferences->setInt ("PresetWindowPositionY", stored.getY());
    preferences->setInt ("PresetWindowWidth", stored.getWidth());
    preferences->setInt ("PresetWindowHeight", stored.getHeight());
    clearContentComponent();
}

void PresetWindow::resized()
{
    juce::DocumentWindow::resized();
    placement.windowChanged (*this);
}

void PresetWindow::moved()
{
    juce::DocumentWindow::moved();
    placement.windowChanged (*this);
}

void PresetWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
} // namespace x47263_ui
