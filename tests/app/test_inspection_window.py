#!/usr/bin/env python3
"""The inspection control window for service staff: opened by --inspection (or from the Option menu
in debug mode), it sends its controller rows and test notes to the instrument, and finds the
instrument again after it was switched off and on."""
import subprocess
import time
import unittest

from desktop import OPTION_MENU_JAPANESE, xdotool
from librarian_session import APPLICATION_NAME, MODIFIED, UNTITLED, Session, take_programs, wait_until

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()

TITLE = {"en": "Inspection Control", "ja": "検査用コントロール"}
CONTROLLERS = [28, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 72, 73, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86,
               87, 74]
ROW_1 = [10, 300, 7]  # 300 goes out as its low 8 bits, 44

# Content coordinates of the window's controls.
RECONNECT = (64 + 84, 46 + 25)
C4 = (288 + 76, 116 + 16)
NUMBER_UP = (64 + 126, 143 + 96)  # the slider's "+" button, right of "-" under the number box


def row(values):
    """The control changes of one row on channel 1: (channel, controller, value)."""
    values = [v & 0xFF for v in values] + [0] * (len(CONTROLLERS) - len(values))
    return [(1, c, v & 0x7F) for c, v in zip(CONTROLLERS, values)]


class InspectionWindow(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.folder = self.session.folder

    def write_data_files(self):
        """The service department's files in the per-user folder the window reads."""
        data = self.session.home / ".config" / "VEXA" / "Zundra_librarian"
        data.mkdir(parents=True)
        (data / "descriptionList.txt").write_text(
            '"Inspection 0: all parameters at rest.\nPress each note button and listen for a clean tone."\n'
            "Inspection 1: filter cut-off raised; 検査 1\n", encoding="utf-8")
        (data / "JIGControlValues.csv").write_text("\n" + ",".join(map(str, ROW_1)) + "\n")
        for figure, (colour, size) in {1: ("steelblue", "640x400"), 2: ("darkorange", "300x300")}.items():
            subprocess.run(["convert", "-size", size, f"gradient:white-{colour}", str(data / f"fig{figure}_0.jpg")],
                           check=True, timeout=60)
        (data / "fig1_1.jpg").write_bytes(b"\xff\xd8 not really a picture")

    def press_and_release(self, window, position, emulator, note):
        s = self.session
        s.desktop.move(window, *position)
        before = len(emulator.notes())
        xdotool("mousedown", 1)
        try:
            wait_until(lambda: len(emulator.notes()) > before, 20, message="the note on")
            s.screenshot(f"holding-{note}")
        finally:
            xdotool("mouseup", 1)
        wait_until(lambda: len(emulator.notes()) >= before + 2, 20, message="the note off")
        return emulator.notes()[before:]

    def test_the_switch_opens_the_window_which_plays_and_reconnects(self):
        s = self.session
        self.write_data_files()
        emulator = s.start_emulator(self.folder / "instrument.state")

        main = s.start_librarian(args=["--inspection"])
        inspection = s.desktop.wait_for_window(TITLE["en"])
        self.assertEqual(s.desktop.geometry(inspection)[2:], (950, 610))

        # Found by the start-up device search: the instrument gets the row of number 0.
        wait_until(lambda: len(emulator.control_changes()) >= 27, 60, message="the row of number 0")
        # The main window goes on as usual: the library is received once the instrument is found.
        s.desktop.wait_for_title(main, UNTITLED + MODIFIED, timeout=120)
        changes = emulator.control_changes()
        self.assertEqual(changes[:27], row([]), "27 control changes with value 0 on channel 1")
        self.assertEqual(changes, row([]) * (len(changes) // 27), "only whole rows of number 0")
        self.assertEqual(emulator.notes(), [])
        time.sleep(0.5)  # the bar's colour settles before the picture is taken
        s.screenshot("opened")

        self.assertEqual(self.press_and_release(inspection, C4, emulator, "C4"),
                         [("on", 1, 60, 127), ("off", 1, 60, 127)])

        sent = len(emulator.control_changes())
        s.desktop.click(inspection, *NUMBER_UP)
        wait_until(lambda: len(emulator.control_changes()) >= sent + 27, 20, message="the row of number 1")
        self.assertEqual(emulator.control_changes()[sent:], row(ROW_1))
        s.screenshot("number-1")

        # The instrument is switched off and on again: Reconnect finds it, and it gets the
        # current number's row again and plays.
        emulator.stop()
        emulator = s.start_emulator(self.folder / "instrument.state")
        s.desktop.click(inspection, *RECONNECT)
        wait_until(lambda: len(emulator.control_changes()) >= 27, 60, message="the row after Reconnect")
        self.assertEqual(emulator.control_changes(), row(ROW_1))
        self.assertEqual(self.press_and_release(inspection, C4, emulator, "C4-again"),
                         [("on", 1, 60, 127), ("off", 1, 60, 127)])

        s.quit()

    def test_japanese_title_and_the_debug_menu_item(self):
        s = self.session
        self.write_data_files()
        emulator = s.start_emulator(self.folder / "instrument.state")
        preferences = s.home / ".config" / "VEXA Zundra QX Librarian"
        preferences.mkdir(parents=True)
        (preferences / "DebugMode.txt").write_text("")

        main = s.start_librarian(env={"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8"},
                                 preferences={"AutoReceive": "0"})
        wait_until(emulator.device_searches, 60, message="the device search")
        self.assertEqual([name for _, name in s.desktop.visible_windows() if name == TITLE["ja"]], [])

        # The Option menu's last item.
        # A click that reaches the program while it is still busy starting can close the menu
        # it opened; the menu is asked for again until it stays.
        def menu_open():
            return [w for w, name in s.desktop.visible_windows() if name == "menu"]
        for attempt in range(10):
            s.desktop.move(main, 300, 300)  # away first: a pointer already in place makes xdotool wait
            s.desktop.click(main, *OPTION_MENU_JAPANESE)
            try:
                wait_until(menu_open, 3, message="the Option menu")
                break
            except AssertionError:
                continue
        self.assertTrue(menu_open(), "the Option menu never opened")
        time.sleep(0.3)
        s.screenshot("option-menu")
        # The item is the menu's last row: click it where the menu window ends.
        left, top, width, height = s.desktop.geometry(menu_open()[0])
        xdotool("mousemove", "--sync", left + width // 2, top + height - 12)
        xdotool("click", 1)
        inspection = s.desktop.wait_for_window(TITLE["ja"])
        wait_until(lambda: len(emulator.control_changes()) >= 27, 60, message="the row of number 0")
        self.assertEqual(emulator.control_changes()[:27], row([]))
        time.sleep(0.5)
        s.screenshot("opened")

        # A second launch with the switch hands it to the running program, which brings the
        # open window to the front instead of opening another.
        self.assertEqual(s.app.launch_again("--inspection"), 0)
        s.app.wait_for_text("Command line from another launch: --inspection")
        s.desktop.wait_for_window(TITLE["ja"])
        self.assertEqual([w for w, name in s.desktop.visible_windows() if name == TITLE["ja"]], [inspection])
        self.assertEqual(len(emulator.control_changes()), 27, "the open window sent nothing again")
        s.quit()

    def test_help_lists_the_switch(self):
        result = subprocess.run([LIBRARIAN, "--help"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                timeout=60, env={**self.session.jack.environment, "HOME": str(self.folder),
                                                 "XDG_CONFIG_HOME": str(self.folder / ".config")})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("--inspection", result.stdout)
        self.assertIn(str(self.folder / ".config" / "VEXA" / "Zundra_librarian"), result.stdout)


if __name__ == "__main__":
    unittest.main()
