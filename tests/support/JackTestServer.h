#pragma once

#include "support/ChildProgram.h"

#include <jack/jack.h>
#include <juce_core/juce_core.h>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <unistd.h>

namespace testing_support
{
/** A JACK server of the test's own (dummy driver, 48 kHz, 256-frame periods unless
    asked otherwise); JACK_DEFAULT_SERVER points every client of this process and of its
    children at it. Synchronous mode (-S): in JACK2's default asynchronous mode a client that misses a
    cycle on a loaded machine makes its peers read its previous buffer, so MIDI events
    arrive twice or not at all, and the tests would measure the machine's load rather than
    our code. Even so the server waits for its clients only ten times its client time-out,
    by default two periods (107 ms here), and then runs the graph without them, which loses
    their events just the same; a sanitizer build on a loaded machine stalls that long, so
    the time-out is 200 ms (a wait of 2 s).

    The name comes from a few fixed slots, each claimed by a lock file while the server
    runs. JACK's table of servers has room for eight and frees an entry left by a server
    that died only when a server of the same name starts, so names that never repeat
    would fill it for good after a few crashes. */
class PrivateJackServer
{
public:
    static constexpr int numSlots = 6;

    explicit PrivateJackServer (int periodFrames = 256)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zundra-jack", "", false))
    {
        folder.createDirectory();

        for (int slot = 0; slot < numSlots && ! running; ++slot)
        {
            if (! claim (slot))
                continue;

            name = "zundra-test-" + juce::String (slot);
            setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
            server = std::make_unique<ChildProgram> (juce::StringArray { "jackd", "-S", "-t", "200", "-n", name, "-d", "dummy", "-r", "48000", "-p", juce::String (periodFrames) },
                                                     folder.getChildFile ("jackd.log"));
            running = waitUntilAnswering();

            if (! running)
            {
                std::fprintf (stderr, "jackd %s did not start:\n%s\n", name.toRawUTF8(), server->getOutput().toRawUTF8());
                server.reset();
                release();
            }
        }
    }

    ~PrivateJackServer()
    {
        children.clear();
        server.reset();
        printLogs();
        release();
        folder.deleteRecursively();
    }

    bool isRunning() const noexcept { return running; }
    juce::String getName() const { return name; }
    juce::File file (const juce::String& fileName) const { return folder.getChildFile (fileName); }

    /** Prints the logs of the server and of every program started beside it when it goes. */
    void printLogsWhenDone() noexcept { printAllLogs = true; }

    /** Starts the emulator with the given options and waits until its ports exist. */
    ChildProgram* startEmulator (const juce::String& clientName, const juce::StringArray& options = {})
    {
        juce::StringArray arguments { ZUNDRA_EMULATOR_PATH, "--name", clientName };
        arguments.addArray (options);
        auto child = std::make_unique<ChildProgram> (arguments, file (clientName.removeCharacters (" ") + ".log"));

        if (! child->waitForOutput ("ready"))
            return nullptr;

        children.push_back (std::move (child));
        return children.back().get();
    }

    /** Starts any other program beside the server. */
    ChildProgram* start (const juce::StringArray& arguments, const juce::String& logName)
    {
        children.push_back (std::make_unique<ChildProgram> (arguments, file (logName)));
        return children.back().get();
    }

    /** Runs a JACK command-line tool to its end; its output. */
    static juce::String run (const juce::StringArray& arguments)
    {
        juce::ChildProcess process;

        if (! process.start (arguments))
            return {};

        auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (5000);
        return text;
    }

private:
    // A sanitizer stops an instrument or server it finds at fault, and the test then sees
    // only a silent peer; its report would go with the folder. After a failed test every
    // log is worth reading.
    void printLogs() const
    {
        for (const auto& log : folder.findChildFiles (juce::File::findFiles, false, "*.log"))
        {
            const auto text = log.loadFileAsString();

            if (printAllLogs || text.contains ("Sanitizer") || text.contains ("runtime error:"))
                std::fprintf (stderr, "== %s\n%s\n", log.getFileName().toRawUTF8(), text.toRawUTF8());
        }
    }

    bool waitUntilAnswering()
    {
        // Until the server is up every attempt fails; that is expected, not worth printing.
        jack_set_error_function ([] (const char*) {});
        const struct Restore
        {
            ~Restore()
            {
                jack_set_error_function ([] (const char* message) { std::fprintf (stderr, "JACK: %s\n", message); });
            }
        } restore;

        for (int i = 0; i < 500 && server->isRunning(); ++i)
        {
            jack_status_t status {};

            if (auto* client = jack_client_open ("zundra-test-probe", JackNoStartServer, &status))
            {
                jack_client_close (client);
                return true;
            }

            juce::Thread::sleep (10);
        }

        return false;
    }

    bool claim (int slot)
    {
        // Not close-on-exec: jackd inherits the lock, so the name stays claimed for as long
        // as its server lives.
        const auto path = "/tmp/zundra-jack-slot-" + std::to_string (slot) + ".lock";
        lockFile = open (path.c_str(), O_RDWR | O_CREAT, 0666);

        if (lockFile >= 0 && flock (lockFile, LOCK_EX | LOCK_NB) == 0)
            return true;

        release();
        return false;
    }

    void release()
    {
        if (lockFile >= 0)
            close (lockFile);

        lockFile = -1;
    }

    juce::String name;
    int lockFile = -1;
    juce::File folder;
    std::unique_ptr<ChildProgram> server;
    std::vector<std::unique_ptr<ChildProgram>> children;
    bool running = false;
    bool printAllLogs = false;
};
} // namespace testing_support
