#pragma once

#include "ui/ProgramPaneDragItem.h"

namespace ui
{
/** Programs of the loaded presets, each as one code: the preset index in bits 10 to 15 and
    the program index within the preset in bits 0 to 9. */
class PresetDataDragItem
{
public:
    PresetDataDragItem() = default;
    virtual ~PresetDataDragItem() = default;

    static int encode (int presetIndex, int programIndex) { return (presetIndex & 63) * 1024 + (programIndex & 1023); }
    static int presetIndexOf (int code) { return (code >> 10) & 63; }
    static int programIndexOf (int code) { return code & 1023; }

    void addProgram (int presetIndex, int programIndex) { codes.add (encode (presetIndex, programIndex)); }

    juce::var toVar() const { return juce::Array<juce::var> { juce::var (DragTypeName::presetData), juce::var (codes) }; }

private:
    juce::Array<juce::var> codes;
};
} // namespace ui
