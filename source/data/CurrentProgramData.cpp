#include "data/CurrentProgramData.h"
#include "foundation/SelectedProgramStatus.h"
#include "data/DataCenter.h"
#include "data/LibraryDocument.h"

namespace x47263_data
{
CurrentProgramData::CurrentProgramData()
{
    const auto& selected = ui::SelectedProgramStatus::getInstance()->getSelectedPrograms();

    if (selected.size() == 1)
    {
        source = library;
        programIndex = selected.front();
    }

    LibraryDocument::getInstance()->addObserver (this);
}

CurrentProgramData::~CurrentProgramData()
{
    cancelPendingUpdate();
    if (auto* document = LibraryDocument::getExistingInstance())
        document->removeObserver (this);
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
    auto* dataCenter = DataCenter::getInstance();

    if (source == preset)
    {
        if (presetIndex < dataCenter->getPresetLibrary().getNumPresets() && programIndex < numPresetPrograms)
            return dataCenter->getPresetProgram (presetIndex, programIndex);
    }
    else if (source == library)
    {
        if (programIndex < numLibrarySlots)
            return LibraryDocument::getInstance()->getProgram (programIndex);
    }

    return getDefaultProgram();
}

void CurrentProgramData::updateCurrentProgram()
{
    if (source != none && handOver != nullptr)
        handOver->handOverCurrentProgram (getCurrentProgram());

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
