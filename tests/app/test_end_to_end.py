#!/usr/bin/env python3
"""A user's session with the real program, driven by X input events: open a library, rename,
reorder by dragging, undo, copy and paste, save, receive from and send to the instrument, and
change the row height in the preferences. Every step is checked in what it leaves behind: the
files read back with zdrtool, the emulator's saved state, the window title, the preferences."""
import subprocess
import unittest

from instrument import state_names, wait_until, zdrtool_names
from desktop import PREFERENCES_OK
from librarian_session import (APPLICATION_NAME, MENU_BAR_HEIGHT, MODIFIED, NAME_COLUMN_X, SLOT_COLUMN_X,
                               UNTITLED, Session, take_programs)

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()

HEADER_WIDTH = 940
SEND_ALL = (HEADER_WIDTH - 219 + 47, MENU_BAR_HEIGHT + 16 + 14)
SEND = (HEADER_WIDTH - 219 + 47, MENU_BAR_HEIGHT + 48 + 14)
RECEIVE = (HEADER_WIDTH - 107 + 47, MENU_BAR_HEIGHT + 48 + 14)
RECEIVE_ALL = (HEADER_WIDTH - 107 + 47, MENU_BAR_HEIGHT + 16 + 14)

WRITE_WARNING_OK = (368 + 36, 72 + 12)
PREFERENCES_SLIDER_RIGHT_END = (216 + 180, 304 + 12)

EMU_NAMES = [f"EMU {'A' if s < 7 else 'B'}{s % 7 + 1}" for s in range(14)]


def clipboard_text():
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=20)
    return result.stdout.decode(errors="replace") if result.returncode == 0 else ""


def clipboard_program():
    """The program the librarian put on the clipboard, read from outside by its own type."""
    result = subprocess.run(["xclip", "-selection", "clipboard", "-t", "x47263_ProgramData", "-o"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20)
    return result.stdout if result.returncode == 0 else b""


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.folder = self.session.folder

        # The library on disk holds the emulator's initial programs ("EMU A1" ...), saved by the
        # command-line tool; the instrument the librarian talks to holds the factory programs.
        first = self.session.start_emulator(self.folder / "first.state")
        self.library = self.session.receive_with_zdrtool(self.folder / "Work.zdrlib")
        first.stop()
        self.assertEqual(zdrtool_names(ZDRTOOL, self.library), EMU_NAMES)
        self.emulator = self.session.start_emulator(self.session.make_demo_state(self.folder / "instrument.state"))
        self.factory_names = state_names(self.emulator.state())

    # -- steps ---------------------------------------------------------------------------------
    def title_is(self, title):
        self.session.desktop.wait_for_title(self.window, title)

    def rename(self, row, name, row_height=25, shown=None):
        """Types a name into the cell's editor; with `shown`, first checks what the editor holds
        (copied from it to the clipboard as text) before Return stores it."""
        s = self.session
        s.desktop.click(self.window, NAME_COLUMN_X, s.row_y(row, row_height), repeat=2)
        s.desktop.key(self.window, "ctrl+a")
        s.desktop.type_text(self.window, name)
        if shown is not None:
            s.desktop.key(self.window, "ctrl+a", "ctrl+c")
            held = wait_until(lambda: clipboard_text() if clipboard_text() == shown else None, 10,
                              message=f"the editor to hold {shown!r} (it holds {clipboard_text()!r})")
            self.assertEqual(held, shown)
        s.desktop.key(self.window, "Return")

    def select(self, row, row_height=25):
        s = self.session
        s.desktop.click(self.window, SLOT_COLUMN_X, s.row_y(row, row_height))

    def save_and_read(self, expected_title, library):
        """Ctrl+S, then the names of the saved file once the title shows it saved."""
        s = self.session
        s.desktop.key(self.window, "ctrl+s")
        self.title_is(expected_title)
        return zdrtool_names(ZDRTOOL, library)

    def transfer(self, button, confirm_write=False, label="transfer"):
        """Presses a header button and waits until its transfer is over and its dialog closed."""
        s = self.session
        s.desktop.click(self.window, *button)
        if confirm_write:
            warning = s.desktop.wait_for_window("Write to Zundra QX")
            s.screenshot(f"{label}-write-warning")
            s.desktop.click(warning, *WRITE_WARNING_OK)
        s.desktop.wait_for_only_window(self.window, timeout=180)

    # -- the session ---------------------------------------------------------------------------
    def test_a_user_session(self):
        s = self.session
        work_title = f"{APPLICATION_NAME} - Work.zdrlib"
        self.window = s.start_librarian(preferences={"AutoReceive": 0})
        self.title_is(UNTITLED)

        # Open the library with Ctrl+O.
        s.desktop.key(self.window, "ctrl+o")
        s.choose_file("Open Library", self.library)
        self.title_is(work_title)
        s.screenshot("1-opened")

        # Rename A1 in place. The editor takes only what a name can hold as the keys come: no
        # Japanese, no "~_[]", 16 characters; what it shows is what is stored.
        self.rename(0, "Zeta Lead~ゼータ_[] Two More", shown="Zeta Lead Two Mo")
        self.title_is(work_title + MODIFIED)
        s.screenshot("2-renamed")

        # Drag A3 above A1: the order becomes old A3, A1, A2.
        s.desktop.drag(self.window, (SLOT_COLUMN_X, s.row_y(2)), (SLOT_COLUMN_X, s.row_y(0) - 9))
        s.screenshot("3-dragged")
        after_drag = ["EMU A3", "Zeta Lead Two Mo", "EMU A2"] + EMU_NAMES[3:]
        self.assertEqual(self.save_and_read(work_title, self.library), after_drag)

        # Undo takes back the drag and nothing more (the next save shows it). The drag was made
        # while the library was already modified, so undoing it leaves the saved title alone.
        s.desktop.key(self.window, "ctrl+z")
        s.screenshot("4-undone")

        # Copy B2 and paste it over B5.
        self.select(8)
        s.desktop.key(self.window, "ctrl+c")
        copied = wait_until(clipboard_program, 30, message="the program on the clipboard")
        self.assertIn(b"EMU B2", copied)
        self.select(11)
        s.desktop.key(self.window, "ctrl+v")
        s.screenshot("5-pasted")
        after_paste = ["Zeta Lead Two Mo"] + EMU_NAMES[1:11] + ["EMU B2"] + EMU_NAMES[12:]
        self.assertEqual(self.save_and_read(work_title, self.library), after_paste)

        # Receive the instrument's library from the header button and save it under a new name.
        self.assertEqual(self.emulator.program_dump_requests(), [])
        self.transfer(RECEIVE_ALL)
        self.title_is(work_title + MODIFIED)
        self.assertEqual(self.emulator.program_dump_requests(), list(range(14)))
        s.screenshot("6-received")
        received = self.folder / "Received.zdrlib"
        s.desktop.key(self.window, "ctrl+shift+s")
        s.choose_file("Save Library", received)
        received_title = f"{APPLICATION_NAME} - Received.zdrlib"
        self.title_is(received_title)
        self.assertEqual(zdrtool_names(ZDRTOOL, received), self.factory_names)
        self.assertEqual(zdrtool_names(ZDRTOOL, self.library), after_paste, "Save As left the old file alone")

        # Rename B7 and write the whole library; the instrument keeps every name.
        self.rename(13, "Sent Name")
        self.title_is(received_title + MODIFIED)
        self.transfer(SEND_ALL, confirm_write=True, label="send-all")
        expected_instrument = self.factory_names[:13] + ["Sent Name"]
        wait_until(lambda: state_names(self.emulator.state()) == expected_instrument, 60,
                   message="the instrument to hold the written library")
        self.assertEqual(sorted(self.emulator.program_dumps_heard()), list(range(14)))

        # Rename A2 and write only that program with SEND.
        self.rename(1, "Only Selected")
        self.select(1)
        self.transfer(SEND, confirm_write=True, label="send")
        expected_instrument[1] = "Only Selected"
        wait_until(lambda: state_names(self.emulator.state()) == expected_instrument, 60,
                   message="the instrument to hold the written program")
        self.assertEqual(sorted(self.emulator.program_dumps_heard()), sorted(list(range(14)) + [1]))
        s.screenshot("7-sent")

        # Clear A2 in the table, then RECEIVE brings back what the instrument holds.
        s.desktop.key(self.window, "ctrl+k")
        self.transfer(RECEIVE)
        # Each write first received what it replaced, then asked every written program back.
        self.assertEqual(self.emulator.program_dump_requests(), list(range(14)) * 3 + [1, 1] + [1])
        self.assertEqual(self.save_and_read(received_title, received), expected_instrument)

        # Preferences: the row height slider to its largest step, then OK.
        s.desktop.key(self.window, "ctrl+comma")
        preferences = s.desktop.wait_for_window("Preferences")
        s.desktop.click(preferences, *PREFERENCES_SLIDER_RIGHT_END)
        s.screenshot("8-preferences")
        s.desktop.click(preferences, *PREFERENCES_OK)
        s.desktop.wait_for_window_gone(preferences)
        preferences_file = s.app.preferences_folder / "PreferencesData.xml"
        wait_until(lambda: '<ProgramListHeight Value="40"/>' in preferences_file.read_text(), 30,
                   message="the row height in the preferences file")

        # The table takes the new height when the preference change reaches it (a notification
        # later on the message thread); from then on the sixth row is where 40-pixel rows put
        # it. Select and copy there until the clipboard shows that row's program.
        for _ in range(20):
            self.select(5, row_height=40)
            s.desktop.key(self.window, "ctrl+c")
            try:
                wait_until(lambda: expected_instrument[5].encode() in clipboard_program(), 3,
                           message=f"'{expected_instrument[5]}' on the clipboard")
                break
            except AssertionError:
                continue
        self.assertIn(expected_instrument[5].encode(), clipboard_program())
        s.screenshot("9-tall-rows")

        s.quit()
        self.assertIn('<ProgramListHeight Value="40"/>', preferences_file.read_text())
        self.assertEqual(state_names(self.emulator.state()), expected_instrument)


if __name__ == "__main__":
    unittest.main()
