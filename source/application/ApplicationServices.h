#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

namespace x47263_application
{
/** The services the program keeps for its whole run, made in one place in the order they
    depend on each other and taken down in the reverse order. A service whose constructor
    takes the ones it uses is made here and nowhere else; the window managers and tools made
    later on first use are gone before any of these. Message thread. */
class ApplicationServices
{
public:
    ApplicationServices() = default;
    ~ApplicationServices() { stop(); }

    /** The interface language and the faces the program draws with: before anything shows
        or measures a text. */
    static void startLanguageAndFonts();

    /** Every other service; the command line may choose the MIDI system for this run. */
    void start (const juce::String& commandLine);

    /** Deletes what start() made, last made first; nothing when nothing was made. */
    void stop();

private:
    template <typename Service>
    Service& keep (Service& service);

    std::vector<std::function<void()>> teardown;

    JUCE_DECLARE_NON_COPYABLE (ApplicationServices)
};
} // namespace x47263_application
