#pragma once

#include "data/LibraryData.h"
#include "midi/MidiCommunicationProcess.h"

namespace x47263_midi
{
/** Where a process talks: a port layer and the family code of the instrument's messages. */
struct Connection
{
    CTRVMidi* port = nullptr;
    int familyCode = -1;

    /** When set and true, a waiting exchange ends at once as cancelled (not owned). */
    const std::atomic<bool>* abort = nullptr;

    /** The MIDI device manager's port and codes; message thread (it may create the manager). */
    static Connection ofDeviceManager();
};

/** The part every process shares: progress 0, its status text, then the identity inquiry
    whose reply gives the channel for the rest of the run. */
class InstrumentCommunicationProcess : public midi::MidiCommunicationProcess
{
public:
    x47263_midi::MidiCommunicationError run() final;
    juce::String getTitle() const override;

protected:
    InstrumentCommunicationProcess (const char* titleKey, const char* statusKey, Connection connection);

    /** The steps after a successful inquiry. */
    virtual MidiCommunicationError runSteps (int channel) = 0;

    Connection connection;

private:
    const char* titleKey;
    const char* statusKey;
};

/** Fills the listed slots, in list order; the progress is the share of them received so far. */
class ReceiveSelectedProgramProcess : public InstrumentCommunicationProcess
{
public:
    ReceiveSelectedProgramProcess (std::vector<int> programNumbers, x47263_data::LibraryData& libraryToFill,
                                   Connection c = Connection::ofDeviceManager());

protected:
    ReceiveSelectedProgramProcess (const char* titleKey, const char* statusKey, std::vector<int> programNumbers,
                                   x47263_data::LibraryData& libraryToFill, Connection c);

private:
    MidiCommunicationError runSteps (int channel) override;
    std::vector<int> numbers;
    x47263_data::LibraryData& library;
};

/** Fills all 14 slots of a library, program 0 first. */
class ReceiveLibraryProcess : public ReceiveSelectedProgramProcess
{
public:
    explicit ReceiveLibraryProcess (x47263_data::LibraryData& libraryToFill, Connection c = Connection::ofDeviceManager());
};

/** Sends one program to the instrument's edit buffer. */
class TransmitCurrentProgramProcess : public InstrumentCommunicationProcess
{
public:
    explicit TransmitCurrentProgramProcess (const x47263_data::ProgramData& programToSend, Connection c = Connection::ofDeviceManager());

private:
    MidiCommunicationError runSteps (int channel) override;
    // Copies: what goes out is what was there when the transfer began.
    const x47263_data::ProgramData program;
};

/** Writes the listed slots, in list order; progress i / count after each. */
class WriteSelectedProgramProcess : public InstrumentCommunicationProcess
{
public:
    WriteSelectedProgramProcess (std::vector<int> programNumbers, const x47263_data::LibraryData& libraryToWrite,
                                 Connection c = Connection::ofDeviceManager());

protected:
    WriteSelectedProgramProcess (const char* titleKey, const char* statusKey, std::vector<int> programNumbers,
                                 const x47263_data::LibraryData& libraryToWrite, Connection c);

    MidiCommunicationError runSteps (int channel) override;

private:
    std::vector<int> numbers;
    // A copy: what goes out is what was there when the transfer began.
    const x47263_data::LibraryData library;
};

/** Writes all 14 slots, then reads the instrument's global data and sends it back
    unchanged. */
class WriteLibraryProcess : public WriteSelectedProgramProcess
{
public:
    explicit WriteLibraryProcess (const x47263_data::LibraryData& libraryToWrite, Connection c = Connection::ofDeviceManager());

private:
    MidiCommunicationError runSteps (int channel) override;
};
} // namespace x47263_midi
