#pragma once

#include "cli/Subcommand.h"
#include "midi/MidiCommunicationProcesses.h"
#include "midi/MidiDeviceManager.h"
#include <iosfwd>
#include <optional>

namespace zdrtool
{
/** Exit codes of the commands that talk to the instrument. */
constexpr int exitNoInstrument = 69;   ///< no instrument answered, or its ports did not open
constexpr int exitCannotWrite = 73;    ///< the output file could not be written
constexpr int exitCommunication = 100; ///< plus the communication error code (101 cancelled, 103 time-out, ...)

/** Call first in main, before any thread starts: Ctrl-C is then taken by one thread of
    its own, cancels a running transfer between steps and otherwise ends the program.
    That thread belongs to the process: it sleeps in sigwait(), wakes on each SIGINT, and
    ends with the process (a std::thread, detached: nothing else may own it). */
void takeInterruptsOnOneThread();

/** Keeps a snapshot in the history folder (any thread). A failure is a warning on err: it never
    changes the command's outcome. Returns the line to print on out, empty when nothing was
    written (unchanged, or the warning). */
/** Keeps what a write replaces: "kept PATH", empty when the history holds it already, or
    nothing (with the reason on err) when it could not be kept. */
std::optional<juce::String> keepBeforeWrite (const x47263_data::LibraryData& replaced, const std::vector<int>& slots, std::ostream& err);

juce::String keepInHistory (const x47263_data::LibraryData& library, const std::vector<int>& slots, const char* kind, std::ostream& err);

/** A message thread on the calling thread and a MIDI device manager on the system's MIDI
    service, for one command. */
class InstrumentSession
{
public:
    InstrumentSession();
    ~InstrumentSession();

    /** The MIDI system every session of this run uses (--midi-system). */
    static inline midi::MidiSystem midiSystem = midi::MidiSystem::automatic;

    midi::MidiDeviceManager& getDeviceManager() { return *deviceManager; }

    /** Runs the device search to its end; true when the instrument answered. */
    bool search();

    /** Opens the ports found by the search, or those named by --in and --out; on failure
        prints why on err and returns false. */
    bool connect (const CommandArguments& arguments, std::ostream& err);

    x47263_midi::Connection getConnection();

    /** Runs the process on a communication thread, showing its progress on out (a bar on a
        terminal, plain lines otherwise); Ctrl-C cancels it between steps. Prints the status
        and detail texts on err when it fails. Returns the process's result. */
    int run (midi::MidiCommunicationProcess& process, std::ostream& out, std::ostream& err);

private:
    std::unique_ptr<midi::MidiDeviceManager> deviceManager;

    JUCE_DECLARE_NON_COPYABLE (InstrumentSession)
};
} // namespace zdrtool
