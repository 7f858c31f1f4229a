#include "data/platform/X11ClipboardSelection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Xlib's macros (None, Bool, Status...) would clash with the framework's names, so it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
// Long enough for a busy owner on the same machine; short enough that a dead one is not felt.
constexpr auto replyTimeout = std::chrono::milliseconds (1000);

// A program container is about 500 bytes; anything near this is not one of ours.
constexpr size_t maxReadBytes = 4 << 20;

// Errors on our connections are expected (a requestor's window may be gone before we answer)
// and must not end the process; everyone else's errors go to the handler that was there before.
namespace ErrorTrap
{
std::mutex displaysLock;
std::vector<Display*> displays;
XErrorHandler previousHandler = nullptr;

int handleError (Display* display, XErrorEvent* event)
{
    {
        std::lock_guard<std::mutex> guard (displaysLock);

        if (std::find (displays.begin(), displays.end(), display) != displays.end())
            return 0;
    }

    return previousHandler != nullptr ? previousHandler (display, event) : 0;
}

void add (Display* display)
{
    // Installed once, outside our lock: Xlib may hold its own locks while it calls the handler.
    static std::once_flag installOnce;
    std::call_once (installOnce, [] { previousHandler = XSetErrorHandler (handleError); });

    std::lock_guard<std::mutex> guard (displaysLock);
    displays.push_back (display);
}

void remove (Display* display)
{
    std::lock_guard<std::mutex> guard (displaysLock);
    displays.erase (std::remove (displays.begin(), displays.end(), display), displays.end());
}
} // namespace ErrorTrap

// X server times are 32-bit and wrap around.
bool isAtOrAfter (Time time, Time reference)
{
    return static_cast<int32_t> (static_cast<uint32_t> (time) - static_cast<uint32_t> (reference)) >= 0;
}
} // namespace

class X11ClipboardSelection::Connection
{
public:
    static std::unique_ptr<Connection> open (const char* dataType)
    {
        XInitThreads();

        if (auto* display = XOpenDisplay (nullptr))
            return std::unique_ptr<Connection> (new Connection (display, dataType));

        return {};
    }

    ~Connection()
    {
        stopping = true;
        wake();
        worker.join();

        for (auto fd : wakePipe)
            if (fd >= 0)
                ::close (fd);

        // Destroying the window gives up the selection, if we still hold it.
        XDestroyWindow (display, window);
        XSync (display, False);
        ErrorTrap::remove (display);
        XCloseDisplay (display);
    }

    bool take (const juce::MemoryBlock& bytes)
    {
        if (bytes.getSize() > maxPropertyBytes)
            return false;

        std::unique_lock<std::mutex> guard (lock);
        const auto time = fetchServerTime (guard);

        ownedBytes = bytes;
        ownedSince = time;
        XSetSelectionOwner (display, clipboard, window, time);
        owning = XGetSelectionOwner (display, clipboard) == window;

        if (! owning)
            ownedBytes.reset();

        wake();
        return owning;
    }

    bool offersProgram()
    {
        std::unique_lock<std::mutex> guard (lock);

        if (ownsSelection())
            return true;

        const auto reply = convert (guard, targets);
        return reply.arrived && reply.type == XA_ATOM && reply.format == 32 &&
               std::find (reply.atoms.begin(), reply.atoms.end(), programType) != reply.atoms.end();
    }

    juce::MemoryBlock read()
    {
        std::unique_lock<std::mutex> guard (lock);

        if (ownsSelection())
            return ownedBytes;

        // An owner that only has text may answer any target with it; only our own type counts.
        const auto reply = convert (guard, programType);

        if (reply.arrived && reply.type == programType && reply.format == 8)
            return {reply.bytes.data(), reply.bytes.size()};

        return {};
    }

private:
    struct Reply
    {
        bool arrived = false;
        Atom type = None;
        int format = 0;
        std::vector<unsigned char> bytes;
        std::vector<Atom> atoms;
    };

    Connection (Display* openDisplay, const char* dataType) : display (openDisplay)
    {
        ErrorTrap::add (display);

        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window = XCreateWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                CWEventMask, &attributes);

        clipboard = XInternAtom (display, "CLIPBOARD", False);
        targets = XInternAtom (display, "TARGETS", False);
        timestamp = XInternAtom (display, "TIMESTAMP", False);
        incr = XInternAtom (display, "INCR", False);
        programType = XInternAtom (display, dataType, False);
        // One property per target, so a late answer to an earlier request cannot overwrite
        // the answer to a request of the other kind.
        targetsTransfer = XInternAtom (display, "X47263_CLIPBOARD_TARGETS", False);
        programTransfer = XInternAtom (display, "X47263_CLIPBOARD_PROGRAM", False);
        stamp = XInternAtom (display, "X47263_CLIPBOARD_STAMP", False);

        const long maxRequestUnits = XExtendedMaxRequestSize (display) > 0 ? XExtendedMaxRequestSize (display) : XMaxRequestSize (display);
        maxPropertyBytes = static_cast<size_t> (maxRequestUnits) * 4 - 100;

        XFlush (display);

        if (::pipe2 (wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
            wakePipe[0] = wakePipe[1] = -1;

        worker = std::thread ([this] { run(); });
    }

    // Other threads' round trips can leave events in Xlib's queue without waking poll(),
    // so whoever talked to the server nudges the worker afterwards.
    void wake()
    {
        if (wakePipe[1] >= 0)
        {
            const char byte = 0;
            [[maybe_unused]] const auto written = ::write (wakePipe[1], &byte, 1);
        }
    }

    void run()
    {
        pollfd fds[2] = {{ConnectionNumber (display), POLLIN, 0}, {wakePipe[0], POLLIN, 0}};

        while (! stopping)
        {
            {
                std::lock_guard<std::mutex> guard (lock);

                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                    handle (event);
                }
            }

            // The timeout only bounds how long a missed nudge could delay an answer.
            if (::poll (fds, wakePipe[0] >= 0 ? 2 : 1, 500) > 0 && (fds[1].revents & POLLIN) != 0)
            {
                char drain[64];

                while (::read (wakePipe[0], drain, sizeof (drain)) > 0)
                {
                }
            }
        }
    }

    void handle (const XEvent& event)
    {
        switch (event.type)
        {
            case SelectionRequest:
                answer (event.xselectionrequest);
                break;

            case SelectionClear:
                if (event.xselectionclear.selection == clipboard && XGetSelectionOwner (display, clipboard) != window)
                {
                    owning = false;
                    ownedBytes.reset();
                }
                break;

            case SelectionNotify:
                receive (event.xselection);
                break;

            case PropertyNotify:
                if (event.xproperty.window != window || event.xproperty.state != PropertyNewValue)
                    break;

                if (event.xproperty.atom == stamp)
                {
                    stampTime = event.xproperty.time;
                    stampArrived = true;
                    changed.notify_all();
                }
                else if (incoming.active && event.xproperty.atom == incoming.property)
                {
                    receivePiece();
                }
                break;

            default:
                break;
        }
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;

        // Clients older than the conventions pass no property and expect the target's name.
        const Atom property = request.property != None ? request.property : request.target;
        const bool requestIsForThisOwnership =
            request.time == CurrentTime || ownedSince == CurrentTime || isAtOrAfter (request.time, ownedSince);

        if (owning && request.selection == clipboard && requestIsForThisOwnership)
        {
            if (request.target == targets)
            {
                const Atom offered[] = {targets, timestamp, programType};
                XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (offered), 3);
                reply.property = property;
            }
            else if (request.target == timestamp)
            {
                const long time = static_cast<long> (ownedSince);
                XChangeProperty (display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (&time), 1);
                reply.property = property;
            }
            else if (request.target == programType)
            {
                XChangeProperty (display, request.requestor, property, programType, 8, PropModeReplace,
                                 static_cast<const unsigned char*> (ownedBytes.getData()), static_cast<int> (ownedBytes.getSize()));
                reply.property = property;
            }
        }

        XEvent notification{};
        notification.xselection = reply;
        XSendEvent (display, request.requestor, False, NoEventMask, &notification);
        XFlush (display);
    }

    void receive (const XSelectionEvent& notification)
    {
        if (! conversionPending || notification.requestor != window || notification.selection != clipboard ||
            notification.target != pendingTarget)
            return;

        Reply reply;

        if (notification.property != None && takeProperty (notification.property, reply) && reply.type == incr)
        {
            // The owner sends a large value in pieces, each one a new value of the property;
            // deleting the property (done by reading it) asked for the first.
            incoming = {};
            incoming.active = true;
            incoming.property = notification.property;
            return;
        }

        if (reply.bytes.size() > maxReadBytes)
            reply = {};

        finishConversion (std::move (reply));
    }

    void receivePiece()
    {
        Reply piece;

        if (! takeProperty (incoming.property, piece))
            return;

        ++conversionProgress;
        changed.notify_all();

        if (piece.format == 8 && piece.bytes.empty())
        {
            // An empty piece ends the transfer. It is drained to the end even when nobody waits
            // any more, so the owner is not left hanging.
            incoming.active = false;

            if (conversionPending && pendingProperty == incoming.property)
            {
                Reply reply;

                if (incoming.usable)
                {
                    reply.type = piece.type;
                    reply.format = 8;
                    reply.bytes = std::move (incoming.bytes);
                }

                finishConversion (std::move (reply));
            }

            return;
        }

        if (piece.format != 8 || incoming.bytes.size() + piece.bytes.size() > maxReadBytes)
        {
            incoming.usable = false;
            incoming.bytes = {};
        }

        if (incoming.usable)
            incoming.bytes.insert (incoming.bytes.end(), piece.bytes.begin(), piece.bytes.end());
    }

    void finishConversion (Reply reply)
    {
        reply.arrived = true;
        conversionReply = std::move (reply);
        conversionPending = false;
        changed.notify_all();
    }

    // Reads a property of our window whole and deletes it; false when there is none.
    bool takeProperty (Atom property, Reply& reply)
    {
        Atom type = None;
        int format = 0;
        unsigned long numItems = 0, bytesAfter = 0;
        unsigned char* data = nullptr;

        // Asking for everything means the property is always deleted, which an owner sending
        // in pieces waits for. A value is never larger than one request, so this stays bounded.
        const bool found = XGetWindowProperty (display, window, property, 0, 0x1fffffff, True, AnyPropertyType, &type, &format, &numItems,
                                               &bytesAfter, &data) == Success &&
                           type != None;

        if (found)
        {
            reply.type = type;
            reply.format = format;

            if (format == 8)
                reply.bytes.assign (data, data + numItems);
            else if (format == 32 && type == XA_ATOM)
                reply.atoms.assign (reinterpret_cast<const Atom*> (data), reinterpret_cast<const Atom*> (data) + numItems);
        }

        if (data != nullptr)
            XFree (data);

        return found;
    }

    // Called with the lock held; checks with the server, since SelectionClear may still be on its way.
    bool ownsSelection()
    {
        if (owning && XGetSelectionOwner (display, clipboard) != window)
        {
            owning = false;
            ownedBytes.reset();
        }

        wake();
        return owning;
    }

    Reply convert (std::unique_lock<std::mutex>& guard, Atom target)
    {
        conversionReply = {};
        conversionPending = true;
        pendingTarget = target;
        pendingProperty = target == targets ? targetsTransfer : programTransfer;

        // A transfer in pieces still draining into the same property would mix with this one.
        if (incoming.active && incoming.property == pendingProperty)
            incoming.active = false;

        XConvertSelection (display, clipboard, target, pendingProperty, window, CurrentTime);
        XFlush (display);
        wake();

        // The time-out runs from the last sign of life, so a large value arriving in pieces
        // is not cut off while an owner that stopped answering is given up on; an owner that
        // trickles pieces for ever is given up on as well.
        const auto giveUpAt = std::chrono::steady_clock::now() + 10 * replyTimeout;

        while (conversionPending)
        {
            const auto progressBefore = conversionProgress;
            const bool lively =
                changed.wait_for (guard, replyTimeout, [&] { return ! conversionPending || conversionProgress != progressBefore; });

            if (! lively || std::chrono::steady_clock::now() > giveUpAt)
                conversionPending = false;
        }

        return std::move (conversionReply);
    }

    // Selection ownership should carry a real server time; a zero-length append to a property
    // of our own window makes the server report one.
    Time fetchServerTime (std::unique_lock<std::mutex>& guard)
    {
        stampArrived = false;
        XChangeProperty (display, window, stamp, stamp, 8, PropModeAppend, nullptr, 0);
        XFlush (display);
        wake();

        if (changed.wait_for (guard, replyTimeout, [this] { return stampArrived; }))
            return stampTime;

        return CurrentTime;
    }

    Display* display = nullptr;
    Window window = None;
    Atom clipboard = None, targets = None, timestamp = None, incr = None, programType = None;
    Atom targetsTransfer = None, programTransfer = None, stamp = None;
    size_t maxPropertyBytes = 0;

    std::mutex lock;
    std::condition_variable changed;

    // Guarded by the lock.
    juce::MemoryBlock ownedBytes;
    bool owning = false;
    Time ownedSince = CurrentTime;
    bool conversionPending = false;
    Atom pendingTarget = None, pendingProperty = None;
    Reply conversionReply;
    int conversionProgress = 0;

    struct IncomingPieces
    {
        bool active = false;
        bool usable = true;
        Atom property = None;
        std::vector<unsigned char> bytes;
    };

    IncomingPieces incoming;
    bool stampArrived = false;
    Time stampTime = CurrentTime;

    int wakePipe[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::thread worker;
};

std::unique_ptr<X11ClipboardSelection> X11ClipboardSelection::open (const char* dataType)
{
    if (auto connection = Connection::open (dataType))
        return std::unique_ptr<X11ClipboardSelection> (new X11ClipboardSelection (std::move (connection)));

    return {};
}

X11ClipboardSelection::X11ClipboardSelection (std::unique_ptr<Connection> openConnection) : connection (std::move (openConnection)) {}

X11ClipboardSelection::~X11ClipboardSelection() = default;

bool X11ClipboardSelection::take (const juce::MemoryBlock& bytes)
{
    return connection->take (bytes);
}

bool X11ClipboardSelection::offersType()
{
    return connection->offersProgram();
}

juce::MemoryBlock X11ClipboardSelection::read()
{
    return connection->read();
}
