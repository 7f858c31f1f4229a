#!/usr/bin/env python3
"""The Debian package: built with CPack (again only when what it holds changed), it holds
the programs and the desktop files under /usr, depends on run-time packages only, and the
programs unpacked from it run on their own, far from the build tree.

    test_package.py BUILD_DIR SOURCE_DIR
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD, SOURCE = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
del sys.argv[1:3]
sys.path.insert(0, str(SOURCE / "tests" / "app"))

from apptest import Librarian  # noqa: E402

PACKAGES = BUILD / "packages"
NAME = "zundra-qx-librarian"


def run(*command, cwd=None, env=None):
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
    return result.returncode, result.stdout, result.stderr


def package_inputs():
    yield BUILD / "bin" / NAME
    yield BUILD / "bin" / "zdrtool"
    yield BUILD / "CPackConfig.cmake"
    for folder in ("resources/desktop", "resources/icons", "resources/images", "resources/man"):
        yield from (p for p in (SOURCE / folder).rglob("*") if p.is_file())


def current_package():
    """The package in the build tree, made again with CPack when anything in it is newer."""
    packages = sorted(PACKAGES.glob(NAME + "_*.deb"), key=lambda p: p.stat().st_mtime)
    newest_input = max(p.stat().st_mtime for p in package_inputs())
    if packages and packages[-1].stat().st_mtime > newest_input:
        return packages[-1]
    code, out, err = run("cpack", "-G", "DEB", cwd=BUILD)
    assert code == 0, out + err
    packages = sorted(PACKAGES.glob(NAME + "_*.deb"), key=lambda p: p.stat().st_mtime)
    assert packages, out
    return packages[-1]


def edit_buffer_dump(name):
    """The instrument's dump to its edit buffer of a program holding only a name."""
    binary = bytearray(80)
    binary[16:16 + len(name)] = name.encode("ascii")
    packed = bytearray()
    for start in range(0, 80, 7):
        group = binary[start:start + 7]
        packed.append(sum(((b >> 7) & 1) << k for k, b in enumerate(group)))
        packed.extend(b & 0x7F for b in group)
    return bytes([0xF0, 0x7D, 0x30, 0x00, 0x02, 0x45, 0x40]) + bytes(packed) + bytes([0xF7])


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = current_package()
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="zundra-package-"))
        cls.root = cls.folder / "root"
        code, out, err = run("dpkg", "-x", str(cls.deb), str(cls.root))
        assert code == 0, err
        cls.bin = cls.root / "usr" / "bin"
        # Nothing of the build: no PATH into it, a folder of its own to run in.
        cls.env = dict(PATH="/usr/bin:/bin", HOME=str(cls.folder), LANG="C.UTF-8",
                       JACK_DEFAULT_SERVER="zundra-tests-no-server")
        cls.work = cls.folder / "work"
        cls.work.mkdir()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def field(self, name):
        code, out, err = run("dpkg-deb", "--field", str(self.deb), name)
        self.assertEqual(code, 0, err)
        return out.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), NAME)
        self.assertEqual(self.field("Section"), "sound")
        self.assertRegex(self.field("Version"), r"^\d+\.\d+\.\d+")

    def test_depends_on_run_time_packages_that_exist(self):
        depends = self.field("Depends")
        groups = [g.strip() for g in depends.split(",") if g.strip()]
        names = {re.split(r"[ (]", alternative.strip())[0] for g in groups for alternative in g.split("|")}
        for needed in ("libc6", "libstdc++6", "libasound2", "libjack-jackd2-0", "libfreetype6", "libx11-6"):
            self.assertIn(needed, names, depends)
        self.assertFalse([n for n in names if n.endswith("-dev") or n in ("cmake", "g++", "juce-modules-source")], depends)
        # Every group names at least one real Debian package (the test machine has them all).
        for group in groups:
            alternatives = [re.split(r"[ (]", a.strip())[0] for a in group.split("|")]
            known = [a for a in alternatives if run("dpkg-query", "-W", a)[0] == 0]
            self.assertTrue(known, f"no package of '{group}' is known to dpkg")

    def test_contents(self):
        code, out, err = run("dpkg-deb", "--contents", str(self.deb))
        self.assertEqual(code, 0, err)
        files = sorted(line.split()[-1].lstrip(".") for line in out.splitlines() if not line.startswith("d"))
        icons = [f"/usr/share/icons/hicolor/{s}x{s}/apps/{NAME}.png" for s in (16, 22, 24, 32, 48, 64, 128, 256, 512)]
        expected = sorted([f"/usr/bin/{NAME}", "/usr/bin/zdrtool", f"/usr/share/applications/{NAME}.desktop",
                           f"/usr/share/mime/packages/{NAME}.xml", f"/usr/share/doc/{NAME}/copyright",
                           f"/usr/share/doc/{NAME}/README.md", *icons,
                           "/usr/share/metainfo/invalid.zundraqx.Librarian.metainfo.xml",
                           "/usr/share/bash-completion/completions/zdrtool",
                           f"/usr/share/man/man1/{NAME}.1", "/usr/share/man/man1/zdrtool.1"])
        self.assertEqual(files, expected)

    def test_programs_hold_no_path_into_the_build_tree(self):
        for program in (NAME, "zdrtool"):
            code, out, err = run("readelf", "--dynamic", str(self.bin / program))
            self.assertEqual(code, 0, err)
            self.assertNotIn("RUNPATH", out, program)
            self.assertNotIn("RPATH", out, program)
            self.assertNotIn(str(BUILD).encode(), (self.bin / program).read_bytes(), program)

    def test_zdrtool_runs_from_the_package(self):
        zdrtool = str(self.bin / "zdrtool")
        code, out, err = run(zdrtool, "--help", cwd=self.work, env=self.env)
        self.assertEqual(code, 0, err)
        self.assertIn("convert IN OUT", out)

        (self.work / "two.syx").write_bytes(edit_buffer_dump("Packaged One") + edit_buffer_dump("Packaged Two"))
        code, out, err = run(zdrtool, "convert", "two.syx", "Bank.zdrlib", cwd=self.work, env=self.env)
        self.assertEqual(code, 0, err)
        code, out, err = run(zdrtool, "list", "Bank.zdrlib", cwd=self.work, env=self.env)
        self.assertEqual(code, 0, err)
        lines = out.splitlines()
        self.assertEqual(len(lines), 15, out)
        self.assertTrue(lines[1].startswith("A1    Packaged One "), lines[1])
        self.assertTrue(lines[2].startswith("A2    Packaged Two "), lines[2])

    @unittest.skipUnless(os.environ.get("DISPLAY"), "needs the test display")
    def test_the_librarian_runs_from_the_package_and_imports_sysex(self):
        sysex = self.work / "Sounds.syx"
        sysex.write_bytes(edit_buffer_dump("Launched"))
        (self.folder / "app-home").mkdir()
        app = Librarian(str(self.bin / NAME), home=self.folder / "app-home", args=[str(sysex)],
                        env=dict(self.env, DISPLAY=os.environ["DISPLAY"]))
        self.addCleanup(app.kill)
        app.start()
        # Imported at launch: an edit of the untitled library, and nothing asked.
        app.wait_for_window(title=r"Untitled \(Modified\)")
        self.assertEqual(app.quit(timeout=60), 0)


if __name__ == "__main__":
    unittest.main()
