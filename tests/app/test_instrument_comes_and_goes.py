#!/usr/bin/env python3
"""The instrument on a real desk: switched on after the librarian started, unplugged and
plugged in again, and the start-up reception repeated. No restart of the librarian is
ever needed; every reception gives the instrument's 14 programs in their own slots."""
import os
import time
import unittest

from instrument import state_names, zdrtool_names
from librarian_session import APPLICATION_NAME, MENU_BAR_HEIGHT, MODIFIED, UNTITLED, Session, take_programs, wait_until

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()

HEADER_WIDTH = 940
RECEIVE_ALL = (HEADER_WIDTH - 107 + 47, MENU_BAR_HEIGHT + 16 + 14)

# How often the start-up reception is repeated in a row; raise it for a soak run under load.
STARTUP_REPEATS = int(os.environ.get("ZUNDRA_STARTUP_REPEATS", "3"))


class InstrumentComesAndGoes(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.folder = self.session.folder

    def receive_and_check(self, window, emulator, saved_name):
        """RECEIVE ALL in the header, then save: the file must hold the instrument's names."""
        s = self.session
        requests_before = len(emulator.program_dump_requests())
        s.desktop.click(window, *RECEIVE_ALL)
        wait_until(lambda: len(emulator.program_dump_requests()) >= requests_before + 14, 60,
                   message="the library requests")
        s.desktop.wait_for_only_window(window)
        self.assertEqual(emulator.program_dump_requests()[requests_before:], list(range(14)))
        saved = self.folder / saved_name
        s.desktop.key(window, "ctrl+shift+s")
        s.choose_file("Save Library", saved)
        s.desktop.wait_for_title(window, f"{APPLICATION_NAME} - {saved_name}")
        self.assertEqual(zdrtool_names(ZDRTOOL, saved), state_names(emulator.state()))

    def test_switched_on_later_then_unplugged_and_plugged_again(self):
        s = self.session
        state = s.make_demo_state(self.folder / "instrument.state")
        window = s.start_librarian(preferences={"AutoReceive": "0"})
        s.desktop.wait_for_title(window, UNTITLED)
        s.screenshot("nothing-connected")

        # Switched on after the librarian: it is searched for and connected by itself.
        emulator = s.start_emulator(state)
        wait_until(emulator.device_searches, 30, message="a device search after the instrument appeared")
        self.receive_and_check(window, emulator, "First.zdrlib")
        s.screenshot("connected")

        # Unplugged and plugged in again (a new client, the same port names).
        emulator.stop()
        emulator = s.start_emulator(state)
        wait_until(emulator.device_searches, 30, message="a device search after the instrument came back")
        self.receive_and_check(window, emulator, "Second.zdrlib")
        s.quit()

    def test_switched_on_after_start_up_no_box_and_the_library_comes_in(self):
        s = self.session
        state = s.make_demo_state(self.folder / "instrument.state")
        window = s.start_librarian()
        s.desktop.wait_for_title(window, UNTITLED)
        # The search at start-up finds nothing (it listens for 1.5 s): the header says so, and no
        # box waits for an OK. Watched for well past the search's end.
        for _ in range(30):
            self.assertEqual([name for w, name in s.desktop.visible_windows() if w != window and name], [])
            time.sleep(0.2)
        s.screenshot("nothing-found-no-box")

        # Switched on now: the start-up reception runs as if the instrument had been there.
        emulator = s.start_emulator(state)
        s.desktop.wait_for_title(window, UNTITLED + MODIFIED, timeout=60)
        s.desktop.wait_for_only_window(window)
        self.assertEqual(emulator.program_dump_requests(), list(range(14)))

        # Once only: unplugged and plugged in again, it is connected but not received again.
        emulator.stop()
        emulator = s.start_emulator(state)
        wait_until(emulator.device_searches, 30, message="a device search after the instrument came back")
        time.sleep(3)
        self.assertEqual(emulator.program_dump_requests(), [])
        s.quit()

    def test_the_start_up_reception_in_a_row(self):
        s = self.session
        state = s.make_demo_state(self.folder / "instrument.state")
        emulator = s.start_emulator(state)
        names = state_names(emulator.state())

        for run in range(STARTUP_REPEATS):
            with self.subTest(run=run):
                requests_before = len(emulator.program_dump_requests())
                searches_before = len(emulator.device_searches())
                window = s.start_librarian()
                s.desktop.wait_for_title(window, UNTITLED + MODIFIED, timeout=120)
                s.desktop.wait_for_only_window(window)
                self.assertEqual(emulator.program_dump_requests()[requests_before:], list(range(14)))
                # One device search at start-up; it goes out up to three times within its window.
                self.assertLessEqual(len(emulator.device_searches()) - searches_before, 3)
                saved = self.folder / f"run-{run}.zdrlib"
                s.desktop.key(window, "ctrl+s")
                s.choose_file("Save Library", saved)
                s.desktop.wait_for_title(window, f"{APPLICATION_NAME} - run-{run}.zdrlib")
                self.assertEqual(zdrtool_names(ZDRTOOL, saved), names)
                s.quit()


if __name__ == "__main__":
    unittest.main()
