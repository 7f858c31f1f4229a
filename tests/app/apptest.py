"""Helpers for tests that run the real program under the test display."""
import os
import pathlib
import signal
import subprocess
import tempfile
import time


class Librarian:
    """One run of the program with its own home folder."""

    def __init__(self, executable, home=None, args=(), env=None):
        self.executable = executable
        self.home = pathlib.Path(home or tempfile.mkdtemp(prefix="zundra-app-home-"))
        self.environment = dict(os.environ, HOME=str(self.home), XDG_CONFIG_HOME=str(self.home / ".config"),
                                XDG_DATA_HOME=str(self.home / ".local" / "share"),
                                XDG_RUNTIME_DIR=str(self.runtime_dir()))
        self.environment.update(env or {})
        self.args = list(args)
        self.process = None

    def runtime_dir(self):
        path = self.home / "run"
        path.mkdir(mode=0o700, exist_ok=True)
        return path

    @property
    def preferences_folder(self):
        return self.home / ".config" / "VEXA Zundra QX Librarian"

    def without_reception_at_startup(self):
        """No instrument here: switches off the reception at start-up, whose failure would wait
        for an OK."""
        self.preferences_folder.mkdir(parents=True, exist_ok=True)
        (self.preferences_folder / "PreferencesData.xml").write_text(
            '<PreferencesData><AutoReceive Value="0"/></PreferencesData>')
        return self.preferences_folder

    def start(self):
        self.stdout = open(self.home / "stdout.log", "wb")
        self.stderr = open(self.home / "stderr.log", "wb")
        self.process = subprocess.Popen([self.executable, *self.args], env=self.environment,
                                        stdout=self.stdout, stderr=self.stderr)
        return self

    def launch_again(self, *args, timeout=20):
        """A second launch with the same user: returns its exit code."""
        return subprocess.run([self.executable, *args], env=self.environment, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE).returncode

    def wait_for_window(self, title="Zundra QX Librarian", timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.process.pid), "--name", title],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
            if found:
                return found[-1]
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with {self.process.returncode}: {self.read_stderr()}")
            time.sleep(0.2)
        raise AssertionError(f"no window titled '{title}' appeared")

    def wait_for_text(self, text, stream="stderr", timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in (self.read_stderr() if stream == "stderr" else self.read_stdout()):
                return
            time.sleep(0.1)
        raise AssertionError(f"'{text}' never appeared on {stream}")

    def read_stderr(self):
        return (self.home / "stderr.log").read_text(errors="replace")

    def read_stdout(self):
        return (self.home / "stdout.log").read_text(errors="replace")

    def quit(self, timeout=20):
        """Ends the program the way a keyboard break does, and waits for its clean shutdown."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        code = self.process.wait(timeout=timeout)
        self.stdout.close()
        self.stderr.close()
        return code

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def screenshot(path):
    subprocess.run(f"xwd -root -silent | convert xwd:- '{path}'", shell=True, check=True)
