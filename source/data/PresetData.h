#pragma once

#include "data/ProgramData.h"
#include <vector>

namespace x47263_data
{
constexpr int numPresetPrograms = 500;

/** The descriptive texts and numbers of a preset. */
class PresetInformation
{
public:
    static constexpr const char* elementName = "zundra_Preset";

    juce::String DataID, Name, Author, Copyright, Date, Prefix;
    int Version = 0;
    int NumOfProg = 0;

    /** The programs a preset shows: NumOfProg, or all 500 when it is out of range. */
    int shownProgramCount() const noexcept { return NumOfProg >= 1 && NumOfProg <= numPresetPrograms ? NumOfProg : numPresetPrograms; }

    bool operator== (const PresetInformation& o) const
    {
        return DataID == o.DataID && Name == o.Name && Author == o.Author && Copyright == o.Copyright && Date == o.Date
               && Prefix == o.Prefix && Version == o.Version && NumOfProg == o.NumOfProg;
    }
};

/** 500 program slots and the preset's information. */
class PresetData : public data::Data
{
public:
    PresetData() = default;
    PresetData (const PresetData& other) { *this = other; }

    /** Copies the programs and the information; each preset keeps its own spare. */
    PresetData& operator= (const PresetData& other)
    {
        programs = other.programs;
        information = other.information;
        return *this;
    }

    /** An index outside 0 to 499 reports "Preset Program Number Error" and gives the spare. */
    ProgramData& getProgram (int index);
    const ProgramData& getProgram (int index) const;

    PresetInformation& getInformation() noexcept { return information; }
    const PresetInformation& getInformation() const noexcept { return information; }

private:
    std::vector<ProgramData> programs = std::vector<ProgramData> ((size_t) numPresetPrograms);
    PresetInformation information;
    ProgramData spare;
};

/** The presets read from the preset folder, in the order they were read. */
class PresetLibrary : public data::Data
{
public:
    int getNumPresets() const noexcept { return (int) presets.size(); }

    /** An index outside the list gives the spare preset. */
    PresetData& getPreset (int index);
    const PresetData& getPreset (int index) const;

    void addPreset (PresetData preset) { presets.push_back (std::move (preset)); }
    void clear() { presets.clear(); }

private:
    std::vector<PresetData> presets;
    PresetData spare;
};
} // namespace x47263_data
