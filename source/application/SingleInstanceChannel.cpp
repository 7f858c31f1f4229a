#include "application/SingleInstanceChannel.h"
#include "foundation/ApplicationFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace application
{
namespace
{
// Far above any command line; a sender that goes on beyond it is cut off.
constexpr size_t maxMessageBytes = 1 << 20;

/** The socket's address; false when the folder's path is too long for one. */
bool socketAddress (const juce::File& folder, sockaddr_un& address)
{
    const auto path = folder.getChildFile ("instance.socket").getFullPathName();
    const auto length = path.getNumBytesAsUTF8();

    if (length >= sizeof (address.sun_path))
        return false;

    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path, path.toRawUTF8(), length);
    return true;
}

int millisecondsLeft (juce::uint32 deadline)
{
    return juce::jmax (0, (int) (deadline - juce::Time::getMillisecondCounter()));
}

/** Waits until a socket is ready for what the events ask, or the deadline passes. */
bool waitFor (int handle, short events, juce::uint32 deadline)
{
    pollfd entry { handle, events, 0 };

    for (;;)
    {
        const auto result = ::poll (&entry, 1, millisecondsLeft (deadline));

        if (result > 0)
            return true;

        if (result == 0 || errno != EINTR)
            return false;
    }
}

/** Connects, sends everything, ends the sending side and waits for the running instance to
    close the connection, which it does once it has the whole message. */
bool handOver (const sockaddr_un& address, const juce::MemoryBlock& message, juce::uint32 deadline)
{
    const int handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (handle < 0)
        return false;

    bool delivered = false;

    if (::connect (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
    {
        auto* bytes = static_cast<const char*> (message.getData());
        size_t sent = 0;

        while (sent < message.getSize())
        {
            const auto result = ::send (handle, bytes + sent, message.getSize() - sent, MSG_NOSIGNAL);

            if (result > 0)
                sent += (size_t) result;
            else if (! ((result < 0 && (errno == EAGAIN || errno == EINTR)) && waitFor (handle, POLLOUT, deadline)))
                break;
        }

        // The running instance closes the connection once it has the whole message.
        if (sent == message.getSize() && ::shutdown (handle, SHUT_WR) == 0)
        {
            char byte;

            while (waitFor (handle, POLLIN, deadline))
            {
                const auto result = ::recv (handle, &byte, 1, 0);

                if (result < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;

                delivered = result == 0;
                break;
            }
        }
    }

    ::close (handle);
    return delivered;
}
} // namespace

SingleInstanceChannel::SingleInstanceChannel (const juce::File& f) : folder (f) {}

SingleInstanceChannel::~SingleInstanceChannel()
{
    while (! received.empty())
        closeConnection (received.begin()->first);

    if (listenHandle >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (listenHandle);
        ::close (listenHandle);

        // Ours for as long as the lock is held.
        if (sockaddr_un address; socketAddress (folder, address))
            ::unlink (address.sun_path);
    }

    if (lockHandle >= 0)
        ::close (lockHandle);
}

juce::File SingleInstanceChannel::defaultFolder()
{
    juce::File base;

    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && juce::File::isAbsolutePath (runtime))
        base = juce::File (runtime);

    if (! base.isDirectory())
        base = ApplicationFolders::getPreferencesFolder();

    return base.getChildFile ("zundra-qx-librarian");
}

bool SingleInstanceChannel::becomePrimary (CommandLineHandler h)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        return true; // nowhere to coordinate: run alone rather than not at all

    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    lockHandle = ::open (folder.getChildFile ("instance.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (lockHandle < 0)
        return true;

    if (::flock (lockHandle, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (lockHandle);
        lockHandle = -1;
        return false;
    }

    handler = std::move (h);
    listen();
    return true;
}

void SingleInstanceChannel::listen()
{
    sockaddr_un address;

    if (! socketAddress (folder, address))
        return;

    const int handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    if (handle < 0)
        return;

    // A socket left by an instance that ended without tidying up; the lock says it is gone.
    ::unlink (address.sun_path);

    if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0 || ::listen (handle, 8) != 0)
    {
        ::close (handle);
        return;
    }

    listenHandle = handle;
    juce::LinuxEventLoop::registerFdCallback (listenHandle, [this] (int) { acceptLaunches(); });
}

void SingleInstanceChannel::acceptLaunches()
{
    for (;;)
    {
        const int connection = ::accept4 (listenHandle, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);

        if (connection < 0)
            return;

        received[connection];
        juce::LinuxEventLoop::registerFdCallback (connection, [this] (int c) { readFrom (c); });
    }
}

void SingleInstanceChannel::readFrom (int connection)
{
    auto& message = received[connection];
    char buffer[4096];
    ssize_t count;

    while ((count = ::recv (connection, buffer, sizeof (buffer), 0)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            message.append (buffer, (size_t) count);

    const bool tooLong = message.getSize() > maxMessageBytes;

    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ! tooLong)
        return; // more to come

    // The sender ended its side: the message is whole. An error or an endless sender drops it.
    const bool whole = count == 0 && ! tooLong;
    const auto text = message.toString();
    closeConnection (connection);

    if (! whole || handler == nullptr)
        return;

    const auto folderPath = text.upToFirstOccurrenceOf ("\n", false, false);
    const auto commandLine = text.fromFirstOccurrenceOf ("\n", false, false);
    handler (commandLine, juce::File::isAbsolutePath (folderPath) ? juce::File (folderPath) : juce::File());
}

void SingleInstanceChannel::closeConnection (int connection)
{
    juce::LinuxEventLoop::unregisterFdCallback (connection);
    ::close (connection);
    received.erase (connection);
}

bool SingleInstanceChannel::sendToPrimary (const juce::String& commandLine, const juce::File& workingFolder, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto text = workingFolder.getFullPathName() + "\n" + commandLine;
    const juce::MemoryBlock message (text.toRawUTF8(), text.getNumBytesAsUTF8());
    sockaddr_un address;

    if (! socketAddress (folder, address))
        return false;

    // The running instance may still be starting.
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (handOver (address, message, deadline))
            return true;

        juce::Thread::sleep (50);
    }

    return false;
}
} // namespace application
