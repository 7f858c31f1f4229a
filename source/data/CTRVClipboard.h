#pragma once

#include "foundation/Singleton.h"
#include <juce_events/juce_events.h>
#include <memory>

class X11ClipboardSelection;

/** One program on the desktop clipboard, under a private data type whose value is the
    program container's bytes as they are. On X11 the transport is the CLIPBOARD selection
    (platform/X11ClipboardSelection). Without a display, copy does nothing and nothing is
    ever found on the clipboard. */
class CTRVClipboard : public Singleton<CTRVClipboard>, public juce::DeletedAtShutdown
{
public:
    static constexpr const char* programDataType = "x47263_ProgramData";

    CTRVClipboard();
    ~CTRVClipboard() override;

    /** False when no X display could be opened. */
    bool isAvailable() const noexcept;

    /** Takes the clipboard with these bytes as its only content; false when it could not. */
    bool setClipboardData (const juce::MemoryBlock& bytes);

    /** True when the clipboard's owner offers the program type. */
    bool hasProgramOnClipboard();

    /** The bytes stored under the program type, or an empty block when there are none. */
    juce::MemoryBlock getClipboardData();

private:
    std::unique_ptr<X11ClipboardSelection> selection;

    JUCE_DECLARE_NON_COPYABLE (CTRVClipboard)
};

namespace x47263_data
{
/** Puts the slot's program on the clipboard. */
bool copyProgramToClipboard (int slot);

/** Copies the slot's program, then initialises the slot as one undoable step. False, with
    the slot untouched, when the clipboard could not be taken. */
bool cutProgramToClipboard (int slot);

/** Replaces the slot with the program on the clipboard as one undoable step. Nothing happens
    (false) when the clipboard holds no program, or bytes that do not read as one. */
bool pasteProgramFromClipboard (int slot);
} // namespace x47263_data
