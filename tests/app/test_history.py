#!/usr/bin/env python3
"""The instrument's history in the real program, driven by X input events: the start-up reception
is kept as a snapshot; the history tab lists it; "Compare with Current..." opens the compare
window, whose "Restore Selected" brings two renamed programs back as one undoable step, and whose
rows drag onto the table as programs of a library file do."""
import unittest

from desktop import WindowManagerAtoms, xdotool
from instrument import wait_until, zdrtool_names
from librarian_session import (APPLICATION_NAME, HEADER_HEIGHT, MENU_BAR_HEIGHT, MODIFIED, NAME_COLUMN_X, UNTITLED,
                               Session, take_programs)

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()

EMU_NAMES = [f"EMU {'A' if slot < 7 else 'B'}{slot % 7 + 1}" for slot in range(14)]

# The left pane's tabs below its search field, and the history rows (content coordinates of
# the main window).
PANE_TOP = MENU_BAR_HEIGHT + HEADER_HEIGHT
HISTORY_TAB = (94 + 45, PANE_TOP + 24 + 12)
HISTORY_ROW_X = 60


def history_row_y(row):
    return PANE_TOP + 24 + 24 + row * 20 + 10


# The compare window's content: the slot table from (8, 8) with a 24-pixel header and 22-pixel
# rows, the check boxes in its first column; "Restore Selected" at the bottom right.
def compare_row(row, x=8 + 14):
    return (x, 8 + 24 + row * 22 + 11)


COMPARE_THEN_X = 8 + 28 + 48 + 60
RESTORE = (640 - 8 - 100, 560 - 8 - 14)


class History(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.folder = self.session.folder
        self.emulator = self.session.start_emulator(self.folder / "instrument.state")
        self.addCleanup(WindowManagerAtoms().close)

    def rename(self, row, name):
        s = self.session
        s.desktop.click(self.window, NAME_COLUMN_X, s.row_y(row), repeat=2)
        s.desktop.key(self.window, "ctrl+a")
        s.desktop.type_text(self.window, name)
        s.desktop.key(self.window, "Return")

    def saved_names(self, expected, message):
        """Saves with Ctrl+S and waits until the file holds the expected names."""
        s = self.session
        s.desktop.key(self.window, "ctrl+s")
        wait_until(lambda: self.saved.exists() and zdrtool_names(ZDRTOOL, self.saved) == expected, 60, message=message)

    def test_the_reception_is_kept_compared_and_restored(self):
        s = self.session
        history = s.home / ".local" / "share" / "zundra-qx-librarian" / "history"
        self.window = s.start_librarian(preferences={"MainWindowPositionX": 0, "MainWindowPositionY": 0})
        s.desktop.wait_for_title(self.window, UNTITLED + MODIFIED, timeout=120)
        s.desktop.wait_for_only_window(self.window)
        snapshots = wait_until(lambda: list(history.glob("* received.zdrlib")), 30, message="the snapshot of the reception")
        self.assertEqual(len(snapshots), 1)
        self.assertEqual(zdrtool_names(ZDRTOOL, snapshots[0]), EMU_NAMES)

        self.rename(0, "Changed One")
        self.rename(1, "Changed Two")
        changed = ["Changed One", "Changed Two"] + EMU_NAMES[2:]

        # The history tab lists the snapshot; its menu opens the comparison.
        s.desktop.click(self.window, *HISTORY_TAB)
        s.screenshot("history")
        s.desktop.click(self.window, HISTORY_ROW_X, history_row_y(0), button=3)
        # The menu opens under the pointer, its first item highlighted; the keys take it to the second.
        xdotool("key", "--delay", 60, "Down", "Return")
        compare = s.desktop.wait_for_window("Compare with Current", exact=False)
        s.screenshot("compare")

        # A1 and A2 checked and restored; the saved library shows them back.
        s.desktop.click(compare, *compare_row(0))
        s.desktop.click(compare, *compare_row(1))
        s.desktop.click(compare, *RESTORE)
        self.saved = self.folder / "Restored.zdrlib"
        s.desktop.key(self.window, "ctrl+s")
        s.choose_file("Save Library", self.saved)
        s.desktop.wait_for_title(self.window, f"{APPLICATION_NAME} - Restored.zdrlib")
        self.assertEqual(zdrtool_names(ZDRTOOL, self.saved), EMU_NAMES)
        s.screenshot("restored")

        # One undo takes back both.
        s.desktop.key(self.window, "ctrl+z")
        self.saved_names(changed, "the undone restore in the saved file")

        # A3 of the snapshot dragged onto A1 replaces A1.
        s.desktop.drag_between(compare, compare_row(2, COMPARE_THEN_X), self.window, (NAME_COLUMN_X, s.row_y(0)))
        wait_until(lambda: len(s.desktop.visible_windows()) == 2, 20, message="the drag image to go")
        self.saved_names(["EMU A3"] + changed[1:], "the dragged program in the saved file")

        s.desktop.close(compare)
        s.desktop.wait_for_window_gone(compare)
        s.quit()


if __name__ == "__main__":
    unittest.main()
