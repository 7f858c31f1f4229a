#!/usr/bin/env python3
"""The preset window in the real program, driven by X input events: it opens when the preferences
ask for it and lists the factory preset; choosing one of its programs sends exactly that program
to the instrument's edit buffer; dragging it onto slot A1 replaces A1 as one undoable step;
closing it keeps it away on the next start; the preferences check box opens and closes it."""
import importlib.util
import unittest

from desktop import PREFERENCES_OK, WindowManagerAtoms

from instrument import zdrtool_names
from librarian_session import (APPLICATION_NAME, MODIFIED, NAME_COLUMN_X, SOURCE_ROOT, UNTITLED, Session,
                               take_programs, wait_until)

LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS = take_programs()

# The factory preset's programs, as the script that makes it builds them.
_spec = importlib.util.spec_from_file_location("make_factory_preset",
                                               SOURCE_ROOT / "resources" / "factory" / "make_factory_preset.py")
factory = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(factory)


def factory_program(index):
    return factory.program_binary(*factory.PROGRAMS[index][:6])


def factory_name(index):
    return factory.PROGRAMS[index][0]


EMU_NAMES = [f"EMU {'A' if slot < 7 else 'B'}{slot % 7 + 1}" for slot in range(14)]

TITLES = {"en": ("Presets", "Preferences"), "ja": ("プリセット", "環境設定")}

ROW = 25
OPEN_BUTTON_X = 10  # the open/close button left of a preset row
ROW_TEXT_X = 120

# Preferences dialog (content coordinates).
SHOW_PRESET_WINDOW_BOX = (32 + 10, 336 + 12)

SCREEN = (1280, 1024)

# The two windows side by side on the 1280-pixel test screen.
PLACEMENT = {"MainWindowPositionX": 0, "MainWindowPositionY": 0,
             "PresetWindowPositionX": 960, "PresetWindowPositionY": 0,
             "PresetWindowWidth": 300, "PresetWindowHeight": 700}


def row_y(row):
    return row * ROW + ROW // 2


class PresetWindow(unittest.TestCase):
    def setUp(self):
        self.session = Session(self, LIBRARIAN, EMULATOR, ZDRTOOL, SCREENSHOTS)
        self.folder = self.session.folder
        # The emulator's own programs ("EMU A1" ...), so nothing of the factory preset is on the
        # instrument before the test chooses it.
        self.emulator = self.session.start_emulator(self.folder / "instrument.state")
        self.instrument_names = EMU_NAMES
        self.addCleanup(WindowManagerAtoms().close)

    def preferences_text(self):
        return (self.session.app.preferences_folder / "PreferencesData.xml").read_text()

    def wait_for_reception(self, window):
        """The start-up reception is over: the table holds the instrument's library and no
        dialog is open any more (the preset window may be)."""
        s = self.session
        s.desktop.wait_for_title(window, UNTITLED + MODIFIED, timeout=120)
        wait_until(lambda: all(name in (s.desktop.title(window), *[t for t, _ in TITLES.values()])
                               for _, name in s.desktop.visible_windows() if name), 120, interval=0.2,
                   message="the reception dialog to close")

    def choose_program(self, presets, row, expected):
        """Clicks a program row and waits until the instrument's edit buffer holds `expected`."""
        s = self.session
        name = expected[16:32].rstrip(bytes(1)).decode()
        s.desktop.click(presets, ROW_TEXT_X, row_y(row))
        wait_until(lambda: self.emulator.edit_buffers()[-1:] == [expected], 20,
                   message=f"the edit buffer to take '{name}'")

    def test_lists_the_factory_preset_sends_a_chosen_program_and_drags_it_onto_a1(self):
        s = self.session
        window = s.start_librarian(preferences={"ShowPresetWindow": 1, **PLACEMENT})
        presets = s.desktop.wait_for_window(TITLES["en"][0])
        self.assertEqual(s.desktop.geometry(presets), (960, 0, 300, 700))
        self.wait_for_reception(window)

        # One preset, the factory one, closed; opened, its programs are listed under it.
        s.desktop.click(presets, OPEN_BUTTON_X, row_y(0))
        s.screenshot("opened")

        # Choosing the third program sends exactly it to the edit buffer; choosing it again
        # sends nothing more, so the next program to arrive is the one chosen after it.
        self.assertNotIn(factory_program(2), self.emulator.edit_buffers())
        self.choose_program(presets, 3, factory_program(2))
        first = len(self.emulator.edit_buffers()) - 1
        s.desktop.click(presets, ROW_TEXT_X, row_y(3))
        self.choose_program(presets, 6, factory_program(5))
        self.assertEqual(self.emulator.edit_buffers()[first:], [factory_program(2), factory_program(5)])
        s.screenshot("chosen")

        # Drag the chosen program onto A1 of the table: A1 takes it, and one undo brings A1 back.
        s.desktop.drag_between(presets, (ROW_TEXT_X, row_y(6)), window, (NAME_COLUMN_X, s.row_y(0)))
        # The framework's drag image takes the keys until it is gone, a moment after the drop.
        wait_until(lambda: len(s.desktop.visible_windows()) == 2, 20, message="the drag image to go")
        saved = self.folder / "Dropped.zdrlib"
        s.desktop.key(window, "ctrl+s")
        s.choose_file("Save Library", saved)
        s.desktop.wait_for_title(window, f"{APPLICATION_NAME} - Dropped.zdrlib")
        self.assertEqual(zdrtool_names(ZDRTOOL, saved), [factory_name(5)] + self.instrument_names[1:])
        s.screenshot("dropped")

        # (Undo gives the library back its state before the drop; it was already modified then,
        # so the title does not change: the saved file shows the undo.) The keys work in the
        # preset window too, which keeps the keyboard after a drag out of it.
        s.desktop.key(presets, "ctrl+z")
        s.desktop.key(window, "ctrl+s")
        wait_until(lambda: zdrtool_names(ZDRTOOL, saved) == self.instrument_names, 60,
                   message="the saved library to have A1 back")

        # Closed by the user, the window stays away, in this run and the next.
        s.desktop.close(presets)
        s.desktop.wait_for_window_gone(presets)
        s.quit()
        self.assertIn('<ShowPresetWindow Value="0"/>', self.preferences_text())
        self.assertIn('<PresetWindowPositionX Value="960"/>', self.preferences_text())

        window = s.start_librarian()
        s.desktop.wait_for_title(window, UNTITLED + MODIFIED, timeout=120)
        s.desktop.wait_for_only_window(window)
        self.assertNotIn(TITLES["en"][0], [name for _, name in s.desktop.visible_windows()])
        s.quit()

    def test_with_no_stored_place_it_opens_beside_the_main_window(self):
        # Right of the main window, or left of it when the screen has no room on the right;
        # never over the table, always on the screen.
        for main_x, side in ((0, "right"), (330, "left")):
            with self.subTest(side=side):
                s = self.session
                window = s.start_librarian(preferences={"ShowPresetWindow": 1, "AutoReceive": 0,
                                                        "MainWindowPositionX": main_x, "MainWindowPositionY": 40})
                presets = s.desktop.wait_for_window(TITLES["en"][0])
                main_left, main_top, main_width, _ = s.desktop.geometry(window)
                left, top, width, height = s.desktop.geometry(presets)
                s.screenshot(f"beside-{side}")
                if side == "right":
                    self.assertGreaterEqual(left, main_left + main_width)
                else:
                    self.assertLessEqual(left + width, main_left)
                self.assertEqual(top, main_top)
                self.assertTrue(0 <= left and left + width <= SCREEN[0] and 0 <= top and top + height <= SCREEN[1],
                                f"{(left, top, width, height)} is off the screen")
                s.quit()

    def test_the_preferences_check_box_opens_and_closes_it(self):
        self.check_box_round_trip("en")

    def test_in_japanese(self):
        self.check_box_round_trip("ja", {"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8"})

    def check_box_round_trip(self, language, env=None):
        s = self.session
        window = s.start_librarian(preferences={"ShowPresetWindow": 0, "AutoReceive": 0, **PLACEMENT}, env=env)
        presets_title, preferences_title = TITLES[language]

        s.desktop.key(window, "ctrl+comma")
        preferences = s.desktop.wait_for_window(preferences_title)
        s.desktop.click(preferences, *SHOW_PRESET_WINDOW_BOX)
        s.screenshot(f"{language}-preferences")
        s.desktop.click(preferences, *PREFERENCES_OK)
        s.desktop.wait_for_window_gone(preferences)
        presets = s.desktop.wait_for_window(presets_title)
        self.assertIn('<ShowPresetWindow Value="1"/>', self.preferences_text())

        s.desktop.click(presets, OPEN_BUTTON_X, row_y(0))
        s.desktop.click(presets, ROW_TEXT_X, row_y(2))
        s.screenshot(f"{language}-preset-window")

        # Unticked, the window goes at once.
        s.desktop.key(window, "ctrl+comma")
        preferences = s.desktop.wait_for_window(preferences_title)
        s.desktop.click(preferences, *SHOW_PRESET_WINDOW_BOX)
        s.desktop.click(preferences, *PREFERENCES_OK)
        s.desktop.wait_for_window_gone(presets)
        self.assertIn('<ShowPresetWindow Value="0"/>', self.preferences_text())
        s.quit()


if __name__ == "__main__":
    unittest.main()
