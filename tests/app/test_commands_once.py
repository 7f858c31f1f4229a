#!/usr/bin/env python3
"""A key press runs its command once: a synthetic key event (xdotool key --window, sent to the
window with XSendEvent instead of through XTEST), a held key, and a key whose release never
reaches the window never turn a transfer into an endless repeat."""
import time
import unittest

from desktop import xdotool
from librarian_session import UNTITLED, MODIFIED, Session, take_programs, wait_until

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()


class CommandsOncePerPress(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.folder = self.session.folder

    def start(self):
        s = self.session
        self.emulator = s.start_emulator(s.make_demo_state(self.folder / "instrument.state"))
        window = s.start_librarian(preferences={"AutoReceive": 0})
        # Once the device search has found the instrument, a reception reaches it.
        wait_until(self.emulator.device_searches, 60, message="the device search")
        s.desktop.wait_for_only_window(window)
        return window

    def assert_requests(self, window, count, quiet_seconds=3):
        s = self.session
        wait_until(lambda: len(self.emulator.program_dump_requests()) >= count, 60, message="the reception")
        s.desktop.wait_for_only_window(window)
        # Nothing asks again afterwards: the count holds still for a while.
        time.sleep(quiet_seconds)
        self.assertEqual(self.emulator.program_dump_requests(), list(range(14)) * (count // 14))

    def test_each_press_receives_once(self):
        s = self.session
        window = self.start()

        # xdotool presses through XTEST while the window has the focus; the progress dialog
        # takes it before the release, which xdotool then sends to the window with
        # XSendEvent: the server never hears of it and repeats the key for ever.
        xdotool("key", "--window", window, "ctrl+l")
        s.desktop.wait_for_title(window, UNTITLED + MODIFIED, timeout=60)
        self.assert_requests(window, 14)

        # A key held down (its release comes only after the reception and a while more).
        xdotool("keydown", "--window", window, "ctrl+l")
        self.assert_requests(window, 28)
        xdotool("keyup", "--window", window, "ctrl+l")
        time.sleep(1)
        self.assertEqual(self.emulator.program_dump_requests(), list(range(14)) * 2)
        s.quit()


if __name__ == "__main__":
    unittest.main()
