#!/usr/bin/env python3
"""The launcher, the file types and the icons are what the desktop's own tools accept, and
the files the programs write are recognised by their type.

    test_desktop_files.py ZDRTOOL SOURCE_DIR FACTORY_PRESET
"""
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ZDRTOOL, SOURCE, FACTORY_PRESET = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
del sys.argv[1:4]

DESKTOP = SOURCE / "resources" / "desktop" / "zundra-qx-librarian.desktop"
MIME = SOURCE / "resources" / "desktop" / "zundra-qx-librarian.xml"
ICONS = SOURCE / "resources" / "icons" / "hicolor"
MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"


def run(*command, env=None, cwd=None):
    result = subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
    return result.returncode, result.stdout.strip()


def edit_buffer_dump(fill):
    return bytes([0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x40]) + bytes([fill & 0x7F]) * 92 + bytes([0xF7])


class DesktopEntry(unittest.TestCase):
    def test_the_launcher_validates(self):
        code, output = run("desktop-file-validate", str(DESKTOP))
        self.assertEqual((code, output), (0, ""))

    def test_every_type_the_launcher_opens_is_declared(self):
        entry = dict(line.split("=", 1) for line in DESKTOP.read_text().splitlines() if "=" in line)
        opened = {t for t in entry["MimeType"].split(";") if t}
        declared = {m.get("type") for m in ET.parse(MIME).getroot().iter(MIME_NS + "mime-type")}
        self.assertEqual(opened, declared)
        self.assertEqual(entry["Icon"], "zundra-qx-librarian")
        self.assertTrue(entry["Exec"].startswith("zundra-qx-librarian "), entry["Exec"])

    def test_icons_have_the_size_their_folder_names(self):
        folders = sorted(ICONS.iterdir())
        self.assertGreaterEqual(len(folders), 8)
        for folder in folders:
            png = (folder / "apps" / "zundra-qx-librarian.png").read_bytes()
            self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n", folder.name)
            width, height, depth, colour = struct.unpack(">IIBB", png[16:26])
            self.assertEqual(f"{width}x{height}", folder.name)
            self.assertEqual((depth, colour), (8, 6), f"{folder.name}: 8-bit RGBA")


class FileTypes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="zundra-mime-"))
        data = cls.folder / "share"
        (data / "mime" / "packages").mkdir(parents=True)
        shutil.copy(MIME, data / "mime" / "packages")
        code, output = run("update-mime-database", "-V", str(data / "mime"))
        assert code == 0, output
        assert "warning" not in output.lower(), output
        # The generic desktop: xdg-mime asks the shared MIME database through mimetype. Without
        # a display or session bus it does not go looking for a desktop session either.
        session = ("DESKTOP_SESSION", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "KDE_FULL_SESSION",
                   "GNOME_DESKTOP_SESSION_ID")
        cls.env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k not in session}
        cls.env.update(XDG_DATA_HOME=str(data), XDG_DATA_DIRS="/usr/share", HOME=str(cls.folder))

        # Files the programs write: a SysEx file, and the library and program made from it.
        files = cls.folder / "files"
        files.mkdir()
        (files / "one.syx").write_bytes(edit_buffer_dump(0x21) + edit_buffer_dump(0x42))
        for command in (["one.syx", "Bank.zdrlib"], ["Bank.zdrlib", "Sound.zdrprog", "--slots", "A2"], ["Bank.zdrlib", "Bank.syx"]):
            code, output = run(ZDRTOOL, "convert", *command, cwd=files)
            assert code == 0, output
        shutil.copy(FACTORY_PRESET, files / "Factory.zdrpreset")
        for name in ("Bank.zdrlib", "Sound.zdrprog", "Factory.zdrpreset"):
            shutil.copy(files / name, files / ("no-extension-" + pathlib.Path(name).stem))
        cls.files = files

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def query(self, name):
        code, output = run("xdg-mime", "query", "filetype", str(self.files / name), env=self.env)
        self.assertEqual(code, 0, output)
        return output

    def test_by_extension(self):
        for name, expected in (("Bank.zdrlib", "application/x-zundra-qx-library"),
                               ("Sound.zdrprog", "application/x-zundra-qx-program"),
                               ("Factory.zdrpreset", "application/x-zundra-qx-preset"),
                               ("Bank.syx", "application/x-sysex")):
            with self.subTest(name=name):
                self.assertEqual(self.query(name), expected)

    def test_by_content(self):
        # A program file is a library archive of one program: by content alone, a library.
        for name, expected in (("no-extension-Bank", "application/x-zundra-qx-library"),
                               ("no-extension-Sound", "application/x-zundra-qx-library"),
                               ("no-extension-Factory", "application/x-zundra-qx-preset")):
            with self.subTest(name=name):
                self.assertEqual(self.query(name), expected)

    def test_other_zip_files_stay_zip_files(self):
        shutil.make_archive(str(self.files / "other"), "zip", root_dir=SOURCE / "resources" / "desktop")
        self.assertEqual(self.query("other.zip"), "application/zip")


if __name__ == "__main__":
    unittest.main()
