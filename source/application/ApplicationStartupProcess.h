#pragma once

#include "application/CommandLineDocument.h"
#include "midi/MidiDeviceManager.h"
#include <functional>
#include <juce_events/juce_events.h>

namespace x47263_application
{
/** The step that runs once after the first device scan: connect the found ports and,
    unless a document was opened at launch or automatic reception is off, receive the
    instrument's library. An instrument that is not there yet is no error (the header says
    so): the reception follows when it is connected, as long as the library is untouched. */
class ApplicationStartupProcess : public midi::MidiDeviceManagerListener,
                                  public juce::AsyncUpdater
{
public:
    ApplicationStartupProcess() = default;
    ~ApplicationStartupProcess() override;

    /** Starts listening to the device manager, once the application has made it on the MIDI
        system the preferences choose. */
    void listenToDevices();

    void deviceScanCompleted() override { triggerAsyncUpdate(); }
    void connectionStateChanged() override
    {
        if (receptionAwaitsInstrument)
            triggerAsyncUpdate();
    }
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

    /** True while the library is as start-up made it (no edit, no file); the application
        installs the check. A late instrument is received from only then. */
    std::function<bool()> libraryUntouched;

    bool documentOpenedAtLaunch = false;
    bool startupCompleted = false;
    bool receptionAwaitsInstrument = false;
};
} // namespace x47263_application
