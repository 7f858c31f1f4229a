#!/usr/bin/env python3
"""Documents named on the command line reach the document operations of the running program."""
import sys
import unittest

from apptest import Librarian

EXECUTABLE = sys.argv.pop(1)


class CommandLineDocuments(unittest.TestCase):
    def test_a_broken_library_shows_the_read_error(self):
        app = Librarian(EXECUTABLE)
        broken = app.home / "Broken Bank.zdrlib"
        broken.write_text("not an archive")
        app.args = [str(broken)]
        self.addCleanup(app.kill)

        app.start()
        app.wait_for_window()
        app.wait_for_window(title="Error")
        self.assertEqual(app.quit(), 0)

    def test_a_damaged_sysex_file_shows_why_and_changes_nothing(self):
        app = Librarian(EXECUTABLE)
        # A program dump of the instrument that ends after 40 of its 102 bytes.
        damaged = app.home / "Cut Short.syx"
        damaged.write_bytes(bytes([0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x4C, 0x00, 0x00]) + bytes(31))
        app.args = [str(damaged)]
        self.addCleanup(app.kill)

        app.start()
        app.wait_for_window(title="Error")
        app.wait_for_window(title="Zundra QX Librarian - Untitled$")
        self.assertEqual(app.quit(), 0)

    def test_a_preset_file_is_imported_at_launch(self):
        # The first start installs the built-in preset; its imported copy is a preset file
        # that a second start can import again under a name of its own.
        first = Librarian(EXECUTABLE)
        self.addCleanup(first.kill)
        first.start()
        first.wait_for_window()
        self.assertEqual(first.quit(), 0)

        preset_folder = first.preferences_folder / "Preset Data"
        imported = [p for p in preset_folder.iterdir() if p.suffix == ".izdrpreset"]
        self.assertEqual(len(imported), 1, list(preset_folder.iterdir()))
        registry = (preset_folder / "PresetFileInformation.xml").read_text()

        copy = first.home / "Copy.zdrpreset"
        copy.write_bytes(imported[0].read_bytes())
        imported[0].unlink()  # only a successful import brings it back

        second = Librarian(EXECUTABLE, home=first.home, args=[str(copy)])
        self.addCleanup(second.kill)
        second.start()
        second.wait_for_window()
        self.assertEqual(second.quit(), 0)

        self.assertTrue(imported[0].exists())
        self.assertEqual((preset_folder / "PresetFileInformation.xml").read_text(), registry)


if __name__ == "__main__":
    unittest.main()
