#!/usr/bin/env python3
"""Marks in the real program, driven by X key events: two rows selected, F, 4, then T with "bass"
and Return mark both sounds in the collection; the command-line tool sees the marks on the same
sounds in another file (the history's snapshot of the reception) and finds exactly them with
tag:bass; three Ctrl+Z take the marks away again."""
import subprocess
import unittest

from desktop import WindowManagerAtoms, xdotool
from instrument import wait_until
from librarian_session import MODIFIED, SLOT_COLUMN_X, UNTITLED, Session, take_programs

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()


class Collection(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.session.start_emulator(self.session.folder / "instrument.state")
        self.addCleanup(WindowManagerAtoms().close)

    def zdrtool(self, *args):
        s = self.session
        # The window's own environment: the same collection, index and history.
        result = subprocess.run([ZDRTOOL, *map(str, args)], env=s.app.environment,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def marks_of(self, snapshot):
        """Each slot's marks as zdrtool prints them: {"A1": "favourite rating 4 #bass", ...}."""
        rows = {}
        for line in self.zdrtool("mark", snapshot).splitlines():
            slot, rest = line[:6].strip(), line[24:].strip()
            rows[slot] = rest
        return rows

    def test_keys_mark_two_sounds_that_search_finds_and_undo_takes_back(self):
        s = self.session
        history = s.home / ".local" / "share" / "zundra-qx-librarian" / "history"
        window = s.start_librarian(preferences={"MainWindowPositionX": 0, "MainWindowPositionY": 0})
        s.desktop.wait_for_title(window, UNTITLED + MODIFIED, timeout=120)
        s.desktop.wait_for_only_window(window)
        snapshot = wait_until(lambda: next(iter(history.glob("* received.zdrlib")), None), 30,
                              message="the snapshot of the reception")

        # A2 and A3 selected by the mouse, then the marking keys.
        s.desktop.click(window, SLOT_COLUMN_X, s.row_y(1))
        xdotool("keydown", "ctrl")
        s.desktop.click(window, SLOT_COLUMN_X, s.row_y(2))
        xdotool("keyup", "ctrl")
        s.desktop.key(window, "f")
        s.desktop.key(window, "4")
        s.desktop.key(window, "t")
        # The palette is a window of its own with the focus: the keys go straight to it.
        wait_until(lambda: len(s.desktop.visible_windows()) == 2, 10, message="the tag palette")
        xdotool("type", "--delay", 40, "bass")
        s.screenshot("tag-palette")
        xdotool("key", "Return")

        marked = "favourite rating 4 #bass"
        wait_until(lambda: self.marks_of(snapshot).get("A3") == marked, 20, message="the marks in the collection")
        marks = self.marks_of(snapshot)
        self.assertEqual([marks[slot] for slot in ("A1", "A2", "A3", "A4")], ["-", marked, marked, "-"])
        s.screenshot("marked")

        # The search finds the two sounds in the snapshot the index holds (brought up to date here:
        # the history folder did not exist when the window started watching).
        self.zdrtool("index")

        def found():
            out = self.zdrtool("search", "tag:bass")
            return sorted({line.split()[1] for line in out.splitlines() if line.startswith("EMU")})
        wait_until(lambda: found() == ["A2", "A3"], 60, message="zdrtool search tag:bass to list the two sounds")

        # Each Ctrl+Z takes one step back: the tag, the rating, the favourite.
        for _ in range(3):
            s.desktop.key(window, "ctrl+z")
        wait_until(lambda: set(self.marks_of(snapshot).values()) == {"-"}, 20, message="the marks undone")
        s.quit()


if __name__ == "__main__":
    unittest.main()
