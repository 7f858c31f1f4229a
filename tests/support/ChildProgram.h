#pragma once

#include <juce_core/juce_core.h>
#include <fcntl.h>
#include <signal.h>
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
} // namespace testing_support
