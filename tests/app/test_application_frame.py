#!/usr/bin/env python3
"""The program starts, keeps to one instance, and leaves its preferences behind."""
import sys
import unittest

from apptest import Librarian

EXECUTABLE = sys.argv.pop(1)

DEFAULT_PREFERENCES = (
    '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n'
    "<PreferencesData>\r\n"
    '  <MidiPortAutoScan Value="1"/>\r\n'
    '  <AutoReceive Value="1"/>\r\n'
    '  <WarnBeforeWriting Value="1"/>\r\n'
    '  <MidiInPort Value=""/>\r\n'
    '  <MidiOutPort Value=""/>\r\n'
    '  <LastSavedFolder Value=""/>\r\n'
    '  <ShowPresetWindow Value="0"/>\r\n'
    '  <ShowJIGWindow Value="0"/>\r\n'
    '  <ProgramListHeight Value="25"/>\r\n'
)


class ApplicationFrame(unittest.TestCase):
    def setUp(self):
        self.app = Librarian(EXECUTABLE)
        self.addCleanup(self.app.kill)

    def test_first_start_writes_the_defaults_in_order(self):
        self.app.start()
        self.app.wait_for_window()
        self.assertEqual(self.app.quit(), 0)

        text = (self.app.preferences_folder / "PreferencesData.xml").read_bytes().decode("utf-8")
        self.assertTrue(text.startswith(DEFAULT_PREFERENCES), text)
        self.assertTrue(text.endswith("</PreferencesData>\r\n"), text)

    def test_second_launch_hands_its_document_to_the_first(self):
        self.app.start()
        self.app.wait_for_window()

        self.assertEqual(self.app.launch_again("/tmp/My Sounds/Bank.zdrlib"), 0)
        self.app.wait_for_text('Command line from another launch: "/tmp/My Sounds/Bank.zdrlib"')

        self.assertEqual(self.app.quit(), 0)

    def test_existing_values_survive_and_keys_match_without_case(self):
        self.app.preferences_folder.mkdir(parents=True)
        (self.app.preferences_folder / "PreferencesData.xml").write_text(
            '<PreferencesData><autoreceive Value="0"/><Unknown Value="kept"/></PreferencesData>')
        self.app.start()
        self.app.wait_for_window()
        self.assertEqual(self.app.quit(), 0)

        text = (self.app.preferences_folder / "PreferencesData.xml").read_text()
        self.assertIn('<autoreceive Value="0"/>', text)
        self.assertIn('<Unknown Value="kept"/>', text)
        self.assertEqual(text.count("AutoReceive"), 0, "a key found without case is not added again")


if __name__ == "__main__":
    unittest.main()
