#pragma once

#include "midi/CTRVMidiMessage.h"

class CTRVMidi;

/** Receives what the port layer hears. Every call is made under the port's listeners
    lock, on a thread of the MIDI service, so an implementation must not wait for anything
    that needs that lock. */
class CTRVMidiListener
{
public:
    virtual ~CTRVMidiListener() = default;

    /** A complete non-SysEx message, or a timing clock that came inside a SysEx message. */
    virtual void shortMessageReceived (CTRVMidi* port, const CTRVMidiMessage& message) {}

    /** One complete SysEx message, 0xF0 through 0xF7. */
    virtual void sysExReceived (CTRVMidi* port, const CTRVMidiMessage& message) {}

    /** Progress: a run of count bytes starting at bytes went into the SysEx buffer. */
    virtual void sysExBytesReceived (CTRVMidi* port, uint32_t count, const uint8_t* bytes) {}

    /** A SysEx message of count bytes has been sent. */
    virtual void sysExSent (CTRVMidi* port, uint32_t count) {}

    /** The set of MIDI devices or endpoints changed. */
    virtual void midiSetupChanged (CTRVMidi* port) {}
};
