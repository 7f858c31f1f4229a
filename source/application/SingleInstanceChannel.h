#pragma once

#include <functional>
#include <juce_events/juce_events.h>
#include <map>

namespace application
{
/** Keeps the program to one running instance per user. The first instance holds a lock and
    listens on a local socket in a folder only the user can enter; a later launch finds the
    lock taken and hands its command line (with its working folder, so relative paths still
    resolve) over the socket instead of starting. The message loop watches the socket itself,
    so the waiting costs nothing until a launch connects. */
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
    void listen();
    void acceptLaunches();
    void readFrom (int connection);
    void closeConnection (int connection);

    juce::File folder;
    int lockHandle = -1;
    int listenHandle = -1;
    CommandLineHandler handler;
    std::map<int, juce::MemoryBlock> received; // what each connected launch has sent so far

    JUCE_DECLARE_NON_COPYABLE (SingleInstanceChannel)
};
} // namespace application
