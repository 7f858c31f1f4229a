#pragma once

#include "ui/dragdrop/ProgramPaneDragItem.h"

namespace ui
{
/** Programs of the loaded presets, each as one code: the program index within the preset in
    bits 0 to 9 and the preset index from bit 10 up. Presets 0 to 63 fill bits 10 to 15 only;
    later ones use the bits above instead of wrapping, so their programs are never mistaken
    for those of an earlier preset. */
class PresetDataDragItem
{
public:
    PresetDataDragItem() = default;
    virtual ~PresetDataDragItem() = default;

    static constexpr int programBits = 10;

    /** Codes exist for preset indexes 0 up to this one. */
    static constexpr int maxPresetIndex = (0x7fffffff >> programBits);

    static int encode (int presetIndex, int programIndex) { return presetIndex * 1024 + (programIndex & 1023); }
    /** A code that no preset program can have (a negative one) names preset -1, the spare. */
    static int presetIndexOf (int code) { return code < 0 ? -1 : code >> programBits; }
    static int programIndexOf (int code) { return code & 1023; }

    void addProgram (int presetIndex, int programIndex) { codes.add (encode (presetIndex, programIndex)); }

    juce::var toVar() const { return juce::Array<juce::var> { juce::var (DragTypeName::presetData), juce::var (codes) }; }

private:
    juce::Array<juce::var> codes;
};
} // namespace ui
