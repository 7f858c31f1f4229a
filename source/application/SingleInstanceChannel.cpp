#include "application/SingleInstanceChannel.h"
#include "application/foundation/ApplicationFolders.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace application
{
namespace
{
constexpr juce::uint32 handOverMagic = 0x5a51584c; // "ZQXL"

juce::String pipePath (const juce::File& folder) { return folder.getChildFile ("instance").getFullPathName(); }
} // namespace

class SingleInstanceChannel::Listener : public juce::InterprocessConnection
{
public:
    Listener (juce::String path, CommandLineHandler h)
        : juce::InterprocessConnection (true, handOverMagic), pipe (std::move (path)), handler (std::move (h))
    {
    }

    ~Listener() override
    {
        alive->store (false);
        disconnect();
    }

    bool listen() { return createPipe (pipe, -1, false); }

    void connectionMade() override {}

    void connectionLost() override
    {
        // A pipe serves one sender; open it afresh for the next launch.
        juce::MessageManager::callAsync ([this, flag = alive] {
            if (flag->load())
                listen();
        });
    }

    void messageReceived (const juce::MemoryBlock& message) override
    {
        const auto text = message.toString();
        const auto folderPath = text.upToFirstOccurrenceOf ("\n", false, false);
        const auto commandLine = text.fromFirstOccurrenceOf ("\n", false, false);

        if (handler != nullptr)
            handler (commandLine, juce::File::isAbsolutePath (folderPath) ? juce::File (folderPath) : juce::File());
    }

private:
    juce::String pipe;
    CommandLineHandler handler;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

SingleInstanceChannel::SingleInstanceChannel (const juce::File& f) : folder (f) {}

SingleInstanceChannel::~SingleInstanceChannel()
{
    listener.reset();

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

bool SingleInstanceChannel::becomePrimary (CommandLineHandler handler)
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

    listener = std::make_unique<Listener> (pipePath (folder), std::move (handler));
    listener->listen();
    return true;
}

bool SingleInstanceChannel::sendToPrimary (const juce::String& commandLine, const juce::File& workingFolder, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto text = workingFolder.getFullPathName() + "\n" + commandLine;
    const juce::MemoryBlock message (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // The running instance may still be starting, or re-opening its pipe for another sender.
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        struct Sender : juce::InterprocessConnection
        {
            Sender() : juce::InterprocessConnection (false, handOverMagic) {}
            ~Sender() override { disconnect(); }
            void connectionMade() override {}
            void connectionLost() override {}
            void messageReceived (const juce::MemoryBlock&) override {}
        } sender;

        if (sender.connectToPipe (pipePath (folder), 500) && sender.sendMessage (message))
            return true;

        juce::Thread::sleep (50);
    }

    return false;
}
} // namespace application
