#pragma once

#include "data/LibraryData.h"
#include "midi/MidiCommunicationProcess.h"
#include <functional>

namespace midi
{
class MidiDeviceManager;
}

namespace x47263_midi
{
/** Where a process talks: a port layer and the family code of the instrument's messages. */
struct Connection
{
    CTRVMidi* port = nullptr;
    int familyCode = -1;

    /** When set and true, a waiting exchange ends at once as cancelled (not owned). */
    const std::atomic<bool>* abort = nullptr;

    /** The device manager's port and codes; message thread. */
    static Connection of (midi::MidiDeviceManager& manager);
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
    const char* const statusKey;

private:
    const char* const titleKey;
};

/** Fills the listed slots, in list order; the progress is the share of them received so far. */
class ReceiveSelectedProgramProcess : public InstrumentCommunicationProcess
{
public:
    ReceiveSelectedProgramProcess (std::vector<int> programNumbers, x47263_data::LibraryData& libraryToFill,
                                   Connection c);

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
    explicit ReceiveLibraryProcess (x47263_data::LibraryData& libraryToFill, Connection c);
};

/** Sends one program to the instrument's edit buffer. */
class TransmitCurrentProgramProcess : public InstrumentCommunicationProcess
{
public:
    explicit TransmitCurrentProgramProcess (const x47263_data::ProgramData& programToSend, Connection c);

private:
    MidiCommunicationError runSteps (int channel) override;
    // Copies: what goes out is what was there when the transfer began.
    const x47263_data::ProgramData program;
};

/** Writes the listed slots, in list order; progress i / count after each. Before the first
    write it may receive the slots it is about to replace and hand them over (a backup), and
    after each acknowledged program it may ask for it back and compare the whole record. */
class WriteSelectedProgramProcess : public InstrumentCommunicationProcess
{
public:
    WriteSelectedProgramProcess (std::vector<int> programNumbers, const x47263_data::LibraryData& libraryToWrite,
                                 Connection c);

    enum class SlotOutcome
    {
        notReached,
        written,  ///< acknowledged, not read back
        verified, ///< acknowledged and read back as sent
        failed    ///< refused, or read back differently
    };

    /** On by default. */
    void setVerification (bool shouldVerify) noexcept { verify = shouldVerify; }

    /** Receives the listed slots before writing and passes them, on the worker thread, to the
        keeper (which must copy what it keeps). A failed backup reception stops the write
        before anything is written. None by default. */
    /** Keeps what the write replaces, on the process's thread; false when it could not be kept
        and the write must not go on (the user was asked, or the tool was not told otherwise). */
    using BackupKeeper = std::function<bool (const x47263_data::LibraryData& replaced, const std::vector<int>& slots)>;
    void setBackupKeeper (BackupKeeper keeper) { backupKeeper = std::move (keeper); }

    /** After run: each slot's outcome (slots not listed stay notReached). */
    SlotOutcome getSlotOutcome (int slot) const noexcept;

    /** After run: the slots whose programs did not read back as written, in write order. */
    const std::vector<int>& getFailedSlots() const noexcept { return failedSlots; }

    /** "A3", "A3 and B1", "A3, A5 and B1" in the user's language. */
    static juce::String slotListForUser (const std::vector<int>& slots);

    /** The same with three or more slots in a row as a range: "A1 to B4 and B6". */
    static juce::String slotRangesForUser (const std::vector<int>& slots);

    /** After a successful run, what it did: "14 programs written and read back." */
    juce::String describeSuccess() const;

protected:
    WriteSelectedProgramProcess (const char* titleKey, const char* statusKey, std::vector<int> programNumbers,
                                 const x47263_data::LibraryData& libraryToWrite, Connection c);

    MidiCommunicationError runSteps (int channel) override;

    /** The backup, the writes and their read-back; a communication error ends it at once,
        a program that reads back differently only marks its slot. */
    MidiCommunicationError writePrograms (int channel);

    /** MidiCommunicationErrorVerifyFailed with the failed slots named, or no error. */
    MidiCommunicationError reportVerification();

    /** Progress over the backup and the writes together. */
    void setStepProgress (size_t step);

    /** The code's texts, the detail saying where the write stopped (slot -1: after the
        programs), what was written before, whether a backup was kept, and what to try. */
    MidiCommunicationError reportWriteFailure (MidiCommunicationError code, int slot, bool readingBackup);
    juce::String describeFailure (MidiCommunicationError code, int slot, bool readingBackup) const;

    /** The whole run succeeded: the bar full and the outcome as the status. */
    MidiCommunicationError reportSuccess();

private:
    std::vector<int> numbers;
    // A copy: what goes out is what was there when the transfer began.
    const x47263_data::LibraryData library;
    bool verify = true;
    BackupKeeper backupKeeper;
    bool backupKept = false;
    std::array<SlotOutcome, x47263_data::numLibrarySlots> outcomes {};
    std::vector<int> failedSlots;
};

/** Writes all 14 slots, then reads the instrument's global data and sends it back
    unchanged. */
class WriteLibraryProcess : public WriteSelectedProgramProcess
{
public:
    explicit WriteLibraryProcess (const x47263_data::LibraryData& libraryToWrite, Connection c);

private:
    MidiCommunicationError runSteps (int channel) override;
};
} // namespace x47263_midi
