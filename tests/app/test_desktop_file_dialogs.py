#!/usr/bin/env python3
"""Where the desktop has a file dialog of its own (zenity, or kdialog in a KDE session), the
program asks through it: Save As and Open go through the dialog program as the desktop runs it,
the program keeps its rules (the extension forced onto the name), and a cancelled dialog changes
nothing. The dialog programs here are small stand-ins on the PATH that answer as the real ones do
(the chosen path on standard output, exit code 1 when cancelled) and note how they were called.
Without either program the built-in chooser is used, which the other whole-program tests drive."""
import os
import pathlib
import stat
import sys
import tempfile
import unittest

from apptest import Librarian
from desktop import Desktop
from instrument import wait_until

EXECUTABLE = sys.argv.pop(1)

STAND_IN = """#!/bin/sh
printf '%s\\n' "$0" "$@" >> "{log}"
answer=$(cat "{answer}")
[ -n "$answer" ] || exit 1
printf '%s\\n' "$answer"
"""


class DesktopFileDialogs(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="zundra-desktop-dialogs-"))
        self.bin = self.folder / "bin"
        self.bin.mkdir()
        self.log = self.folder / "calls.log"
        self.answer = self.folder / "answer"
        self.answer.write_text("")

    def install(self, program):
        path = self.bin / program
        path.write_text(STAND_IN.format(log=self.log, answer=self.answer))
        path.chmod(path.stat().st_mode | stat.S_IEXEC)

    def calls(self):
        """Each call as the list of its arguments, the program's own path first."""
        text = self.log.read_text() if self.log.exists() else ""
        calls, current = [], None
        for line in text.splitlines():
            if line.startswith(str(self.bin)):
                current = [line]
                calls.append(current)
            elif current is not None:
                current.append(line)
        return calls

    def children(self):
        pid = self.app.process.pid
        found = []
        for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
            try:
                found += (task / "children").read_text().split()
            except FileNotFoundError:
                pass
        return found

    def wait_for_dialog_to_end(self, count, program):
        """The program takes keys again only once it has seen the dialog program end: it reaps the
        child and leaves its wait in one step, so a child no longer there means the next key counts."""
        wait_until(lambda: len(self.calls()) == count, 60, message=f"{program} to be asked")
        wait_until(lambda: not self.children(), 60, message=f"the program to see {program} end")

    def start(self, env=None):
        environment = {"PATH": f"{self.bin}:{os.environ['PATH']}", **(env or {})}
        (self.folder / "home").mkdir(exist_ok=True)
        self.app = Librarian(EXECUTABLE, home=self.folder / "home", env=environment)
        self.addCleanup(self.app.kill)
        self.app.without_reception_at_startup()
        self.app.start()
        self.desktop = Desktop(self.app, self.folder / "screenshots")
        return self.desktop.wait_for_window("Zundra QX Librarian - ", exact=False)

    def save_as_and_open(self, program, save_words, open_words):
        window = self.start()
        title = self.desktop.title(window)

        # Cancelled: nothing is saved, the title stays.
        self.desktop.key(window, "ctrl+shift+s")
        self.wait_for_dialog_to_end(1, program)
        self.assertEqual(self.desktop.title(window), title)

        # A name without the extension: the library goes to that name with ".zdrlib".
        self.answer.write_text(str(self.folder / "Chosen"))
        self.desktop.key(window, "ctrl+shift+s")
        self.desktop.wait_for_title(window, "Zundra QX Librarian - Chosen.zdrlib")
        self.assertTrue((self.folder / "Chosen.zdrlib").is_file())

        # Open asks the same program and reads the file it names.
        self.desktop.key(window, "ctrl+n")
        self.desktop.wait_for_title(window, title)
        self.answer.write_text(str(self.folder / "Chosen.zdrlib"))
        self.desktop.key(window, "ctrl+o")
        self.desktop.wait_for_title(window, "Zundra QX Librarian - Chosen.zdrlib")

        calls = self.calls()
        self.assertEqual(len(calls), 3, calls)
        self.assertTrue(all(pathlib.Path(c[0]).name == program for c in calls), calls)
        for call, words in ((calls[1], save_words), (calls[2], open_words)):
            for word in words:
                self.assertTrue(any(word in argument for argument in call[1:]), f"{word} not in {call}")
        self.assertEqual(self.app.quit(), 0)

    def test_zenity(self):
        self.install("zenity")
        self.save_as_and_open("zenity", ["--file-selection", "--save", "--confirm-overwrite", "--title=Save Library", "*.zdrlib"],
                              ["--file-selection", "--title=Open Library", "*.zdrlib"])

    def test_kdialog_in_a_kde_session(self):
        self.install("zenity")
        self.install("kdialog")
        os.environ["KDE_FULL_SESSION"] = "true"
        self.addCleanup(os.environ.pop, "KDE_FULL_SESSION")
        self.save_as_and_open("kdialog", ["--getsavefilename", "--title=Save Library", "*.zdrlib"],
                              ["--getopenfilename", "--title=Open Library", "*.zdrlib"])


if __name__ == "__main__":
    unittest.main()
