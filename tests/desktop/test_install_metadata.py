#!/usr/bin/env python3
"""What an installed copy brings besides the programs: the AppStream file passes the validator,
each manual page renders with man, and zdrtool's bash completion offers its commands, each
command's options and the files it reads.

    test_install_metadata.py SOURCE_DIR MAN_PAGE_DIR
"""
import os
import re
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE, MAN_PAGES = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
del sys.argv[1:3]
DESKTOP = SOURCE / "resources" / "desktop"


def run(*command, env=None, cwd=None):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60, env=env, cwd=cwd)


class InstallMetadata(unittest.TestCase):
    def test_appstream_file_is_valid(self):
        result = run("appstreamcli", "validate", "--no-net", "--no-color", str(DESKTOP / "zundra-qx-librarian.metainfo.xml"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_manual_pages_render(self):
        for page, words in (("zundra-qx-librarian.1", ["SYNOPSIS", "F2", "zdrtool(1)"]),
                            ("zdrtool.1", ["--midi-system", "receive OUT", "EXIT STATUS", "zundra-qx-librarian(1)"])):
            with self.subTest(page):
                result = run("man", "--warnings", "-l", str(MAN_PAGES / page),
                             env=dict(os.environ, MANWIDTH="100", LANG="C.UTF-8"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "", "groff warns about the page")
                # Bold and underline come as overstrikes (a character, a backspace, the character).
                text = re.sub(".\x08", "", result.stdout).replace("\u2010", "-")
                for word in words:
                    self.assertIn(word, text)

    def test_bash_completion(self):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="zundra-completion-"))
        for name in ("bank.zdrlib", "lead.zdrprog", "dump.syx", "photo.png"):
            (folder / name).write_text("")
        (folder / "sounds").mkdir()

        def complete(line):
            words = line.split(" ")
            script = (f"source /usr/share/bash-completion/bash_completion; source '{DESKTOP / 'zdrtool.bash-completion'}'; "
                      f"COMP_LINE='{line}'; COMP_POINT=${{#COMP_LINE}}; COMP_WORDS=({' '.join(repr(w) for w in words)}); "
                      f"COMP_CWORD={len(words) - 1}; _zdrtool; printf '%s\\n' \"${{COMPREPLY[@]}}\"")
            result = run("bash", "-c", script, cwd=folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            return sorted(w for w in result.stdout.split("\n") if w)

        cases = [
            ("zdrtool d", ["diff", "doctor", "duplicates"]),
            ("zdrtool --midi-system=a", ["alsa", "auto"]),
            ("zdrtool send --no", ["--no-backup", "--no-verify"]),
            ("zdrtool info ", ["bank.zdrlib", "dump.syx", "lead.zdrprog", "sounds"]),
            ("zdrtool send ", ["bank.zdrlib", "lead.zdrprog", "sounds"]),
            ("zdrtool import dump.syx --to ", ["sounds"]),
            ("zdrtool collection ", ["export", "import"]),
        ]
        for line, expected in cases:
            with self.subTest(line):
                self.assertEqual(complete(line), expected)


if __name__ == "__main__":
    unittest.main()
