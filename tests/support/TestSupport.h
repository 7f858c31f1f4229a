#pragma once

#include <juce_events/juce_events.h>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace testing_support
{
/** Runs the message loop for a while, so pending asynchronous updates are delivered. */
inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A fresh folder removed again when the object goes. */
struct TemporaryFolder
{
    TemporaryFolder() : folder (makeUniqueFolder()) {}

    // mkdtemp, because tests run in parallel processes and a checked-then-created name can
    // be taken by two of them at once.
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zundra-test-XXXXXX").getFullPathName().toStdString();
        return juce::File (juce::String (::mkdtemp (pattern.data())));
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
/** Points HOME and the config folder at a fresh temporary folder, so no test reads or
    writes the user's own preferences. */
inline void useTemporaryHome()
{
    static char pattern[] = "/tmp/zundra-test-home-XXXXXX";

    if (const char* home = ::mkdtemp (pattern))
    {
        ::setenv ("HOME", home, 1);
        ::setenv ("XDG_CONFIG_HOME", (juce::String (home) + "/.config").toRawUTF8(), 1);
    }
}

/** Makes writes beyond a size fail (as on a full disk), for everyone including root. */
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace testing_support
