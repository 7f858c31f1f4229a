/*
 * Declares the JUCE application object that owns the services, the start-up process and the
 * single-instance channel for the whole run. The framework drives it through initialise, shutdown
 * and the quit request, and command lines from either source end in processCommandLine.
 */
#pragma once

#include "application/ApplicationServices.h"
#include "application/ApplicationStartupProcess.h"
#include "application/SingleInstanceChannel.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/ModalDialogState.h"
#include "ui/platform/X11EventQueueWatch.h"
#include <juce_gui_basics/juce_gui_basics.h>

class zundraLibrarianApplication : public juce::JUCEApplication
{
public:
    zundraLibrarianApplication();
    ~zundraLibrarianApplication() override;

    const juce::String getApplicationName() override { return application::applicationName; }
    const juce::String getApplicationVersion() override { return application::applicationVersion; }

    /** The framework's own hand-over does not work on Linux; SingleInstanceChannel does it. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    x47263_application::ApplicationStartupProcess& getStartupProcess() noexcept { return startupProcess; }

    /** Opens the preset window when the preferences ask for it, keeping the main window in front. */
    static void openPresetWindowIfWanted();

private:
    void processCommandLine (const juce::String& commandLine, const juce::File& workingFolder);

    x47263_application::ApplicationServices services;
    x47263_application::ApplicationStartupProcess startupProcess;
    /* Declared after startupProcess, so it is destroyed first: its handler captures this and uses
       startupProcess. */
    application::SingleInstanceChannel instanceChannel;
    ui::RunWhenNoModalDialog startupReception;
    /* Empty until initialise has created the main window, and reset in shutdown before the
       services stop. */
    std::unique_ptr<ui::X11EventQueueWatch> eventQueueWatch;
    bool isSecondInstance = false;
};
