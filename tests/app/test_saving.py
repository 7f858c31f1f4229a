#!/usr/bin/env python3
"""Save Program and Save Preset, driven with real input events: when the extension the program
adds makes the chosen name point at a file that exists, the user is asked before it is
replaced. Cancel keeps the old file byte for byte; OK replaces it."""
import pathlib
import subprocess
import sys
import time
import unittest

from apptest import Librarian
from desktop import Desktop, xdotool
from instrument import wait_until

EXECUTABLE = sys.argv.pop(1)
ZDRTOOL = sys.argv.pop(1)
SCREENSHOTS = pathlib.Path(sys.argv.pop(1))

MENU_BAR_HEIGHT = 20
FILE_MENU = (18, MENU_BAR_HEIGHT // 2)
# Items of the File menu in developer mode, from its top: New, Open, Save, Save As, a separator,
# Load Program, Save Program, a separator, four imports, a separator, four exports, a separator,
# Import Collection, Export Collection, a separator, Save Preset.
MENU_ITEM_HEIGHT = 21
MENU_SEPARATOR_HEIGHT = 10
SAVE_PROGRAM_ROW = (5, 1)  # (items above it, separators above it)
SAVE_PRESET_ROW = (16, 5)
# The replace question (an OK/Cancel alert of one line): its buttons' centres.
ALERT_OK = (312 + 44, 61 + 12)
ALERT_CANCEL = (208 + 44, 61 + 12)
PRESET_INFORMATION_OK = (272 + 39, 320 + 12)


class ReplaceQuestion(unittest.TestCase):
    def setUp(self):
        self.app = Librarian(EXECUTABLE)
        self.addCleanup(self.app.kill)
        folder = self.app.without_reception_at_startup()
        # Developer mode shows Save Preset.
        (folder / "DeveloperMode_47263.txt").write_text("")
        self.documents = self.app.home / "Documents"
        self.documents.mkdir()
        self.app.start()
        self.desktop = Desktop(self.app, SCREENSHOTS)
        self.window = self.desktop.wait_for_window("Zundra QX Librarian", exact=False)
        self.desktop.wait_for_only_window(self.window)
        self.addCleanup(self.quit)

    def quit(self):
        self.assertEqual(self.app.quit(timeout=60), 0, self.app.read_stderr())

    def screenshot(self, name):
        return self.desktop.screenshot(f"saving-{self._testMethodName}-{name}")

    # -- steps a user takes --------------------------------------------------------------
    def choose_menu_item(self, row):
        items, separators = row
        y = MENU_ITEM_HEIGHT * items + MENU_SEPARATOR_HEIGHT * separators + 12

        def popup():
            for window, name in self.desktop.visible_windows():
                if window != self.window and name == "menu":
                    return window
            return None

        # The framework closes a pop-up menu at once while none of the program's windows has
        # the focus; with no window manager here, nothing gives it the focus but us. A first
        # click on the menu bar right after start-up is now and then not answered with a menu
        # (see the report of this test's issue); like a user, click again.
        menu = None
        for attempt in range(3):
            self.desktop.focus(self.window)
            self.desktop.click(self.window, *FILE_MENU)
            try:
                menu = wait_until(popup, 5, interval=0.1, message="the File menu")
                break
            except AssertionError:
                self.screenshot(f"no-menu-{attempt}")
        self.assertIsNotNone(menu, "the File menu never opened")

        # Like a hand on the mouse: onto the item, then press. A press right as the menu opens
        # is taken as the end of the click that opened it.
        self.desktop.move(menu, 60, y)
        time.sleep(0.5)
        xdotool("click", 1)

    def choose_file(self, title, path):
        """Types a full path into the framework's chooser and confirms it."""
        if not self.desktop.choose_file(title, path):
            self.screenshot("file-chooser-stuck")
            raise AssertionError(f"the file chooser '{title}' did not accept {path}")

    def answer_replace_question(self, title, answer):
        question = self.desktop.wait_for_window(title)
        self.screenshot(f"question-{answer}")
        self.desktop.click(question, *(ALERT_OK if answer == "ok" else ALERT_CANCEL))
        self.desktop.wait_for_window_gone(question)

    def zdrtool_info(self, path):
        return subprocess.run([ZDRTOOL, "info", str(path)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=60)

    # -- the cases -----------------------------------------------------------------------
    def test_save_program_asks_before_replacing_the_file_the_extension_names(self):
        existing = self.documents / "Lead.zdrprog"
        old = b"the user's own file, not a program"
        existing.write_bytes(old)
        # Slot A1 is selected from the start.

        # Cancel: nothing written, nothing else left behind.
        self.choose_menu_item(SAVE_PROGRAM_ROW)
        self.choose_file("Save Program", self.documents / "Lead")
        self.answer_replace_question("Save Program", "cancel")
        self.desktop.wait_for_only_window(self.window)
        self.assertEqual(existing.read_bytes(), old)
        self.assertEqual(sorted(p.name for p in self.documents.iterdir()), ["Lead.zdrprog"])

        # OK: the program replaces it.
        self.choose_menu_item(SAVE_PROGRAM_ROW)
        self.choose_file("Save Program", self.documents / "Lead")
        self.answer_replace_question("Save Program", "ok")
        self.desktop.wait_for_only_window(self.window)
        info = wait_until(lambda: (r := self.zdrtool_info(existing)).returncode == 0 and r, 30, message="a program file")
        self.assertIn("Kind:      program file", info.stdout)
        self.assertEqual(sorted(p.name for p in self.documents.iterdir()), ["Lead.zdrprog"])

    def test_save_preset_asks_before_replacing_the_file_the_extension_names(self):
        existing = self.documents / "Set.zdrpreset"
        old = b"an older preset file"
        existing.write_bytes(old)

        self.choose_menu_item(SAVE_PRESET_ROW)
        self.choose_file("Save Preset", self.documents / "Set")
        self.answer_replace_question("Save Preset", "cancel")
        self.desktop.wait_for_only_window(self.window)
        self.assertEqual(existing.read_bytes(), old)

        self.choose_menu_item(SAVE_PRESET_ROW)
        self.choose_file("Save Preset", self.documents / "Set")
        self.answer_replace_question("Save Preset", "ok")
        information = self.desktop.wait_for_window("Preset Information")
        # A click that lands while the new dialog is still being put up (the sanitizer build is
        # slow) goes nowhere; like a user, click OK again until the dialog is gone.
        for attempt in range(3):
            self.desktop.click(information, *PRESET_INFORMATION_OK)
            try:
                self.desktop.wait_for_window_gone(information, timeout=10)
                break
            except AssertionError:
                self.screenshot(f"information-still-open-{attempt}")
        self.desktop.wait_for_only_window(self.window)
        info = wait_until(lambda: (r := self.zdrtool_info(existing)).returncode == 0 and r, 30, message="a preset file")
        self.assertIn("Kind:      preset file", info.stdout)
        self.assertEqual(sorted(p.name for p in self.documents.iterdir()), ["Set.zdrpreset"])

    def test_the_chooser_opens_in_the_home_folder_then_where_the_last_file_went(self):
        # A bare name is saved in the folder the chooser shows: first the home folder, not the
        # folder the program was started from; later the folder of the last file chosen.
        self.desktop.key(self.window, "ctrl+shift+s")
        self.choose_file("Save Library", "First")
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - First.zdrlib")
        self.assertTrue((self.app.home / "First.zdrlib").is_file())

        self.desktop.key(self.window, "ctrl+shift+s")
        self.choose_file("Save Library", self.documents / "Second")
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - Second.zdrlib")

        self.desktop.key(self.window, "ctrl+shift+s")
        self.choose_file("Save Library", "Third")
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - Third.zdrlib")
        self.assertEqual(sorted(p.name for p in self.documents.iterdir()), ["Second.zdrlib", "Third.zdrlib"])


if __name__ == "__main__":
    unittest.main()
