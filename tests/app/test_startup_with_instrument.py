#!/usr/bin/env python3
"""Start-up against an instrument: the program finds the emulated Zundra QX by its device search
and receives the library from it once, unless a library file was named on the command line."""
import unittest

from instrument import state_names, zdrtool_names
from librarian_session import APPLICATION_NAME, MODIFIED, UNTITLED, Session, take_programs, wait_until

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()


class StartupWithInstrument(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.folder = self.session.folder

    def test_the_library_is_received_once_after_the_first_device_search(self):
        s = self.session
        # A slow instrument (each reply 200 ms late): the reception takes about three seconds.
        emulator = s.start_emulator(s.make_demo_state(self.folder / "instrument.state"), options=["--delay", "200"])
        instrument_names = state_names(emulator.state())
        self.assertEqual(len(set(instrument_names)), 14, instrument_names)

        window = s.start_librarian()
        # The progress bar moves as the programs come in: the window, whose texts stay the same
        # meanwhile, shows several pictures, not one of 0 % throughout.
        dialog = s.desktop.wait_for_window("Receive Library", timeout=60)
        _, _, width, height = s.desktop.geometry(dialog)
        bars = set()
        while dialog in [w for w, _ in s.desktop.visible_windows()]:
            bar = s.desktop.capture(dialog, 0, 0, width, height)
            if bar and bar not in bars:
                bars.add(bar)
                if len(bars) == 3:
                    s.screenshot("receiving")
        self.assertGreaterEqual(len(bars), 4, "the progress bar stood still while the library came in")
        # The received library replaces the untitled one as an edit: the title gains the mark.
        s.desktop.wait_for_title(window, UNTITLED + MODIFIED, timeout=120)
        s.desktop.wait_for_only_window(window)
        s.screenshot("received")
        self.assertEqual(emulator.program_dump_requests(), list(range(14)))
        self.assertGreaterEqual(len(emulator.device_searches()), 1)

        # The table holds the instrument's programs: save it and read the file back.
        saved = self.folder / "Received.zdrlib"
        s.desktop.key(window, "ctrl+s")
        s.choose_file("Save Library", saved)
        s.desktop.wait_for_title(window, f"{APPLICATION_NAME} - Received.zdrlib")
        self.assertEqual(zdrtool_names(ZDRTOOL, saved), instrument_names)

        s.quit()
        # Nothing asked for the library again while the program ran.
        self.assertEqual(emulator.program_dump_requests(), list(range(14)))

    def test_a_library_named_on_the_command_line_is_opened_and_nothing_is_received(self):
        s = self.session
        # A library file whose names differ from the instrument's: the emulator's own initial
        # programs ("EMU A1" ...), saved by the command-line tool from a first emulator.
        first = s.start_emulator(self.folder / "first.state")
        library = s.receive_with_zdrtool(self.folder / "On Disk.zdrlib")
        first.stop()
        file_names = zdrtool_names(ZDRTOOL, library)
        self.assertEqual(file_names[0], "EMU A1")

        emulator = s.start_emulator(s.make_demo_state(self.folder / "instrument.state"))
        self.assertNotEqual(state_names(emulator.state()), file_names)

        window = s.start_librarian(args=[str(library)])
        s.desktop.wait_for_title(window, f"{APPLICATION_NAME} - On Disk.zdrlib")

        # Once the start-up step has connected the ports found by the device search, selecting
        # a program sends it to the instrument's edit buffer; its arrival shows that step is over.
        wait_until(emulator.device_searches, 60, message="the device search")
        for attempt in range(60):
            s.desktop.click(window, 305, s.row_y(3 + attempt % 2))
            try:
                wait_until(lambda: emulator.heard_function(0x40), 2, message="the current program")
                break
            except AssertionError:
                continue
        self.assertTrue(emulator.heard_function(0x40), "the selected program never reached the instrument")
        s.screenshot("opened-from-command-line")

        self.assertEqual(emulator.program_dump_requests(), [])
        self.assertEqual(s.desktop.title(window), f"{APPLICATION_NAME} - On Disk.zdrlib")
        s.quit()
        self.assertEqual(emulator.program_dump_requests(), [])
        self.assertEqual(zdrtool_names(ZDRTOOL, library), file_names)


if __name__ == "__main__":
    unittest.main()
