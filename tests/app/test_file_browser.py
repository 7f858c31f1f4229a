#!/usr/bin/env python3
"""The program file browser in the left pane, driven with real input events: a double-click
opens a library file, a program row dragged from under a library file replaces one slot as
one undoable step, and slots dragged from the table onto a folder are saved there and show
up in the tree."""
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
SAVE_TOOL = sys.argv.pop(1)
SCREENSHOTS = pathlib.Path(sys.argv.pop(1))

MENU_BAR_HEIGHT = 20
HEADER_HEIGHT = 85
# The tree sits 4 pixels into the left pane, below the search field (24) and the tabs (24); its
# rows are 22 high.
TREE_TOP = MENU_BAR_HEIGHT + HEADER_HEIGHT + 24 + 24
TREE_ROW_HEIGHT = 22
# Rows the tree has room for in the window's first size.
TREE_ROWS_SHOWN = 15
TREE_TEXT_X = 150
# A point of each row right of any name and left of the scroll bar, where only the row's own
# background is drawn.
TREE_BACKGROUND_X = 245
TREE_ROW_COLOURS = {"202020", "101010", "3D4A57"}
TABLE_LEFT = 281
TABLE_TOP = MENU_BAR_HEIGHT + HEADER_HEIGHT + 28
SLOT_COLUMN_X = TABLE_LEFT + 24
NAME_COLUMN_X = TABLE_LEFT + 48 + 60
TABLE_ROW_HEIGHT = 25
UNTITLED = "Zundra QX Librarian - Untitled"


def tree_y(row):
    return TREE_TOP + row * TREE_ROW_HEIGHT + TREE_ROW_HEIGHT // 2


def table_y(row):
    return TABLE_TOP + row * TABLE_ROW_HEIGHT + TABLE_ROW_HEIGHT // 2


class FileBrowser(unittest.TestCase):
    def setUp(self):
        self.app = Librarian(EXECUTABLE)
        self.addCleanup(self.app.kill)
        self.app.without_reception_at_startup()
        self.banks = self.app.home / "Banks"
        self.saved = self.app.home / "Saved"
        self.banks.mkdir()
        self.saved.mkdir()
        self.live = self.banks / "Live.zdrlib"
        self.sounds = self.banks / "Sounds.zdrlib"
        self.make(self.live, "Intro", "Verse", "Chorus", "Bridge")
        self.make(self.sounds, "Alpha", "Beta", "Gamma")
        self.desktop = Desktop(self.app, SCREENSHOTS)

    def start(self, *args):
        self.app.args = [str(a) for a in args]
        self.app.start()
        self.window = self.desktop.wait_for_window("Zundra QX Librarian", exact=False)
        self.desktop.wait_for_only_window(self.window)
        self.addCleanup(self.quit)

    def quit(self):
        self.assertEqual(self.app.quit(timeout=60), 0, self.app.read_stderr())

    def make(self, path, *names):
        subprocess.run([SAVE_TOOL, str(path), *names], check=True, timeout=60)

    def names(self, library):
        # Only standard output is the listing: a debug build also logs to standard error.
        result = subprocess.run([ZDRTOOL, "list", str(library)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return [line[6:24].strip() for line in result.stdout.splitlines()[1:]]

    def screenshot(self, name):
        # xwd fails when a window goes away while it reads the screen, as the drag image
        # does right after a drop; a second look is taken then.
        for attempt in range(3):
            try:
                return self.desktop.screenshot(f"file-browser-{self._testMethodName}-{name}")
            except subprocess.CalledProcessError:
                if attempt == 2:
                    raise
                time.sleep(0.3)

    def tree_rows_shown(self):
        """How many rows the tree draws, told by the row backgrounds in one column."""
        left, top, _, _ = self.desktop.geometry(self.window)
        shot = self.screenshot("rows")
        column = subprocess.run(["convert", str(shot), "-crop", f"1x{TREE_ROW_HEIGHT * TREE_ROWS_SHOWN}+{left + TREE_BACKGROUND_X}+{top + TREE_TOP}",
                                 "txt:-"], stdout=subprocess.PIPE, text=True, check=True, timeout=60).stdout
        colours = {}
        for line in column.splitlines()[1:]:
            position, _, rest = line.partition(":")
            y = int(position.split(",")[1])
            colours[y] = rest.split("#")[1][:6].upper()
        count = 0
        while count < TREE_ROWS_SHOWN and colours.get(count * TREE_ROW_HEIGHT + TREE_ROW_HEIGHT // 2) in TREE_ROW_COLOURS:
            count += 1
        return count

    def wait_for_tree_rows(self, count, at_least=False):
        wait_until(lambda: (self.tree_rows_shown() >= count) if at_least else (self.tree_rows_shown() == count), 30,
                   interval=0.3, message=f"{count} rows in the tree")

    def double_click_tree_row(self, row):
        self.desktop.click(self.window, TREE_TEXT_X, tree_y(row), repeat=2)

    # -- the cases -----------------------------------------------------------------------
    def test_double_clicking_a_library_file_opens_it(self):
        self.start()
        self.assertEqual(self.desktop.title(self.window), UNTITLED)
        self.wait_for_tree_rows(3)  # Banks, run (the program's runtime folder), Saved

        self.double_click_tree_row(0)  # Banks opens: Live.zdrlib, Sounds.zdrlib
        self.wait_for_tree_rows(5)
        self.double_click_tree_row(1)
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - Live.zdrlib")
        self.screenshot("opened")

    def test_a_program_row_dragged_onto_a3_replaces_it_as_one_undoable_step(self):
        self.start(self.live)
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - Live.zdrlib")
        before = self.names(self.live)

        # Banks, then Sounds.zdrlib opened with the keyboard: its three programs below it.
        self.double_click_tree_row(0)
        self.wait_for_tree_rows(5)
        self.desktop.click(self.window, TREE_TEXT_X, tree_y(2))
        self.desktop.key(self.window, "Right")
        self.wait_for_tree_rows(TREE_ROWS_SHOWN, at_least=True)  # its 14 programs fill the tree
        self.screenshot("library-open")

        # "Beta" (row 4) onto slot A3.
        self.desktop.drag(self.window, (TREE_TEXT_X, tree_y(4)), (NAME_COLUMN_X, table_y(2)))
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - Live.zdrlib (Modified)")
        self.screenshot("dropped")

        self.desktop.key(self.window, "ctrl+s")
        expected = list(before)
        expected[2] = "Beta"
        wait_until(lambda: self.names(self.live) == expected, 30, message="A3 replaced by Beta in the saved file")

        # One Undo brings the old A3 back and nothing else changes.
        self.desktop.key(self.window, "ctrl+z")
        self.desktop.key(self.window, "ctrl+s")
        wait_until(lambda: self.names(self.live) == before, 30, message="the library as it was")
        self.assertEqual(self.names(self.sounds), ["Alpha", "Beta", "Gamma"] + ["init"] * 11)

    def test_a_program_found_by_the_search_loads_into_the_selected_slot(self):
        self.start(self.live)
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - Live.zdrlib")
        before = self.names(self.live)
        self.desktop.click(self.window, SLOT_COLUMN_X, table_y(2))

        # Ctrl+F, a name from the other file, Return: once the index has read the home folder
        # (it starts after the window), the first match goes into A3.
        self.desktop.key(self.window, "ctrl+f")
        self.desktop.type_text(self.window, "gamm")
        wait_until(lambda: self.desktop.key(self.window, "Return") or
                   self.desktop.title(self.window).endswith("(Modified)"), 30, interval=0.5,
                   message="a search result loaded into A3")
        self.screenshot("found")

        self.desktop.key(self.window, "Escape")
        self.desktop.key(self.window, "ctrl+s")
        expected = list(before)
        expected[2] = "Gamma"
        wait_until(lambda: self.names(self.live) == expected, 30, message="A3 replaced by Gamma in the saved file")

    def test_slots_dragged_onto_a_folder_are_saved_there_and_appear_in_the_tree(self):
        self.start(self.live)
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - Live.zdrlib")
        self.wait_for_tree_rows(3)  # Banks, run (the program's runtime folder), Saved
        self.double_click_tree_row(2)  # Saved opens, empty
        time.sleep(0.5)
        self.assertEqual(self.tree_rows_shown(), 3)

        # A1, then B2 with Ctrl, then both dragged by A1 onto the Saved row.
        self.desktop.click(self.window, SLOT_COLUMN_X, table_y(0))
        xdotool("keydown", "ctrl")
        try:
            self.desktop.click(self.window, SLOT_COLUMN_X, table_y(8))
        finally:
            xdotool("keyup", "ctrl")
        self.desktop.drag(self.window, (NAME_COLUMN_X, table_y(0)), (TREE_TEXT_X, tree_y(2)))

        wait_until(lambda: sorted(p.name for p in self.saved.iterdir()) == ["A1_Intro.zdrprog", "B2_init.zdrprog"], 30,
                   message="the two program files")
        self.wait_for_tree_rows(5)
        self.screenshot("saved")
        self.assertEqual(self.names(self.saved / "A1_Intro.zdrprog")[0], "Intro")


if __name__ == "__main__":
    unittest.main()
