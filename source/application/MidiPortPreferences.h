#pragma once

#include "midi/platform/MidiService.h"

namespace x47263_preferences
{
/** Hands the port preferences to the device manager: automatic mode, or manual mode with
    the two port names. */
void applyMidiPortPreferences();

/** Makes the device manager on the MIDI system the preferences choose, or the one given
    for this run with --midi-system=auto|alsa|jack. */
void createMidiDeviceManager (const juce::String& commandLine);

/** The MIDI system the preferences choose (key "MidiSystem": auto, alsa or jack). */
midi::MidiSystem preferredMidiSystem();

/** The system in use: the one given for this run, else the preferred one. */
midi::MidiSystem currentMidiSystem();

/** The user chose a system in the preferences: it holds from now on, over the command line's. */
void forgetMidiSystemForThisRun();

/** The value of --midi-system=... in a command line, empty when it is not there. */
juce::String midiSystemOption (const juce::String& commandLine);
} // namespace x47263_preferences
