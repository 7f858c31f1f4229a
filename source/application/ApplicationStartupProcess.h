#pragma once

#include "application/CommandLineDocument.h"
#include "midi/MidiDeviceManager.h"
#include <functional>
#include <juce_events/juce_events.h>

namespace x47263_application
{
/** The step that runs once after the first device scan: connect the found ports and,
    unless a document was opened at launch or automatic reception is off, receive the
    instrument's library. */
class ApplicationStartupProcess : public midi::MidiDeviceManagerListener,
                                  public juce::AsyncUpdater
{
public:
    /** Listens to the device manager, which this creates as the process's first singleton. */
    ApplicationStartupProcess();
    ~ApplicationStartupProcess() override;

    void deviceScanCompleted() override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;

    /** Opens a document named on a command line; the document operations install this. */
    std::function<void (const CommandLineDocument&)> documentOpener;

    void openDocument (const CommandLineDocument& document)
    {
        if (documentOpener != nullptr)
            documentOpener (document);
    }

    /** Receives the instrument's library once after the first device search; the application
        installs the receive command here. */
    std::function<void()> libraryReceiver;

    bool documentOpenedAtLaunch = false;
    bool startupCompleted = false;
};
} // namespace x47263_application
