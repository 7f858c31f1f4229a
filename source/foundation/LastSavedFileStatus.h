#pragma once

#include "foundation/AsyncNotifier.h"
#include <juce_events/juce_events.h>

namespace application
{
class LastSavedFileStatusListener
{
public:
    virtual void lastSavedFileChanged (const juce::String& path) = 0;
    virtual ~LastSavedFileStatusListener() = default;
};

/** Full path of the library file last opened or saved; empty while untitled. */
class LastSavedFileStatus : public Notifier<LastSavedFileStatusListener>
{
public:
    const juce::String& getLastSavedFile() const noexcept { return lastSavedFile; }

    void setLastSavedFile (const juce::String& path)
    {
        // Exactly: on Linux, names that differ only in case are different files.
        if (lastSavedFile == path)
            return;

        lastSavedFile = path;
        triggerAsyncUpdate();
    }

private:
    void notify (LastSavedFileStatusListener& l) override { l.lastSavedFileChanged (lastSavedFile); }


    juce::String lastSavedFile;
};
} // namespace application
