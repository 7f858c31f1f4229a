"""What the whole-program tests share: the programs under test, a librarian run against a private
JACK server, the main window's geometry and the file chooser."""
import pathlib
import subprocess
import sys

from apptest import Librarian
from desktop import Desktop
from instrument import Emulator, JackServer, temporary_folder, wait_until

SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[2]
DEMO_STATE_SCRIPT = SOURCE_ROOT / "scripts" / "make_demo_state.py"

APPLICATION_NAME = "Zundra QX Librarian"
UNTITLED = f"{APPLICATION_NAME} - Untitled"
MODIFIED = " (Modified)"

# Main window layout (content coordinates): menu bar 20, header 85, then the program pane whose
# right part (from x = 281) is the program table with its 28-pixel header.
MENU_BAR_HEIGHT = 20
HEADER_HEIGHT = 85
TABLE_LEFT = 281
TABLE_TOP = MENU_BAR_HEIGHT + HEADER_HEIGHT + 28
SLOT_COLUMN_X = TABLE_LEFT + 24
NAME_COLUMN_X = TABLE_LEFT + 48 + 60


def take_programs():
    """The paths the test runner gives: librarian, emulator, zdrtool, screenshot folder."""
    librarian, emulator, zdrtool, screenshots = sys.argv[1:5]
    del sys.argv[1:5]
    return librarian, emulator, zdrtool, pathlib.Path(screenshots)


class Session:
    """A JACK server, the emulators on it and one librarian with its own home folder."""

    def __init__(self, test, librarian, emulator, zdrtool, screenshots):
        self.test = test
        self.librarian_path = librarian
        self.emulator_path = emulator
        self.zdrtool = zdrtool
        self.folder = temporary_folder("zundra-e2e-")
        self.jack = JackServer(self.folder).start()
        test.addCleanup(self.jack.stop)
        self.screenshots = screenshots
        self.app = None
        self.desktop = None

    def start_emulator(self, state_file, name="Zundra QX", options=()):
        return Emulator(self.emulator_path, self.jack, state_file, name=name, options=options).start()

    def make_demo_state(self, path):
        subprocess.run([sys.executable, str(DEMO_STATE_SCRIPT), str(path)], check=True, timeout=60)
        return pathlib.Path(path)

    def receive_with_zdrtool(self, library):
        """Saves the connected instrument's library through the command-line tool."""
        result = subprocess.run([self.zdrtool, "receive", str(library)], env=self.jack.environment,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
        self.test.assertEqual(result.returncode, 0, result.stdout)
        return library

    @property
    def home(self):
        return self.folder / "home"

    def start_librarian(self, args=(), preferences=None, env=None):
        self.home.mkdir(exist_ok=True)
        self.app = Librarian(self.librarian_path, home=self.home, args=args,
                             env={"JACK_DEFAULT_SERVER": self.jack.name, "JACK_NO_AUDIO_RESERVATION": "1",
                                  **(env or {})})
        self.test.addCleanup(self.app.kill)
        if preferences is not None:
            self.app.preferences_folder.mkdir(parents=True, exist_ok=True)
            (self.app.preferences_folder / "PreferencesData.xml").write_text(
                "<PreferencesData>" + "".join(f'<{k} Value="{v}"/>' for k, v in preferences.items())
                + "</PreferencesData>")
        self.app.start()
        self.desktop = Desktop(self.app, self.screenshots)
        # Runs before the kill above: what the screen showed when the test ended.
        self.test.addCleanup(self._last_screenshot)
        self.window = self.desktop.wait_for_window(APPLICATION_NAME, exact=False)
        return self.window

    def _last_screenshot(self):
        if self.app.process.poll() is None:
            self.screenshot("last")

    def screenshot(self, name):
        return self.desktop.screenshot(f"{self.test.id().split('.')[-1]}-{name}")

    def choose_file(self, title, path, timeout=60):
        """Answers the file chooser titled `title` with a full path typed into its file name box."""
        if not self.desktop.choose_file(title, path, timeout=timeout):
            self.screenshot("file-chooser-stuck")
            raise AssertionError(f"the file chooser '{title}' did not accept {path}")

    def row_y(self, row, row_height=25):
        return TABLE_TOP + row * row_height + row_height // 2

    def quit(self):
        code = self.app.quit(timeout=60)
        self.test.assertEqual(code, 0, self.app.read_stderr())


__all__ = ["Session", "take_programs", "wait_until", "APPLICATION_NAME", "UNTITLED", "MODIFIED"]
