#!/usr/bin/env python3
"""File > Import Folder... with real input events: a folder of a SysEx bank, a Standard MIDI File
and notes, the report, "Open as Libraries", and the first library's names as Save writes them.
The files are made here from the instrument's message layout, not by the program."""
import pathlib
import struct
import sys
import time
import unittest

from apptest import Librarian
from desktop import Desktop, xdotool
from instrument import NAME_OFFSET, PROGRAM_SIZE, wait_until, zdrtool_names

EXECUTABLE = sys.argv.pop(1)
ZDRTOOL = sys.argv.pop(1)
SCREENSHOTS = pathlib.Path(sys.argv.pop(1))

MENU_BAR_HEIGHT = 20
FILE_MENU = (18, MENU_BAR_HEIGHT // 2)
MENU_ITEM_HEIGHT = 21
MENU_SEPARATOR_HEIGHT = 10
# New, Open, Save, Save As, a separator, Load Program, Save Program, a separator, Import File.
IMPORT_FOLDER_ROW = (7, 2)


def pack_seven_bit(data):
    """Groups of seven bytes, each led by a byte of their top bits."""
    packed = bytearray()
    for start in range(0, len(data), 7):
        group = data[start:start + 7]
        packed.append(sum(1 << k for k, byte in enumerate(group) if byte & 0x80))
        packed += bytes(byte & 0x7F for byte in group)
    return bytes(packed)


def program(name, seed):
    data = bytearray((seed * 31 + i * 7) & 0xFF for i in range(PROGRAM_SIZE))
    data[NAME_OFFSET:NAME_OFFSET + 16] = name.encode().ljust(16, b"\0")
    return bytes(data)


def program_dump(number, data):
    return bytes([0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x4C, number & 0x7F, number >> 7]) + pack_seven_bit(data) + b"\xF7"


def edit_buffer_dump(data):
    return bytes([0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x40]) + pack_seven_bit(data) + b"\xF7"


def midi_file(messages):
    """Format 0, one track, each message an F0 event 100 ticks after the one before."""
    track = bytearray()
    for message in messages:
        track += b"\x64\xF0" + bytes([len(message) - 1]) + message[1:]
    track += b"\x00\xFF\x2F\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track


class ImportFolder(unittest.TestCase):
    def setUp(self):
        self.app = Librarian(EXECUTABLE)
        self.addCleanup(self.app.kill)
        self.app.without_reception_at_startup()

        self.bank_names = [f"Bank {n:02d}" for n in range(1, 15)]
        collection = self.app.home / "Downloads" / "Collection"
        (collection / "More").mkdir(parents=True)
        (collection / "1 Bank.syx").write_bytes(
            b"".join(program_dump(n, program(name, n)) for n, name in enumerate(self.bank_names)))
        (collection / "More" / "2 Edits.mid").write_bytes(
            midi_file([edit_buffer_dump(program(f"Edit {n}", 40 + n)) for n in range(3)]))
        (collection / "read me.txt").write_text("Sounds for the Zundra QX, have fun.")
        self.collection = collection

        self.app.start()
        self.desktop = Desktop(self.app, SCREENSHOTS)
        self.window = self.desktop.wait_for_window("Zundra QX Librarian", exact=False)
        self.desktop.wait_for_only_window(self.window)

    def screenshot(self, name):
        return self.desktop.screenshot(f"import-{name}")

    def choose_file_menu_item(self, row):
        items, separators = row
        y = MENU_ITEM_HEIGHT * items + MENU_SEPARATOR_HEIGHT * separators + 12

        def popup():
            for window, name in self.desktop.visible_windows():
                if window != self.window and name == "menu":
                    return window
            return None

        # As in the other whole-program tests: the first click on the menu bar is now and then not
        # answered with a menu, and a user clicks again.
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
        self.desktop.move(menu, 60, y)
        time.sleep(0.5)
        xdotool("click", 1)

    def choose_folder(self, title, folder):
        """The framework's chooser in folder mode: the typed path takes it into the folder, and
        its Open button, at the bottom right, takes the folder it shows."""
        dialog = self.desktop.wait_for_window(title)
        _, _, width, height = self.desktop.geometry(dialog)
        self.desktop.click(dialog, width // 2, height - 63)
        self.desktop.key(dialog, "ctrl+a")
        self.desktop.type_text(dialog, str(folder))
        self.desktop.key(dialog, "Return")
        self.screenshot("folder-chooser")
        self.desktop.click(dialog, width - 57, height - 24)
        self.desktop.wait_for_window_gone(dialog)

    def test_a_folder_becomes_libraries_after_its_report(self):
        self.choose_file_menu_item(IMPORT_FOLDER_ROW)
        self.choose_folder("Import Programs from a Folder", self.collection)

        # The title says when the reading is done; the report is there to read before anything changes.
        report = self.desktop.wait_for_window("Import: 17 programs found")
        self.screenshot("report")
        self.assertEqual(self.desktop.title(self.window), "Zundra QX Librarian - Untitled")

        # The first button, Open as Libraries, has the keyboard focus.
        self.desktop.key(report, "Return")
        self.desktop.wait_for_window_gone(report)
        self.desktop.wait_for_title(self.window, "Zundra QX Librarian - Untitled (Modified)")
        self.screenshot("first-library")

        # Save asks for a name: the library in the window is the first 14 programs found.
        saved = self.app.home / "Imported.zdrlib"
        self.desktop.key(self.window, "ctrl+s")
        self.assertTrue(self.desktop.choose_file("Save Library", saved), "the save chooser took the path")
        wait_until(saved.exists, 30, message="the saved library")
        self.assertEqual(zdrtool_names(ZDRTOOL, saved), self.bank_names)
        self.assertEqual(self.app.quit(timeout=60), 0, self.app.read_stderr())


if __name__ == "__main__":
    unittest.main()
