/*
 * Tracks which program is current and resolves it on demand from the library document or the
 * imported presets. Choosing a program passes it to the hand-over at once, while the observers
 * hear of it later through the async update. An edit of the library reaches only the observers,
 * and only while a library slot is current.
 */
#include "data/CurrentProgramData.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/DataCenter.h"
#include "data/LibraryDocument.h"

namespace x47263_data
{
CurrentProgramData::CurrentProgramData (LibraryDocument& documentToFollow, DataCenter& presetsToRead, const ui::SelectedProgramStatus& selection)
    : document (documentToFollow), presets (presetsToRead)
{
    const auto& selected = selection.getSelectedPrograms();

    // With no slot or several selected, the source stays none and the default program is current.
    if (selected.size() == 1)
    {
        source = library;
        programIndex = selected.front();
    }

    document.addObserver (this);
}

CurrentProgramData::~CurrentProgramData()
{
    // A pending update must not call back into a half-destroyed object, and the document outlives
    // this one, so its observer entry has to go.
    cancelPendingUpdate();
    document.removeObserver (this);
}

const ProgramData& CurrentProgramData::getDefaultProgram()
{
    static const ProgramData defaultProgram;
    return defaultProgram;
}

void CurrentProgramData::setCurrentProgram (int newSource, int newPresetIndex, int newProgramIndex)
{
    source = newSource;
    presetIndex = newPresetIndex;
    programIndex = newProgramIndex;
    updateCurrentProgram();
}

const ProgramData& CurrentProgramData::getCurrentProgram() const
{
    if (source == preset)
    {
        // An index at or past the end falls through to the default program: program 500 of a
        // preset does, program 499 does not.
        if (presetIndex < presets.getPresetLibrary().getNumPresets() && programIndex < numPresetPrograms)
            return presets.getPresetProgram (presetIndex, programIndex);
    }
    else if (source == library)
    {
        if (programIndex < numLibrarySlots)
            return document.getProgram (programIndex);
    }

    return getDefaultProgram();
}

void CurrentProgramData::updateCurrentProgram()
{
    if (source != none && handOver != nullptr)
        handOver->handOverCurrentProgram (getCurrentProgram());

    // Several triggers before the message loop runs merge into one callback.
    triggerAsyncUpdate();
}

void CurrentProgramData::dataChanged()
{
    if (source == library)
        triggerAsyncUpdate();
}

void CurrentProgramData::handleAsyncUpdate()
{
    callListeners ([] (CurrentProgramDataObserver& o) { o.currentProgramDataChanged(); });
}
} // namespace x47263_data
