#pragma once

#include "data/CurrentProgramData.h"
#include "data/LibraryDocument.h"
#include "ui/style/ImageTextButton.h"
#include "ui/window/ConnectionStatusComponent.h"

/** The banner with the four transfer buttons, each bound to its command, and the line
    that tells whether the instrument is connected. */
class HeaderComponent : public juce::Component,
                        public x47263_data::CurrentProgramDataObserver,
                        public data::DataChangeObserver
{
public:
    HeaderComponent();
    ~HeaderComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void currentProgramDataChanged() override {}
    void dataChanged() override {}

    ui::ImageTextButton& getButton (int index) noexcept { return *buttons[(size_t) index]; }
    static constexpr int numButtons = 4;

    ConnectionStatusComponent& getConnectionStatus() noexcept { return connectionStatus; }

private:
    std::array<std::unique_ptr<ui::ImageTextButton>, numButtons> buttons;
    juce::Image banner;
    ConnectionStatusComponent connectionStatus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderComponent)
};
