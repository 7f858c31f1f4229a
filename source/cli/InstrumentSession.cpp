/*
 * Runs one command's dealings with the instrument: finding it, opening its ports, carrying out a
 * transfer and keeping snapshots. The calling thread becomes the JUCE message thread, and the
 * waits in search and run pump its dispatch loop so that notifications get through. A transfer
 * runs on its own thread while run waits for it to finish. Ctrl-C reaches run through two atomic
 * flags set between it and the signal thread.
 */
#include "cli/InstrumentSession.h"
#include "foundation/CTRVResource.h"
#include "foundation/ApplicationFolders.h"
#include "data/LibraryData.h"
#include "file/SnapshotHistory.h"
#include <atomic>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace zdrtool
{
namespace
{
// run sets cancellable while a transfer is under way; the signal thread then answers SIGINT by
// setting interrupted, which run polls.
std::atomic<bool> cancellable { false }, interrupted { false };

// Lives on the stack of search, which must remove it from the device manager before returning.
struct ScanWaiter : midi::MidiDeviceManagerListener
{
    void deviceScanCompleted() override { completed = true; }
    bool completed = false;
};

/** Follows a process on the message thread and draws its progress. */
class ProgressPrinter : public midi::MidiCommunicationProcessObserver,
                        public midi::MidiCommunicationThreadListener
{
public:
    ProgressPrinter (midi::MidiCommunicationProcess& p, std::ostream& o, bool onTerminal) : process (p), out (o), terminal (onTerminal) {}

    void communicationProcessChanged() override { print(); }
    void communicationThreadFinished() override { finished = true; }

    void print()
    {
        // Progress is taken as a fraction from 0 to 1. Beyond 1 the bar's remaining width would
        // turn negative.
        const auto percent = juce::roundToInt (process.getProgress() * 100.0f);
        const auto status = process.getStatusMessage();

        // Notifications that change neither the rounded percent nor the text draw nothing, which
        // keeps plain output from repeating lines.
        if (percent == lastPercent && status == lastStatus)
            return;

        lastPercent = percent;
        lastStatus = status;

        if (terminal)
        {
            constexpr int width = 28;
            // Integer division rounds down: 50 percent fills 14 of 28 places and 99 percent fills
            // 27, so the bar is full only at 100.
            const auto filled = percent * width / 100;
            // The carriage return redraws the same line, and the escape sequence at the end erases
            // what a longer status left behind.
            out << "\r[" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString ("-", width - filled) << "] "
                << juce::String (percent).paddedLeft (' ', 3) << "%  " << status << "\x1b[K" << std::flush;
        }
        else
        {
            out << percent << "% " << status << std::endl;
        }
    }

    void endLine()
    {
        if (terminal && lastPercent >= 0)
            out << std::endl;
    }

    bool finished = false;

private:
    midi::MidiCommunicationProcess& process;
    std::ostream& out;
    const bool terminal;
    // No real percent equals -1, so the first print is never skipped, and endLine can tell whether
    // a bar was drawn at all.
    int lastPercent = -1;
    juce::String lastStatus;
};
} // namespace

void takeInterruptsOnOneThread()
{
    // Blocked here, before any other thread exists, so every thread inherits the block:
    // delivered to one of the MIDI service's threads, SIGINT breaks its wait for the next
    // cycle and, on a JACK server in synchronous mode, stalls every client of the server.
    sigset_t set;
    sigemptyset (&set);
    sigaddset (&set, SIGINT);
    pthread_sigmask (SIG_BLOCK, &set, nullptr);

    // The set is captured by value because the detached thread outlives this function's stack.
    std::thread ([set]
    {
        for (;;)
        {
            int signal = 0;

            if (sigwait (&set, &signal) != 0)
                continue;

            if (cancellable)
            {
                interrupted = true;
                continue;
            }

            // Outside a transfer Ctrl-C ends the program as it always does.
            std::signal (SIGINT, SIG_DFL);
            // SIGINT is blocked in this thread too. Without restoring the default action and
            // lifting the block, raise would leave the signal pending and the program running.
            pthread_sigmask (SIG_UNBLOCK, &set, nullptr);
            raise (SIGINT);
        }
    }).detach();
}

juce::String keepInHistory (const x47263_data::LibraryData& library, const std::vector<int>& slots, const char* kind, std::ostream& err)
{
    const file::SnapshotHistory history (application::ApplicationFolders::getHistoryFolder());
    juce::File written;

    switch (history.add (library, slots, kind, juce::Time::getCurrentTime(), &written))
    {
        case file::SnapshotHistory::Outcome::written: return "kept " + written.getFullPathName();
        case file::SnapshotHistory::Outcome::unchanged: return {};
        case file::SnapshotHistory::Outcome::failed: break;
    }

    err << "warning: " << localised ("HistoryWriteWarning").replace ("%s", history.getFolder().getFullPathName()) << std::endl;
    return {};
}

// The caller must tell three outcomes apart: text to print, an empty string when the history
// already holds the content, and nullopt when no backup exists. Unlike in keepInHistory, a failure
// here is reported as an error.
std::optional<juce::String> keepBeforeWrite (const x47263_data::LibraryData& replaced, const std::vector<int>& slots, std::ostream& err)
{
    const file::SnapshotHistory history (application::ApplicationFolders::getHistoryFolder());
    juce::File written;

    switch (history.add (replaced, slots, file::SnapshotKind::beforeWrite, juce::Time::getCurrentTime(), &written))
    {
        case file::SnapshotHistory::Outcome::written: return "kept " + written.getFullPathName();
        // Spelled out because a plain {} would make an empty optional, which means failure here.
        case file::SnapshotHistory::Outcome::unchanged: return juce::String();
        case file::SnapshotHistory::Outcome::failed: break;
    }

    err << "error: the backup of what the instrument holds could not be kept in " << history.getFolder().getFullPathName() << std::endl;
    return std::nullopt;
}

InstrumentSession::InstrumentSession()
{
    // Done before the device manager is created, so the manager starts with its message thread
    // already in place.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    deviceManager = std::make_unique<midi::MidiDeviceManager> (midi::createSystemMidiService (midiSystem), "zdrtool");
    deviceManager->setIdentificationCodes (x47263_midi::zundraFamilyCode, x47263_midi::zundraMemberCode);
}

InstrumentSession::~InstrumentSession()
{
    // The device manager goes first, while the message manager it was used with still exists.
    deviceManager.reset();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
}

bool InstrumentSession::search()
{
    ScanWaiter waiter;
    deviceManager->addListener (&waiter);
    deviceManager->startDeviceScan();

    // The search itself ends after 1.5 s; the bound only guards against a lost notification.
    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (! waiter.completed && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    deviceManager->removeListener (&waiter);
    return waiter.completed && deviceManager->getScanner().isFound();
}

bool InstrumentSession::connect (const CommandArguments& arguments, std::ostream& err)
{
    // Named ports skip the search altogether. Only the input name decides this; an output name
    // alone still leads to a search.
    if (arguments.inputName.isNotEmpty())
    {
        deviceManager->setAutoScan (false);
        deviceManager->setPortNames (arguments.inputName, arguments.outputName);
    }
    else if (! search())
    {
        err << localised ("ConnectionErrorNotFoundZundra") << std::endl;
        return false;
    }

    if (deviceManager->connectPorts())
        return true;

    err << localised ("ConnectionErrorFailedToOpenPort") << std::endl;
    return false;
}

x47263_midi::Connection InstrumentSession::getConnection()
{
    return { deviceManager->getPort(), deviceManager->getFamilyCode() };
}

int InstrumentSession::run (midi::MidiCommunicationProcess& process, std::ostream& out, std::ostream& err)
{
    // isatty looks at the process's standard output, which says something about out only when out
    // is std::cout.
    const bool terminal = &out == &std::cout && isatty (STDOUT_FILENO);
    ProgressPrinter printer (process, out, terminal);
    midi::MidiCommunicationThread thread;
    thread.setProcess (&process);
    thread.addListener (&printer);
    process.addListener (&printer);

    // Cleared before cancellable is set. In the other order a Ctrl-C arriving between the two
    // lines would be recorded and then wiped out.
    interrupted = false;
    cancellable = true;
    thread.startThread();

    // Every step of a process ends by its own time-out, so the thread always finishes.
    while (! printer.finished)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        // The request only asks the thread to stop. The loop keeps waiting for its finish, so the
        // process is not left while the thread still uses it.
        if (interrupted)
            thread.signalThreadShouldExit();
    }

    cancellable = false;
    // Shows the final percent and status if no notification brought them; print skips them if they
    // are already on screen.
    printer.print();
    printer.endLine();
    // The process belongs to the caller and outlives printer, so it must not keep a pointer to it.
    process.removeListener (&printer);
    thread.removeListener (&printer);

    const auto result = thread.getResult();

    if (! process.isSuccessful (result))
    {
        err << process.getStatusMessage() << std::endl;

        if (process.getDetailMessage().isNotEmpty())
            err << process.getDetailMessage() << std::endl;
    }

    return result;
}
} // namespace zdrtool
