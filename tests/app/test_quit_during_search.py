#!/usr/bin/env python3
"""Exit while the instrument is being searched for: the program says the search is still
running instead of asking about unsaved changes (an answer it would have to throw away), stays
open, and quits once the search is over and the question is answered."""
import unittest

from instrument import Emulator
from librarian_session import MODIFIED, SLOT_COLUMN_X, UNTITLED, Session, take_programs, wait_until

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()

# The message box's buttons, counted from its bottom right (the buttons sit 16 pixels above
# its bottom edge and are 24 high): OK and Cancel are the rightmost, No is second from the left.
def right_button(size):
    return 312 + 44, size[1] - 16 - 12


def no_button(size):
    return 120 + 44, size[1] - 16 - 12


class QuitDuringSearch(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.folder = self.session.folder
        self.emulators = 0

    def searching(self):
        """The program's device search holds its own ports on the JACK server while it runs."""
        return any(":ScanOut" in port or ":ScanIn" in port for port in self.session.jack.ports())

    def deaf_instrument(self):
        """An instrument that hears everything and never answers: its ports appearing make the
        program search, and the whole search runs to its time-out."""
        self.emulators += 1
        return Emulator(EMULATOR, self.session.jack, self.folder / f"deaf-{self.emulators}.state",
                        name=f"Deaf {self.emulators}", options=["--no-reply"]).start()

    def size(self, window):
        return self.session.desktop.geometry(window)[2:]

    def test_exit_waits_for_the_search_and_asks_afterwards(self):
        s = self.session
        window = s.start_librarian(preferences={"AutoReceive": "0"})
        s.desktop.wait_for_title(window, UNTITLED)
        wait_until(lambda: not self.searching(), 60, message="the start-up search to end")

        # Something unsaved, so Exit has a question to ask.
        s.desktop.click(window, SLOT_COLUMN_X, s.row_y(0))
        s.desktop.key(window, "ctrl+k")
        s.desktop.wait_for_title(window, UNTITLED + MODIFIED)

        # Exit as soon as the search goes out. The search runs for about two seconds after that;
        # should the key still come too late (a machine stalled for that long), the question comes
        # after the search, which says nothing either way, and the next search is tried.
        for attempt in range(3):
            emulator = self.deaf_instrument()
            wait_until(emulator.device_searches, 60, interval=0.05, message="the device search")
            s.desktop.key(window, "ctrl+q")
            answer, title = wait_until(lambda: [(w, name) for w, name in s.desktop.visible_windows()
                                                 if name in ("Zundra QX Librarian", "Unsaved Changes")], 60,
                                       message="a message or a question after Exit")[0]
            if title == "Zundra QX Librarian":
                break
            self.assertFalse(self.searching(), "Exit asked about unsaved changes while the search ran")
            s.desktop.click(answer, *right_button(self.size(answer)))  # Cancel: nothing happened
            s.desktop.wait_for_window_gone(answer)
            emulator.stop()
        else:
            self.fail("Exit never reached the program while a search ran")

        s.screenshot("search-still-running")
        s.desktop.click(answer, *right_button(self.size(answer)))  # OK
        s.desktop.wait_for_window_gone(answer)
        self.assertIsNone(s.app.process.poll(), "the program quit while its search ran")
        self.assertEqual(s.desktop.title(window), UNTITLED + MODIFIED)

        # Once the search is over, Exit asks, and quits without saving on No.
        wait_until(lambda: not self.searching(), 60, message="the search to end")
        s.desktop.key(window, "ctrl+q")
        question = s.desktop.wait_for_window("Unsaved Changes")
        s.screenshot("question-after-search")
        s.desktop.click(question, *no_button(self.size(question)))
        self.assertEqual(s.app.process.wait(timeout=60), 0, s.app.read_stderr())


if __name__ == "__main__":
    unittest.main()
