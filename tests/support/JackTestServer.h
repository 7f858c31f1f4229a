#pragma once

#include <jack/jack.h>
#include <juce_core/juce_core.h>
#include <fcntl.h>
#include <future>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
/** A program started by a test, with its output in a file; stopped (SIGTERM, then
    SIGKILL) when the object goes. */
class ChildProgram
{
public:
    ChildProgram (const juce::StringArray& arguments, const juce::File& outputFile) : output (outputFile)
    {
        std::vector<std::string> strings;

        for (auto& a : arguments)
            strings.push_back (a.toStdString());

        std::vector<char*> argv;

        for (auto& s : strings)
            argv.push_back (s.data());

        argv.push_back (nullptr);

        // Everything the child needs is prepared here: between fork and exec only
        // async-signal-safe calls are allowed.
        const auto executable = findExecutable (strings.front());
        const auto outputPath = output.getFullPathName().toStdString();
        const auto parent = getpid();

        // Opened and emptied before the child exists: a file left by an earlier run under
        // the same name must not answer a waitForOutput() meant for this one.
        const int outputFd = open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        pid = fork();

        if (pid == 0)
        {
            // A test that aborts must not leave its server or instrument running: a
            // killed JACK server keeps its entry in JACK's server table.
            prctl (PR_SET_PDEATHSIG, SIGTERM);

            if (getppid() != parent)
                _exit (127);

            if (outputFd >= 0)
            {
                dup2 (outputFd, 1);
                dup2 (outputFd, 2);
            }

            execve (executable.c_str(), argv.data(), environ);
            _exit (127);
        }

        if (outputFd >= 0)
            close (outputFd);
    }

    ~ChildProgram() { stop(); }

    /** Stops the program; its exit status, or -1 when it had to be killed. */
    int stop()
    {
        if (pid <= 0)
            return exitStatus;

        ::kill (pid, SIGTERM);

        // A loaded machine can make jackd slow to close; killing it instead would leave
        // its entry in JACK's server table.
        for (int i = 0; i < 1500; ++i)
        {
            int status = 0;

            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
                return exitStatus;
            }

            juce::Thread::sleep (10);
        }

        ::kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
        return exitStatus = -1;
    }

    /** Sends SIGINT, as Ctrl-C on a terminal does. */
    void interrupt() const
    {
        if (pid > 0)
            ::kill (pid, SIGINT);
    }

    /** Waits for the program to end by itself; its exit status, or -1 when it did not end
        in time (it is then stopped). */
    int waitForExit (int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (pid > 0 && juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;

            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            }

            juce::Thread::sleep (10);
        }

        stop();
        return -1;
    }

    bool isRunning() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }
    juce::String getOutput() const { return output.loadFileAsString(); }

    /** Waits until the output contains the text. */
    bool waitForOutput (const juce::String& text, int timeoutMilliseconds = 5000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (getOutput().contains (text))
                return true;

            juce::Thread::sleep (10);
        }

        return false;
    }

private:
    static std::string findExecutable (const std::string& name)
    {
        if (name.find ('/') != std::string::npos)
            return name;

        for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", ""))
        {
            const auto candidate = juce::File (folder).getChildFile (name);

            if (folder.isNotEmpty() && candidate.existsAsFile())
                return candidate.getFullPathName().toStdString();
        }

        return name;
    }

    juce::File output;
    pid_t pid = -1;
    int exitStatus = -1;
};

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
            frames = periodFrames;
            running = startServer();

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

    /** Stops the server as a crash or a user would, leaving its name claimed for restart(). */
    void stop()
    {
        server.reset();
        running = false;
    }

    /** Starts the server again under the same name; true once it answers. */
    bool restart()
    {
        stop();
        running = startServer();
        return running;
    }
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

    bool startServer()
    {
        // Each start logs to a file of its own: the first one's log tells why it stopped.
        const auto log = folder.getChildFile ("jackd.log").getNonexistentSibling (false);
        server = std::make_unique<ChildProgram> (juce::StringArray { "jackd", "-S", "-t", "200", "-n", name, "-d", "dummy", "-r", "48000", "-p", juce::String (frames) }, log);
        return waitUntilAnswering();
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
    int frames = 256;
    int lockFile = -1;
    juce::File folder;
    std::unique_ptr<ChildProgram> server;
    std::vector<std::unique_ptr<ChildProgram>> children;
    bool running = false;
    bool printAllLogs = false;
};
} // namespace testing_support
