#pragma once

#include "application/foundation/ListenerHolder.h"
#include "application/foundation/Singleton.h"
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
class LastSavedFileStatus : public Singleton<LastSavedFileStatus>,
                            public juce::DeletedAtShutdown,
                            public ListenerHolder<LastSavedFileStatusListener>,
                            public juce::AsyncUpdater
{
public:
    ~LastSavedFileStatus() override { cancelPendingUpdate(); }

    const juce::String& getLastSavedFile() const noexcept { return lastSavedFile; }

    void setLastSavedFile (const juce::String& path)
    {
        // Exactly: on Linux, names that differ only in case are different files.
        if (lastSavedFile == path)
            return;

        lastSavedFile = path;
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        callListeners ([this] (LastSavedFileStatusListener& l) { l.lastSavedFileChanged (lastSavedFile); });
    }

private:
    juce::String lastSavedFile;
};
} // namespace application
