#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{
/** Starts a program with its standard input read from a file (or /dev/null), its standard
    output sent to a file descriptor (or /dev/null) and its chatter on standard error dropped.
    Returns the process id, or -1. */
inline pid_t spawnProcess (const std::vector<std::string>& arguments, const std::string& inputPath = {}, int outputFd = -1)
{
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));

    argv.push_back (nullptr);

    const int input = ::open (inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int nullOutput = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

    const pid_t pid = ::fork();

    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec: this process has other threads.
        ::dup2 (input, 0);
        ::dup2 (outputFd >= 0 ? outputFd : nullOutput, 1);
        ::dup2 (nullOutput, 2);
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }

    ::close (input);
    ::close (nullOutput);
    return pid;
}

/** Stops a process we started and collects it. */
inline void endProcess (pid_t pid)
{
    if (pid <= 0)
        return;

    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
}

/** Polls a condition until it holds or the time-out passes; returns whether it held. */
inline bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds (10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}
/** Runs a program to its end and returns what it wrote on standard output; nothing when it
    failed or did not finish within the time-out (it is then killed). */
inline std::optional<std::string> runForOutput (const std::vector<std::string>& arguments,
                                                std::chrono::milliseconds timeout = std::chrono::seconds (10))
{
    int pipeFds[2];

    if (::pipe2 (pipeFds, O_CLOEXEC) != 0)
        return {};

    const pid_t pid = spawnProcess (arguments, {}, pipeFds[1]);
    ::close (pipeFds[1]);

    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool ended = false;

    while (! ended)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

        if (left <= 0)
            break;

        pollfd fd { pipeFds[0], POLLIN, 0 };

        if (::poll (&fd, 1, static_cast<int> (left)) <= 0)
            continue;

        char buffer[4096];
        const auto n = ::read (pipeFds[0], buffer, sizeof (buffer));

        if (n > 0)
            output.append (buffer, static_cast<size_t> (n));
        else
            ended = true;
    }

    ::close (pipeFds[0]);

    int status = 0;
    const bool exited = ended && waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, timeout);

    if (! exited)
    {
        endProcess (pid);
        return {};
    }

    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return {};

    return output;
}

} // namespace testing_support
