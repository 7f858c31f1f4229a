#pragma once

#include <jack/jack.h>
#include <juce_core/juce_core.h>
#include <fcntl.h>
#include <future>
#include <signal.h>
#include <spawn.h>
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

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
    }

    ~ChildProgram() { stop(); }

    /** Stops the program; its exit status, or -1 when it had to be killed. */
    int stop()
    {
        if (pid <= 0)
            return exitStatus;

        ::kill (pid, SIGTERM);

        for (int i = 0; i < 300; ++i)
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
    juce::File output;
    pid_t pid = -1;
    int exitStatus = -1;
};

/** A JACK server of the test's own (dummy driver, 48 kHz, 64-frame periods) under a
    name no one else uses; JACK_DEFAULT_SERVER points every client of this process and
    of its children at it. Synchronous mode (-S): in JACK2's default asynchronous mode a
    client that misses a cycle on a loaded machine makes its peers read its previous
    buffer, so MIDI events arrive twice or not at all, and the tests would measure the
    machine's load rather than our code. */
class PrivateJackServer
{
public:
    PrivateJackServer()
        : name ("zundra-test-" + juce::String (getpid()) + "-" + juce::String (++counter())),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zundra-jack", "", false))
    {
        folder.createDirectory();
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        server = std::make_unique<ChildProgram> (juce::StringArray { "jackd", "-S", "-n", name, "-d", "dummy", "-r", "48000", "-p", "64" },
                                                 folder.getChildFile ("jackd.log"));
        running = waitUntilAnswering();
    }

    ~PrivateJackServer()
    {
        children.clear();
        server.reset();
        folder.deleteRecursively();
    }

    bool isRunning() const noexcept { return running; }
    juce::String getName() const { return name; }
    juce::File file (const juce::String& fileName) const { return folder.getChildFile (fileName); }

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

        for (int i = 0; i < 500; ++i)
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

    static int& counter()
    {
        static int value = 0;
        return value;
    }

    juce::String name;
    juce::File folder;
    std::unique_ptr<ChildProgram> server;
    std::vector<std::unique_ptr<ChildProgram>> children;
    bool running = false;
};
} // namespace testing_support
