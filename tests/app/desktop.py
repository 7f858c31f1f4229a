"""Drives the program's windows with real X input events through xdotool, as a user would.

Under Xvfb there is no window manager: windows have no frames, a window's position is the
position of its content, and focus goes where XSetInputFocus puts it. Every step polls for
its outcome instead of sleeping for a fixed time."""
import ctypes
import os
import pathlib
import subprocess
import time

from instrument import wait_until


# The Option menu's title in the Japanese menu bar (File, Edit, View and MIDI before it), in
# window coordinates.
OPTION_MENU_JAPANESE = (60 + 40 + 40 + 80 + 25, 10)
# The preferences dialog's OK button, in the dialog's content coordinates.
PREFERENCES_OK = (432 + 47, 564 + 12)


def xdotool(*args, check=True, timeout=30):
    result = subprocess.run(["xdotool", *[str(a) for a in args]], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr}")
    return result.stdout


def xdotool_values(command, *args):
    """The NAME=value lines of an xdotool command run with --shell, as integers."""
    lines = xdotool(command, "--shell", *args).split()
    return {name: int(value) for name, value in (line.split("=") for line in lines)}


class Desktop:
    """The windows of one running program (found by its process id)."""

    def __init__(self, app, screenshot_folder):
        self.app = app
        self.screenshot_folder = pathlib.Path(screenshot_folder)
        self.screenshot_folder.mkdir(parents=True, exist_ok=True)

    # -- windows ---------------------------------------------------------------------------
    def visible_windows(self):
        """(id, title) of every visible window of the program."""
        found = xdotool("search", "--all", "--onlyvisible", "--pid", self.app.process.pid, "--name", ".*",
                        check=False).split()
        windows = []
        for window in found:
            name = subprocess.run(["xdotool", "getwindowname", window], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, timeout=30)
            if name.returncode == 0:
                windows.append((window, name.stdout.rstrip("\n")))
        return windows

    def wait_for_window(self, title, timeout=60, exact=True):
        """The id of a visible window whose title is (or, not exact, contains) the text."""
        def find():
            self._check_running()
            for window, name in self.visible_windows():
                if name == title or (not exact and title in name):
                    return window
            return None
        return wait_until(find, timeout, interval=0.2, message=f"a window titled '{title}'")

    def wait_for_window_gone(self, window, timeout=60):
        def gone():
            self._check_running()
            return all(w != window for w, _ in self.visible_windows())
        wait_until(gone, timeout, interval=0.2, message=f"window {window} to close")

    def wait_for_only_window(self, main_window, timeout=120):
        """Waits until the main window is the program's only visible window (dialogs closed)."""
        def alone():
            self._check_running()
            # Untitled windows (a tooltip) do not count as dialogs.
            return [w for w, name in self.visible_windows() if name] == [main_window]
        wait_until(alone, timeout, interval=0.2,
                   message=f"the dialogs to close (open: {self.visible_windows()})")

    def title(self, window):
        return xdotool("getwindowname", window).rstrip("\n")

    def wait_for_title(self, window, title, timeout=60):
        wait_until(lambda: self._check_running() or self.title(window) == title, timeout, interval=0.1,
                   message=f"the title '{title}' (now '{self.title(window)}')")

    def geometry(self, window):
        """x, y, width, height of the window's content on the screen."""
        values = xdotool_values("getwindowgeometry", window)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def _check_running(self):
        if self.app.process.poll() is not None:
            raise AssertionError(f"the program ended with {self.app.process.returncode}: {self.app.read_stderr()}")
        return False

    # -- input -----------------------------------------------------------------------------
    def focus(self, window, attempts=20):
        """Gives the window the keyboard focus, trying again while the server has not moved it."""
        for _ in range(attempts):
            xdotool("windowfocus", "--sync", window, check=False, timeout=10)
            if xdotool("getwindowfocus", check=False).strip() == str(window):
                return
            time.sleep(0.2)
        raise AssertionError(f"window {window} never took the keyboard focus")

    def key(self, window, *keys):
        self.focus(window)
        xdotool("key", "--clearmodifiers", "--delay", 60, *keys)

    def type_text(self, window, text):
        self.focus(window)
        xdotool("type", "--clearmodifiers", "--delay", 40, text)

    def move(self, window, x, y):
        """Moves the pointer to (x, y) in the window's content."""
        left, top, _, _ = self.geometry(window)
        # xdotool's --sync waits for a motion event, which never comes (it gives up after 15 s)
        # when the pointer is there already, as it is for a dialog that opens where the last
        # one was.
        here = xdotool_values("getmouselocation")
        if (here["X"], here["Y"]) != (left + x, top + y):
            xdotool("mousemove", "--sync", left + x, top + y)

    def click(self, window, x, y, repeat=1, button=1):
        self.move(window, x, y)
        xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def drag(self, window, start, end, modifier=None, steps=12):
        """Presses the left button at start, moves in small steps to end and releases there."""
        self.move(window, *start)
        if modifier:
            xdotool("keydown", modifier)
        try:
            xdotool("mousedown", 1)
            time.sleep(0.1)
            for i in range(1, steps + 1):
                x = start[0] + (end[0] - start[0]) * i // steps
                y = start[1] + (end[1] - start[1]) * i // steps
                self.move(window, x, y)
                time.sleep(0.05)
            time.sleep(0.2)
            xdotool("mouseup", 1)
        finally:
            if modifier:
                xdotool("keyup", modifier)

    def drag_between(self, source, start, target, end, steps=16):
        """Presses the left button at start in one window and releases it at end in another."""
        sx, sy, _, _ = self.geometry(source)
        tx, ty, _, _ = self.geometry(target)
        begin = (sx + start[0], sy + start[1])
        finish = (tx + end[0], ty + end[1])
        xdotool("mousemove", "--sync", *begin)
        xdotool("mousedown", 1)
        try:
            time.sleep(0.1)
            for i in range(1, steps + 1):
                xdotool("mousemove", "--sync", begin[0] + (finish[0] - begin[0]) * i // steps,
                        begin[1] + (finish[1] - begin[1]) * i // steps)
                time.sleep(0.05)
            time.sleep(0.2)
        finally:
            xdotool("mouseup", 1)

    def close(self, window):
        """Asks the window to close, as a window manager does when its close button is pressed
        (the test display has no window manager to draw one): WM_DELETE_WINDOW. The program
        must have been started while a WindowManagerAtoms was open."""
        close_window(int(window))

    # -- pictures --------------------------------------------------------------------------
    def choose_file(self, title, path, timeout=60):
        """Answers the framework's own file chooser titled `title` with a full path typed into its
        file name box; False when the chooser would not take it."""
        dialog = self.wait_for_window(title, timeout=timeout)
        # The file name box runs along the bottom, above the buttons. Click into it, replace what
        # it holds with the path and confirm: with a folder in the path the first Return moves
        # the chooser into that folder and the next one accepts the file. The program takes the
        # keys in order, so both go at once; more follow only if the chooser stays.
        _, _, width, height = self.geometry(dialog)
        self.click(dialog, width // 2, height - 63)
        self.key(dialog, "ctrl+a")
        self.type_text(dialog, str(path))
        self.key(dialog, "Return")
        if "/" in str(path):
            self.key(dialog, "Return")
        for _ in range(5):
            try:
                self.wait_for_window_gone(dialog, timeout=5)
                return True
            except AssertionError:
                self.key(dialog, "Return")
        return False

    def capture(self, window, x, y, width, height):
        """The pixels of a rectangle of the window's content, as bytes (empty once the window is gone)."""
        result = subprocess.run(f"xwd -id {window} -silent | convert xwd:- -crop {width}x{height}+{x}+{y} rgb:-",
                                shell=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        return result.stdout if result.returncode == 0 else b""

    def screenshot(self, name):
        path = self.screenshot_folder / f"{name}.png"
        subprocess.run(f"xwd -root -silent | convert xwd:- '{path}'", shell=True, check=True, timeout=60)
        return path


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _x11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def _open_display(x11):
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise AssertionError("cannot open the test display")
    return display


class WindowManagerAtoms:
    """Makes the atoms a window manager brings along, and keeps them. The framework looks
    them up only if they exist when it starts, so on a bare test display a program started
    before they exist never understands a request to close one of its windows. The display
    forgets its atoms when its last client leaves, so this connection stays open until close()."""

    def __init__(self):
        self.x11 = _x11()
        self.display = _open_display(self.x11)
        for name in (b"WM_PROTOCOLS", b"WM_DELETE_WINDOW"):
            self.x11.XInternAtom(self.display, name, 0)
        self.x11.XFlush(self.display)

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None


def close_window(window):
    """Sends WM_PROTOCOLS / WM_DELETE_WINDOW to a window on the test display."""
    x11 = _x11()
    display = _open_display(x11)
    try:
        event = _Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise AssertionError(f"could not send WM_DELETE_WINDOW to {window}")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
