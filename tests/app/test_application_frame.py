#!/usr/bin/env python3
"""The program starts, keeps to one instance, leaves its preferences behind, and shows its main
window at its one fixed size from the first frame on, with and without a window manager."""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

from apptest import Librarian
from desktop import OPTION_MENU_JAPANESE, Desktop, WindowManagerAtoms, xdotool
from instrument import wait_until

EXECUTABLE = sys.argv.pop(1)
SCREENSHOTS = pathlib.Path(sys.argv.pop(1))

DEFAULT_PREFERENCES = (
    '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n'
    "<PreferencesData>\r\n"
    '  <MidiPortAutoScan Value="1"/>\r\n'
    '  <AutoReceive Value="1"/>\r\n'
    '  <WarnBeforeWriting Value="1"/>\r\n'
    '  <MidiInPort Value=""/>\r\n'
    '  <MidiOutPort Value=""/>\r\n'
    '  <LastSavedFolder Value=""/>\r\n'
    '  <ShowPresetWindow Value="0"/>\r\n'
    '  <ShowJIGWindow Value="0"/>\r\n'
    '  <ProgramListHeight Value="25"/>\r\n'
)


class ApplicationFrame(unittest.TestCase):
    def setUp(self):
        self.app = Librarian(EXECUTABLE)
        self.addCleanup(self.app.kill)

    def test_first_start_writes_the_defaults_in_order(self):
        self.app.start()
        self.app.wait_for_window()
        self.assertEqual(self.app.quit(), 0)

        text = (self.app.preferences_folder / "PreferencesData.xml").read_bytes().decode("utf-8")
        self.assertTrue(text.startswith(DEFAULT_PREFERENCES), text)
        self.assertTrue(text.endswith("</PreferencesData>\r\n"), text)

    def test_second_launch_hands_its_document_to_the_first(self):
        self.app.start()
        self.app.wait_for_window()

        self.assertEqual(self.app.launch_again("/tmp/My Sounds/Bank.zdrlib"), 0)
        self.app.wait_for_text('Command line from another launch: "/tmp/My Sounds/Bank.zdrlib"')

        self.assertEqual(self.app.quit(), 0)

    def test_existing_values_survive_and_keys_match_without_case(self):
        self.app.preferences_folder.mkdir(parents=True)
        (self.app.preferences_folder / "PreferencesData.xml").write_text(
            '<PreferencesData><autoreceive Value="0"/><Unknown Value="kept"/></PreferencesData>')
        self.app.start()
        self.app.wait_for_window()
        self.assertEqual(self.app.quit(), 0)

        text = (self.app.preferences_folder / "PreferencesData.xml").read_text()
        self.assertIn('<autoreceive Value="0"/>', text)
        self.assertIn('<Unknown Value="kept"/>', text)
        self.assertEqual(text.count("AutoReceive"), 0, "a key found without case is not added again")


class InitializePresets(unittest.TestCase):
    """"Initialize Presets and Quit" names the presets it removes and asks first; they go to the
    desktop's trash, where the user can get them back."""

    TITLE = "プリセットを初期化して終了"

    def setUp(self):
        self.app = Librarian(EXECUTABLE, env={"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8"})
        self.addCleanup(self.app.kill)
        self.app.without_reception_at_startup()
        self.presets = self.app.preferences_folder / "Preset Data"
        self.trash = self.app.home / ".local" / "share" / "Trash"
        self.app.start()
        self.desktop = Desktop(self.app, SCREENSHOTS)
        self.window = self.desktop.wait_for_window("Zundra QX Librarian", exact=False)

    def ask(self, answer):
        """Chooses the Option menu's last item and answers its question ("ok" or "cancel")."""
        def menu():
            return next((w for w, name in self.desktop.visible_windows() if name == "menu"), None)

        def question():
            # The device search at start-up refuses the command while it runs: try again.
            for window, name in self.desktop.visible_windows():
                if name == self.TITLE:
                    return window
                if name == "Zundra QX Librarian":
                    self.desktop.key(window, "Escape")
            return None

        for attempt in range(10):
            self.desktop.move(self.window, 300, 300)
            self.desktop.click(self.window, *OPTION_MENU_JAPANESE)
            try:
                opened = wait_until(menu, 3, message="the Option menu")
            except AssertionError:
                continue
            left, top, width, height = self.desktop.geometry(opened)
            time.sleep(0.3)
            xdotool("mousemove", "--sync", left + width // 2, top + height - 12)
            xdotool("click", 1)
            try:
                dialog = wait_until(question, 5, message="the question")
                break
            except AssertionError:
                continue
        else:
            raise AssertionError("the question never came")
        time.sleep(0.3)
        self.desktop.screenshot(f"initialize-presets-{answer}")
        _, _, _, height = self.desktop.geometry(dialog)
        self.desktop.click(dialog, 312 + 44 if answer == "ok" else 208 + 44, height - 28)

    def test_asks_first_and_moves_the_presets_to_the_trash(self):
        wait_until(lambda: (self.presets / "PresetFileInformation.xml").exists(), 30, message="the factory preset")
        before = sorted(p.name for p in self.presets.iterdir())

        self.ask("cancel")
        time.sleep(1)
        self.assertIsNone(self.app.process.poll(), "Cancel keeps the program running")
        self.assertEqual(sorted(p.name for p in self.presets.iterdir()), before)

        self.ask("ok")
        self.assertEqual(self.app.process.wait(timeout=60), 0, self.app.read_stderr())
        self.assertFalse(self.presets.exists())
        self.assertEqual(sorted(p.name for p in (self.trash / "files" / "Preset Data").iterdir()), before)
        record = (self.trash / "info" / "Preset Data.trashinfo").read_text().splitlines()
        self.assertEqual(record[:2], ["[Trash Info]", "Path=" + urllib.parse.quote(str(self.presets))])
        self.assertRegex(record[2], r"^DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")


WINDOW_SIZE = (940, 511)


def window_state(window):
    """(x, y, width, height) of the window's content and its size limits as the window manager
    reads them ((min, max) or None), or None once the window is gone."""
    info = subprocess.run(["xwininfo", "-id", window], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    hints = subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    if info.returncode != 0 or hints.returncode != 0:
        return None
    value = {key: int(number) for key, number in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info.stdout)}
    limits = re.findall(r"program specified (?:minimum|maximum) size: (\d+) by (\d+)", hints.stdout)
    return ((value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"], value["Height"]),
            tuple((int(w), int(h)) for w, h in limits) or None)


class MainWindowSize(unittest.TestCase):
    """The window is watched from the moment it is mapped until the window manager is told its
    size limits, the last step of start-up: every frame in between has the fixed size."""

    def setUp(self):
        self.app = None
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="zundra-window-size-"))
        # The display resets whenever its last client leaves, refusing connections meanwhile:
        # one connection stays open for the whole test.
        self.connection = wait_until(self.open_connection, 60, message="a connection to the display")
        self.addCleanup(self.connection.close)

    @staticmethod
    def open_connection():
        try:
            return WindowManagerAtoms()
        except AssertionError:
            return None


    def start_and_watch(self, home=None):
        self.app = Librarian(EXECUTABLE, home=home)
        self.addCleanup(self.app.kill)
        self.app.start()
        window = wait_until(lambda: self.visible_main_window(), 60, interval=0.01, message="the main window")
        sizes = []

        def settled():
            state = window_state(window)
            self.assertIsNotNone(state, "the main window went away")
            sizes.append(state[0][2:])
            return state if state[1] else None
        bounds, limits = wait_until(settled, 60, interval=0.01, message="the window's size limits")
        self.assertEqual(set(sizes), {WINDOW_SIZE}, f"sizes seen while the window came up: {sorted(set(sizes))}")
        self.assertEqual(limits, (WINDOW_SIZE, WINDOW_SIZE), "the window manager may not resize it")
        return window, bounds

    def visible_main_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.process.pid),
                                "--name", "^Zundra QX Librarian - "], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True).stdout.split()
        if self.app.process.poll() is not None:
            raise AssertionError(f"the program ended: {self.app.read_stderr()}")
        return found[0] if found else None

    def test_first_start_and_a_stored_position(self):
        _, first = self.start_and_watch()
        self.assertEqual(self.app.quit(), 0)

        # The second start goes where the first one ended, at the same size.
        _, second = self.start_and_watch(home=self.app.home)
        self.assertEqual(second[:2], first[:2])
        self.assertEqual(self.app.quit(), 0)

    def start_window_manager(self):
        log = open(self.folder / "openbox.log", "wb")
        window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=subprocess.STDOUT)

        def stop_window_manager():
            window_manager.terminate()
            window_manager.wait(timeout=30)
        self.addCleanup(stop_window_manager)
        def running():
            if window_manager.poll() is not None:
                raise AssertionError(f"openbox ended: {(self.folder / 'openbox.log').read_text(errors='replace')}")
            return "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], stdout=subprocess.PIPE,
                                                 stderr=subprocess.DEVNULL, text=True).stdout
        wait_until(running, 60, message="the window manager")

    @staticmethod
    def frame_extents(window):
        """left, right, top, bottom of the window manager's frame, once it has framed the window."""
        found = re.findall(r"\d+", subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], stdout=subprocess.PIPE,
                                                 stderr=subprocess.DEVNULL, text=True).stdout)
        return tuple(map(int, found)) if len(found) == 4 else None

    def test_under_a_window_manager_the_place_holds_and_the_window_stays_on_the_screen(self):
        self.start_window_manager()
        screen = tuple(map(int, xdotool("getdisplaygeometry").split()))

        # The frame sits above and left of the content: every start must come back to the
        # place the last one left, not creep down and right by the frame's size.
        window, first = self.start_and_watch()
        for start in range(2):
            self.assertEqual(self.app.quit(), 0)
            window, again = self.start_and_watch(home=self.app.home)
            self.assertEqual(again[:2], first[:2], f"start {start + 2}")
        # A window of one fixed size asks for no maximise button nor maximising (the Motif hints
        # window managers read: functions, then decorations; 0x10 and 0x40 are maximising).
        hints = subprocess.run(["xprop", "-id", window, "_MOTIF_WM_HINTS"], stdout=subprocess.PIPE, text=True).stdout
        flags, functions, decorations = (int(v, 16) for v in re.findall(r"0x[0-9a-f]+", hints)[:3])
        self.assertEqual((functions & 0x10, decorations & 0x40), (0, 0), hints)
        self.assertTrue(functions & 0x20 and decorations & 0x20, f"close and minimise stay: {hints}")
        self.assertEqual(self.app.quit(), 0)

        # A place stored partly off the screen (a smaller monitor since): the whole window, frame
        # and all, comes up on the screen.
        preferences = self.app.preferences_folder / "PreferencesData.xml"
        text = preferences.read_text()
        for key, value in (("MainWindowPositionX", screen[0] - 400), ("MainWindowPositionY", screen[1] - 100)):
            text = re.sub(f'<{key} Value="-?\\d+"/>', f'<{key} Value="{value}"/>', text)
        preferences.write_text(text)
        window, _ = self.start_and_watch(home=self.app.home)

        def on_screen():
            (x, y, width, height), _ = window_state(window)
            extents = self.frame_extents(window)
            if extents is None:
                return None
            left, right, top, bottom = extents
            return (x - left >= 0 and y - top >= 0 and x + width + right <= screen[0]
                    and y + height + bottom <= screen[1])
        wait_until(on_screen, 30, message="the window fully on the screen")
        self.assertEqual(self.app.quit(), 0)

    def test_under_a_window_manager(self):
        self.start_window_manager()
        window, bounds = self.start_and_watch()
        # A request for another size, as dragging the frame or maximising makes, is refused. The
        # window manager handles requests in order: once the move that follows it shows, the
        # resize request has been dealt with too.
        subprocess.run(["xdotool", "windowsize", window, "1100", "700"], check=True)
        subprocess.run(["xdotool", "windowmove", window, "20", "30"], check=True)
        moved = wait_until(lambda: (window_state(window) or [None])[0] if (window_state(window) or [(bounds,)])[0][:2]
                           != bounds[:2] else None, 60, message="the window to move")
        self.assertEqual(moved[2:], WINDOW_SIZE)
        self.assertEqual(self.app.quit(), 0)


if __name__ == "__main__":
    unittest.main()
