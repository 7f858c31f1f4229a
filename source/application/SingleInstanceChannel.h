#pragma once

#include <functional>
#include <juce_events/juce_events.h>

namespace application
{
/** Keeps the program to one running instance per user. The first instance holds a lock
    and listens on a named pipe in a folder only the user can enter; a later launch finds
    the lock taken and hands its command line (with its working folder, so relative paths
    still resolve) over the pipe instead of starting. */
class SingleInstanceChannel
{
public:
    using CommandLineHandler = std::function<void (const juce::String& commandLine, const juce::File& workingFolder)>;

    explicit SingleInstanceChannel (const juce::File& folder = defaultFolder());
    ~SingleInstanceChannel();

    /** Takes the lock and starts listening. False when another instance holds it. */
    bool becomePrimary (CommandLineHandler handler);

    /** Hands a command line to the running instance; false when none took it in time. */
    bool sendToPrimary (const juce::String& commandLine, const juce::File& workingFolder, int timeoutMs = 5000);

    /** $XDG_RUNTIME_DIR, or the preferences folder, sub-folder "zundra-qx-librarian", mode 0700. */
    static juce::File defaultFolder();

private:
    class Listener;

    juce::File folder;
    int lockHandle = -1;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (SingleInstanceChannel)
};
} // namespace application
