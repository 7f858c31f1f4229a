/*
 * Builds the left and right panes and places them side by side, sharing out the width by a fixed
 * ratio on each resize. Dropped files go to the shared drop rules.
 */
#include "ui/window/ProgramPaneComponent.h"
#include "ui/dragdrop/FileDropRules.h"

#include <cmath>

ProgramPaneComponent::ProgramPaneComponent()
{
    setName ("Program Pane");

    leftPane = std::make_unique<LeftPaneComponent>();
    addAndMakeVisible (*leftPane);

    rightPane = std::make_unique<RightPaneComponent>();
    addAndMakeVisible (*rightPane);

    // Comes after both panes exist, because setting a size calls resized(), which dereferences
    // them.
    setSize (940, 555);
}

ProgramPaneComponent::~ProgramPaneComponent() = default;

bool ProgramPaneComponent::isInterestedInFileDrag (const juce::StringArray& files) { return ui::FileDropRules::isInterested (files); }
void ProgramPaneComponent::filesDropped (const juce::StringArray& files, int, int) { ui::FileDropRules::filesDropped (files); }

// At 940 pixels the shares are 281.06 and 658.94, so the panes get 281 and 659, which add up to
// 940 again.
std::pair<int, int> ProgramPaneComponent::splitWidths (int width)
{
    const auto round = [] (float v) { return (int) std::nearbyint (v); }; // ties to even
    return { round (0.299f * (float) width), round (0.701f * (float) width) };
}

void ProgramPaneComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));
}

void ProgramPaneComponent::resized()
{
    const auto [left, right] = splitWidths (getWidth());
    leftPane->setBounds (0, 0, left, getHeight());
    rightPane->setBounds (left, 0, right, getHeight());
}
