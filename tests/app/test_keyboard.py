#!/usr/bin/env python3
"""The keys of a desktop program, typed as a user types them (xdotool, one program run): a menu
shortcut works while the search field has the focus, Escape cancels a dialog and closes a window
that is not one, Ctrl+W closes the front window, Return presses a dialog's default button, F2
opens the selected slot's name, and the built-in Save As chooser takes a name at once."""
import pathlib
import subprocess
import sys
import tempfile
import time
import unittest

from apptest import Librarian
from desktop import Desktop, xdotool
from instrument import wait_until, zdrtool_names

EXECUTABLE, ZDRTOOL, SCREENSHOTS = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
del sys.argv[1:4]

MENU_BAR_HEIGHT = 20
EDIT_MENU_X = 52  # the middle of "Edit", right of "File"
MENU_ITEM_HEIGHT = 21
MENU_SEPARATOR_HEIGHT = 10
FIND_DUPLICATES_ROW = (8, 2)  # items above it, separators above it

# Keys that a dialog window passes on to its default button, or that close a window, take a
# moment to arrive; every step polls for its outcome.


class Keyboard(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="zundra-keys-"))
        (self.folder / "home").mkdir()
        self.app = Librarian(EXECUTABLE, home=self.folder / "home")
        self.addCleanup(self.app.kill)
        self.app.without_reception_at_startup()
        self.app.start()
        self.desktop = Desktop(self.app, SCREENSHOTS)
        self.window = self.desktop.wait_for_window("Zundra QX Librarian - ", exact=False)
        self.desktop.wait_for_only_window(self.window)

    def dialog(self, title):
        return self.desktop.wait_for_window(title)

    def open_duplicates(self):
        """Edit > Find Duplicates with the pointer: the one way in that has no key."""
        items, separators = FIND_DUPLICATES_ROW

        def popup():
            for window, name in self.desktop.visible_windows():
                if window != self.window and name == "menu":
                    return window
            return None

        for _ in range(3):
            self.desktop.focus(self.window)
            self.desktop.click(self.window, EDIT_MENU_X, MENU_BAR_HEIGHT // 2)
            try:
                menu = wait_until(popup, 5, interval=0.1, message="the Edit menu")
                break
            except AssertionError:
                continue
        self.desktop.move(menu, 60, MENU_ITEM_HEIGHT * items + MENU_SEPARATOR_HEIGHT * separators + 12)
        time.sleep(0.5)
        xdotool("click", 1)
        return self.dialog("Duplicates")

    def test_keys(self):
        d = self.desktop
        title = d.title(self.window)

        # Ctrl+, in the search field opens the preferences instead of typing a comma; Tab moves
        # on from the button that has the focus and Escape cancels.
        d.key(self.window, "ctrl+f")
        d.type_text(self.window, "ab")
        d.key(self.window, "ctrl+comma")
        preferences = self.dialog("Preferences")
        d.key(preferences, "Tab")
        d.screenshot("keys-preferences-focus")
        d.key(preferences, "Escape")
        d.wait_for_only_window(self.window)

        # Escape and Ctrl+W close a window that is not a dialog.
        for key in ("Escape", "ctrl+w"):
            duplicates = self.open_duplicates()
            d.key(duplicates, key)
            d.wait_for_window_gone(duplicates)

        # F2 opens the name of the selected slot (A1, selected from the start), also from the
        # search field, which still has the focus.
        d.key(self.window, "F2")
        d.key(self.window, "ctrl+a")
        d.type_text(self.window, "Keys")
        d.key(self.window, "Return")
        d.wait_for_title(self.window, title + " (Modified)")

        # Save As: the chooser (opening in the home folder) has the focus in its name field, so a
        # typed name and Return save.
        saved = self.app.home / "Typed.zdrlib"
        d.key(self.window, "ctrl+shift+s")
        chooser = self.dialog("Save Library")
        d.screenshot("keys-save-as")
        d.type_text(chooser, saved.name)
        d.key(chooser, "Return")
        wait_until(saved.exists, 30, message="the library saved under the typed name")
        self.assertEqual(zdrtool_names(ZDRTOOL, saved)[0], "Keys")

        # Return presses the write question's default button (OK): the write goes on, and with
        # no instrument here it ends in its report, whose OK Return presses too.
        d.key(self.window, "ctrl+t")
        question = self.dialog("Write to Zundra QX")
        d.screenshot("keys-write-question")
        d.key(question, "Return")
        d.wait_for_window_gone(question)
        report = wait_until(lambda: next((w for w, name in d.visible_windows() if name and w != self.window), None), 60,
                            message="the write's report")
        d.key(report, "Return")
        d.wait_for_only_window(self.window)
        self.assertEqual(self.app.quit(timeout=60), 0, self.app.read_stderr())


if __name__ == "__main__":
    unittest.main()
