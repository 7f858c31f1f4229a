#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The about box: the about image and the version; a click anywhere closes it. */
class AboutComponent : public juce::Component
{
public:
    AboutComponent();

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }

private:
    juce::Label versionLabel;
    juce::Image aboutImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
