#pragma once

#include "support/ChildProgram.h"

#include <jack/jack.h>
#include <juce_core/juce_core.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support
{
/** The server the JACK tests run on follows the JACK library the test loaded: jackd with
    JACK's own, PipeWire with PipeWire's (which pw-jack, or a desktop that installs it in
    JACK's place, makes every program load). */
enum class JackServerKind
{
    jackd,
    pipeWire
};

inline JackServerKind testJackServerKind()
{
    Dl_info library {};
    const auto* open = dlsym (RTLD_DEFAULT, "jack_client_open");
    const auto pipeWires = open != nullptr && dladdr (open, &library) != 0 && library.dli_fname != nullptr
                        && juce::String (library.dli_fname).contains ("pipewire");
    return pipeWires ? JackServerKind::pipeWire : JackServerKind::jackd;
}

/** A JACK server of the test's own; JACK_DEFAULT_SERVER (jackd) or XDG_RUNTIME_DIR
    (PipeWire) points every client of this process and of its children at it.

    On jackd: the dummy driver, 48 kHz, 256-frame periods unless asked otherwise.
    Synchronous mode (-S): in JACK2's default asynchronous mode a client that misses a
    cycle on a loaded machine makes its peers read its previous buffer, so MIDI events
    arrive twice or not at all, and the tests would measure the machine's load rather than
    our code. Even so the server waits for its clients only ten times its client time-out,
    by default two periods (107 ms here), and then runs the graph without them, which loses
    their events just the same; a sanitizer build on a loaded machine stalls that long, so
    the time-out is 200 ms (a wait of 2 s).

    The name comes from a few fixed slots, each claimed by a lock file while the server
    runs. JACK's table of servers has room for eight and frees an entry left by a server
    that died only when a server of the same name starts, so names that never repeat
    would fill it for good after a few crashes.

    On PipeWire: the daemon as a desktop without a sound card runs it (its own dummy
    driver, the desktop's 1024-frame quantum unless a period is asked for, which is then
    forced) with WirePlumber, both on a D-Bus session bus of their own and in a runtime
    folder of the test's own, so no other PipeWire is reachable and nothing is left in
    the user's configuration. */
class PrivateJackServer
{
public:
    static constexpr int numSlots = 6;

    /** periodFrames 0: the server's usual period (256 frames on jackd, PipeWire's own quantum). */
    explicit PrivateJackServer (int periodFrames = 0)
        : kind (testJackServerKind()),
          frames (periodFrames),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zundra-jack", "", false))
    {
        folder.createDirectory();

        if (kind == JackServerKind::pipeWire)
        {
            running = startSessionBus() && startServer();
            return;
        }

        for (int slot = 0; slot < numSlots && ! running; ++slot)
        {
            if (! claim (slot))
                continue;

            name = "zundra-test-" + juce::String (slot);
            setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
            running = startServer();

            if (! running)
            {
                std::fprintf (stderr, "jackd %s did not start:\n%s\n", name.toRawUTF8(), server != nullptr ? server->getOutput().toRawUTF8() : "");
                server.reset();
                release();
            }
        }
    }

    ~PrivateJackServer()
    {
        children.clear();
        stop();
        bus.reset();
        printLogs();
        release();
        folder.deleteRecursively();
    }

    bool isRunning() const noexcept { return running; }
    JackServerKind getKind() const noexcept { return kind; }

    /** Stops the server as a crash or a user would, leaving its name claimed for restart(). */
    void stop()
    {
        server.reset();
        sessionManager.reset();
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
        if (kind == JackServerKind::pipeWire)
            return startPipeWire();

        // Each start logs to a file of its own: the first one's log tells why it stopped.
        const auto log = folder.getChildFile ("jackd.log").getNonexistentSibling (false);
        server = std::make_unique<ChildProgram> (juce::StringArray { "jackd", "-S", "-t", "200", "-n", name, "-d", "dummy", "-r", "48000", "-p", juce::String (frames > 0 ? frames : 256) }, log);
        return waitUntilAnswering();
    }

    /** The session bus PipeWire and WirePlumber use, which lives as long as this object
        (a desktop's bus outlives a restart of PipeWire). */
    bool startSessionBus()
    {
        const auto runtime = folder.getChildFile ("runtime");
        runtime.createDirectory();
        chmod (runtime.getFullPathName().toRawUTF8(), 0700);
        setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

        // The name PipeWire's JACK library connects to when a client names none.
        name = "pipewire-0";
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);

        const auto socket = folder.getChildFile ("bus");
        busAddress = "unix:path=" + socket.getFullPathName();
        bus = std::make_unique<ChildProgram> (juce::StringArray { "dbus-daemon", "--session", "--nofork", "--address=" + busAddress },
                                              folder.getChildFile ("dbus.log"));

        for (int i = 0; i < 500 && bus->isRunning() && ! socket.exists(); ++i)
            juce::Thread::sleep (10);

        if (socket.exists())
            return true;

        std::fprintf (stderr, "dbus-daemon did not start:\n%s\n", bus->getOutput().toRawUTF8());
        return false;
    }

    bool startPipeWire()
    {
        // The user's own PipeWire and WirePlumber settings stay out of the test, and
        // WirePlumber's saved state goes with the folder.
        const auto inSession = [this] (const juce::String& program) {
            return juce::StringArray { "env", "DBUS_SESSION_BUS_ADDRESS=" + busAddress, "XDG_CONFIG_HOME=" + folder.getChildFile ("config").getFullPathName(),
                                       "XDG_STATE_HOME=" + folder.getChildFile ("state").getFullPathName(), program };
        };

        server = std::make_unique<ChildProgram> (inSession ("pipewire"), folder.getChildFile ("pipewire.log").getNonexistentSibling (false));

        if (! waitUntilAnswering())
        {
            std::fprintf (stderr, "PipeWire did not start:\n%s\n", server->getOutput().toRawUTF8());
            return false;
        }

        // WirePlumber announces itself with the "default" metadata it keeps.
        sessionManager = std::make_unique<ChildProgram> (inSession ("wireplumber"), folder.getChildFile ("wireplumber.log").getNonexistentSibling (false));
        auto managed = false;

        for (int i = 0; i < 200 && sessionManager->isRunning() && ! managed; ++i)
            if (! (managed = run ({ "pw-metadata", "-n", "default" }).contains ("Found")))
                juce::Thread::sleep (20);

        if (! managed)
        {
            std::fprintf (stderr, "WirePlumber did not start:\n%s\n", sessionManager->getOutput().toRawUTF8());
            return false;
        }

        if (frames <= 0)
            return true;

        run ({ "pw-metadata", "-n", "settings", "0", "clock.force-quantum", juce::String (frames) });
        return waitUntilAnswering (frames);
    }

    /** Waits until a client can join the server (and, when given, sees that period). */
    bool waitUntilAnswering (int expectedFrames = 0)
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
                const auto period = (int) jack_get_buffer_size (client);
                jack_client_close (client);

                if (expectedFrames <= 0 || period == expectedFrames)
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

    JackServerKind kind;
    int frames;
    juce::String name;
    int lockFile = -1;
    juce::File folder;
    juce::String busAddress;
    std::unique_ptr<ChildProgram> bus, server, sessionManager;
    std::vector<std::unique_ptr<ChildProgram>> children;
    bool running = false;
    bool printAllLogs = false;
};
} // namespace testing_support
