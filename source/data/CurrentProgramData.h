#pragma once

#include "foundation/ListenerHolder.h"
#include "foundation/Singleton.h"
#include "data/LibraryDocument.h"
#include "data/ProgramData.h"
#include "foundation/SelectedProgramStatus.h"
#include <juce_events/juce_events.h>

namespace x47263_data
{
class DataCenter;

class CurrentProgramDataObserver
{
public:
    virtual ~CurrentProgramDataObserver() = default;
    virtual void currentProgramDataChanged() = 0;
};

/** Receives a copy of the current program whenever it is chosen again; the background
    transmitter implements this and decides itself whether it is suspended. */
class CurrentProgramHandOver
{
public:
    virtual ~CurrentProgramHandOver() = default;
    virtual void handOverCurrentProgram (const ProgramData& program) = 0;
};

/** Which program is current: none, a library slot or a program of a preset. */
class CurrentProgramData : public Singleton<CurrentProgramData>,
                           public ListenerHolder<CurrentProgramDataObserver>,
                           public juce::AsyncUpdater,
                           public juce::DeletedAtShutdown,
                           public data::DataChangeObserver
{
public:
    enum Source
    {
        none = 0,
        library = 1,
        preset = 2
    };

    /** Starts on the one selected slot, if one is; both services outlive it. */
    CurrentProgramData (LibraryDocument& document, DataCenter& presets, const ui::SelectedProgramStatus& selection);
    ~CurrentProgramData() override;

    void setCurrentProgram (int newSource, int newPresetIndex, int newProgramIndex);
    void updateCurrentProgram();

    int getSource() const noexcept { return source; }
    int getPresetIndex() const noexcept { return presetIndex; }
    int getProgramIndex() const noexcept { return programIndex; }

    /** The program the indexes name, or the default program when they name none. */
    const ProgramData& getCurrentProgram() const;

    /** The default program: the initial program with empty texts. */
    static const ProgramData& getDefaultProgram();

    void setHandOver (CurrentProgramHandOver* newHandOver) noexcept { handOver = newHandOver; }

    /** A change of the library is a change of the current program when it is a slot. */
    void dataChanged() override;
    void handleAsyncUpdate() override;

private:
    LibraryDocument& document;
    DataCenter& presets;
    int source = none;
    int presetIndex = -1;
    int programIndex = -1;
    CurrentProgramHandOver* handOver = nullptr;
};
} // namespace x47263_data
