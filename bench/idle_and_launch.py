#!/usr/bin/env python3
"""What the program costs while nobody uses it, and how soon its window is on screen.

Starts its own X server (Xvfb, no window manager, as a test machine has) and runs the program
with a home folder of its own, without an instrument and with the reception at start-up
switched off. Prints:

- launch to window mapped: from the start of the process to the X server's MapNotify of its
  main window, for each launch after a first one that fills the caches (reported apart), and
  again with a JACK server running;
- idle without a MIDI server, with the window focused and unfocused (focus on the root window,
  pointer in a corner), and with a modal box (the preferences dialog) up: the share of one core
  the whole process used, and how often its message thread woke up (the thread's voluntary
  context switches: each is one sleep in poll after one wake-up);
- idle with a JACK server (dummy driver): the program's CPU against a bare `jack_midi_dump`
  on the same server over the same seconds, as a ratio.

Usage: bench/idle_and_launch.py PROGRAM [--seconds 20] [--launches 11]
"""
import argparse
import ctypes
import os
import pathlib
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "app"))
from apptest import Librarian  # noqa: E402
from instrument import JackServer, start_child, wait_until  # noqa: E402

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
POINTER_ROOT = 1


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", _MapEvent), ("pad", ctypes.c_long * 24)]


class XServer:
    """A private Xvfb and a connection to it that sees every top-level window being mapped."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = start_child(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                    "-nolisten", "tcp"], pass_fds=(write_end,),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()

        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow", "XConnectionNumber", "XPending", "XFlush", "XSync"):
            getattr(x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
        x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 \
            + [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
        self.display = x11.XOpenDisplay(self.name.encode())
        self.root = x11.XDefaultRootWindow(self.display)
        x11.XSelectInput(self.display, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(self.display, 0)

    def wait_for_map(self, timeout=30):
        """The time a top-level window was mapped (as this process learns it) and its id."""
        import select
        deadline = time.monotonic() + timeout
        event = _Event()
        while True:
            while self.x11.XPending(self.display) > 0:
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.map.override_redirect:
                    return time.monotonic(), event.map.window
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no window was mapped")
            select.select([self.x11.XConnectionNumber(self.display)], [], [], left)

    def forget_events(self):
        event = _Event()
        while self.x11.XPending(self.display) > 0:
            self.x11.XNextEvent(self.display, ctypes.byref(event))

    def focus(self, window):
        self.x11.XSetInputFocus(self.display, window, POINTER_ROOT, 0)
        self.x11.XSync(self.display, 0)

    def unfocus(self):
        """Keyboard focus to the root window and the pointer to a corner, away from the program."""
        self.x11.XWarpPointer(self.display, 0, self.root, 0, 0, 0, 0, 1279, 1023)
        self.focus(self.root)

    def stop(self):
        self.process.terminate()
        self.process.wait()


def cpu_ns(pid):
    """CPU time of every thread of a process so far, in nanoseconds."""
    total = 0
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def wakeups(pid):
    """How often the main (message) thread went to sleep voluntarily so far."""
    for line in pathlib.Path(f"/proc/{pid}/task/{pid}/status").read_text().splitlines():
        if line.startswith("voluntary_ctxt_switches:"):
            return int(line.split()[1])
    return 0


def measure(pids, seconds):
    """Share of one core per process and message-thread wake-ups per second of the first."""
    start = time.monotonic()
    cpu = [cpu_ns(p) for p in pids]
    woke = wakeups(pids[0])
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    shares = [(cpu_ns(p) - c) / (elapsed * 1e9) for p, c in zip(pids, cpu)]
    return shares, (wakeups(pids[0]) - woke) / elapsed


class Run:
    def __init__(self, program, xserver, home, env=None):
        self.xserver = xserver
        self.app = Librarian(program, home=home, env=dict({"DISPLAY": xserver.name}, **(env or {})))
        self.app.without_reception_at_startup()

    def start(self):
        self.xserver.forget_events()
        began = time.monotonic()
        self.app.start()
        mapped, self.window = self.xserver.wait_for_map()
        return (mapped - began) * 1000

    def stop(self):
        self.app.quit()


def report(label, shares, rate, peer=None):
    text = f"{label:<44} {shares[0] * 100:6.2f} % of a core   {rate:7.1f} wake-ups/s"
    if peer is not None:
        text += f"   jack_midi_dump {shares[1] * 100:6.2f} %   ratio {shares[0] / shares[1]:5.2f}"
    print(text, flush=True)


def jack_comparison(args, xserver, scratch, home):
    jack = JackServer(scratch)
    jack.start()
    try:
        peer = start_child(["jack_midi_dump"], env=jack.environment, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        jack.children.append(type("Child", (), {"stop": lambda self: (peer.terminate(), peer.wait())})())
        wait_until(lambda: any(not p.startswith("system:") for p in jack.ports()), 20,
                   message="jack_midi_dump's port")
        environment = {k: v for k, v in jack.environment.items() if k.startswith("JACK")}
        times = []
        for launch in range(args.launches):
            run = Run(args.program, xserver, home, environment)
            times.append(run.start())
            run.stop()
        if times:
            print(f"launch to window mapped with a JACK server, {len(times)} launches: median "
                  f"{statistics.median(times):7.1f} ms  min {min(times):7.1f}  max {max(times):7.1f}", flush=True)
        run = Run(args.program, xserver, home, environment)
        run.start()
        time.sleep(3)
        xserver.unfocus()
        report("idle with JACK, window unfocused", *measure([run.app.process.pid, peer.pid], args.seconds),
               peer=True)
        run.stop()
    finally:
        jack.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--launches", type=int, default=11)
    parser.add_argument("--jack-only", action="store_true", help="only the comparison on a JACK server")
    args = parser.parse_args()

    xserver = XServer()
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="zundra-idle-bench-"))
    no_server = {"JACK_DEFAULT_SERVER": "zundra-idle-bench-no-server", "JACK_NO_START_SERVER": "1"}
    try:
        home = scratch / "home"
        home.mkdir()
        times = []
        for launch in range(0 if args.jack_only else args.launches):
            run = Run(args.program, xserver, home, no_server)
            times.append(run.start())
            run.stop()
        if args.jack_only:
            return jack_comparison(args, xserver, scratch, home)
        print(f"launch to window mapped, first launch (caches filled): {times[0]:7.1f} ms")
        later = times[1:] or times
        print(f"launch to window mapped, {len(later)} later launches: median {statistics.median(later):7.1f} ms"
              f"  min {min(later):7.1f}  max {max(later):7.1f}", flush=True)

        run = Run(args.program, xserver, home, no_server)
        run.start()
        time.sleep(3)  # the device search at start-up ends after 1.5 s
        pid = run.app.process.pid
        xserver.focus(run.window)
        report("idle, no MIDI server, window focused", *measure([pid], args.seconds))
        xserver.unfocus()
        report("idle, no MIDI server, window unfocused", *measure([pid], args.seconds))

        xserver.focus(run.window)
        time.sleep(0.5)
        xserver.forget_events()
        subprocess.run(["xdotool", "key", "ctrl+comma"], env=dict(os.environ, DISPLAY=xserver.name), check=True)
        _, dialog = xserver.wait_for_map()
        time.sleep(1)
        report("modal box up, focused", *measure([pid], args.seconds))
        xserver.unfocus()
        report("modal box up, unfocused", *measure([pid], args.seconds))
        xserver.focus(dialog)
        subprocess.run(["xdotool", "key", "Escape"], env=dict(os.environ, DISPLAY=xserver.name), check=True)
        run.stop()

        jack_comparison(args, xserver, scratch, home)
    finally:
        xserver.stop()
        subprocess.run(["rm", "-rf", str(scratch)])


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
