"""A private JACK server with the instrument emulator on it, for tests that run the real program
against an instrument. Nothing here touches a JACK server the user may have running."""
import ctypes
import fcntl
import itertools
import os
import pathlib
import re
import signal
import subprocess
import tempfile
import time

PROGRAM_SIZE = 80
NUM_SLOTS = 14
GLOBAL_SIZE = 48
NAME_OFFSET = 16
NAME_SIZE = 16

_counter = itertools.count(1)


def wait_until(condition, timeout, interval=0.1, message="condition"):
    """Polls until condition() gives a true value, which it returns; fails after timeout seconds."""
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() >= deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {message}")
        time.sleep(interval)


def slot_name(slot):
    return ("A" if slot < 7 else "B") + str(slot % 7 + 1)


def program_name(program):
    """The name field as the librarian shows it: bytes with the top bit set end the text, as does a zero."""
    text = ""
    for byte in program[NAME_OFFSET:NAME_OFFSET + NAME_SIZE]:
        if byte == 0 or byte >= 0x80:
            break
        text += chr(byte)
    return text


def state_names(state_bytes):
    """The 14 program names held by an emulator state file."""
    assert len(state_bytes) == NUM_SLOTS * PROGRAM_SIZE + GLOBAL_SIZE, len(state_bytes)
    return [program_name(state_bytes[s * PROGRAM_SIZE:(s + 1) * PROGRAM_SIZE]) for s in range(NUM_SLOTS)]


def state_program(state_bytes, slot):
    return state_bytes[slot * PROGRAM_SIZE:(slot + 1) * PROGRAM_SIZE]


def _die_with_parent():
    """Runs in the child before exec: a test that is killed must not leave its server or
    instrument behind (a killed JACK server also keeps its entry in JACK's server table)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_child(arguments, **options):
    return subprocess.Popen(arguments, preexec_fn=_die_with_parent, **options)


# The same slots as the C++ tests' servers: JACK frees the entry of a server that died only
# when one of the same name starts, so a few fixed names keep its eight-entry table usable.
JACK_SLOTS = 6


class JackServer:
    """jackd with the dummy driver under a slot name claimed by a lock file; synchronous mode so
    that a client that misses a cycle on a loaded machine delays the graph instead of losing
    MIDI events, and a client time-out of 200 ms (the server waits ten times that for a slow
    client, against 107 ms by default) so that a stall of the slow builds does not lose them
    either."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.name = None
        self.environment = None
        self.lock = None
        self.process = None
        self.children = []

    def _claim(self, slot):
        lock = open(f"/tmp/zundra-jack-slot-{slot}.lock", "a+")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            lock.close()
            return False
        self.lock = lock
        self.name = f"zundra-test-{slot}"
        self.environment = dict(os.environ, JACK_DEFAULT_SERVER=self.name, JACK_NO_START_SERVER="1",
                                JACK_NO_AUDIO_RESERVATION="1")
        return True

    def _release(self):
        if self.lock:
            self.lock.close()
            self.lock = None

    def start(self, timeout=30):
        failures = []
        for slot in range(JACK_SLOTS):
            if not self._claim(slot):
                continue
            self.log = open(self.folder / "jackd.log", "wb")
            self.process = start_child(["jackd", "-S", "-t", "200", "-n", self.name, "-d", "dummy", "-r", "48000", "-p", "256"],
                                       env=self.environment, stdout=self.log, stderr=subprocess.STDOUT)
            try:
                wait_until(self._answers, timeout, interval=0.2, message=f"JACK server {self.name}")
                return self
            except AssertionError as failure:
                failures.append(str(failure))
                self.stop()
        raise AssertionError("no JACK server started: " + "\n".join(failures or ["every slot is taken"]))

    def _answers(self):
        if self.process.poll() is not None:
            raise AssertionError(f"jackd ended: {(self.folder / 'jackd.log').read_text(errors='replace')}")
        return subprocess.run(["jack_lsp"], env=self.environment, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=20).returncode == 0

    def ports(self):
        return subprocess.run(["jack_lsp"], env=self.environment, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=20).stdout.splitlines()

    def connections(self):
        return subprocess.run(["jack_lsp", "-c"], env=self.environment, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, timeout=20).stdout

    def stop(self):
        for child in reversed(self.children):
            child.stop()
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process:
            self.log.close()
        self._release()


class Emulator:
    """zundra-emulator on a JackServer, printing what it hears and says."""

    HEARD = re.compile(r"^heard ((?:[0-9A-F]{2} )+)$", re.MULTILINE)
    EDIT_BUFFER = re.compile(r"^edit buffer ((?:[0-9A-F]{2} )+)$", re.MULTILINE)
    VOICE = re.compile(r"^voice ((?:[0-9A-F]{2} )+)$", re.MULTILINE)

    def __init__(self, executable, server, state_file, name="Zundra QX", options=()):
        self.executable = executable
        self.server = server
        self.state_file = pathlib.Path(state_file)
        self.name = name
        self.options = list(options)
        self.log_path = server.folder / f"emulator-{next(_counter)}.log"
        self.process = None

    def start(self, timeout=30):
        self.log = open(self.log_path, "wb")
        self.process = start_child([self.executable, "--name", self.name, "--state", str(self.state_file),
                                    "--verbose", *self.options],
                                   env=self.server.environment, stdout=self.log, stderr=subprocess.STDOUT)
        self.server.children.append(self)
        wait_until(self._ready, timeout, message="the emulator to be ready")
        return self

    def _ready(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the emulator ended: {self.output()}")
        return "ready " in self.output()

    def output(self):
        return self.log_path.read_text(errors="replace")

    def heard(self):
        """Every message the emulator heard, as lists of byte values, in order."""
        return [[int(b, 16) for b in m.split()] for m in self.HEARD.findall(self.output())]

    def channel_messages(self):
        """Every channel message heard (notes, control changes), as lists of byte values, in order."""
        return [[int(b, 16) for b in m.split()] for m in self.VOICE.findall(self.output())]

    def control_changes(self):
        """(channel 1-16, controller, value) of every control change heard."""
        return [((m[0] & 0x0F) + 1, m[1], m[2]) for m in self.channel_messages() if m[0] & 0xF0 == 0xB0]

    def notes(self):
        """("on" or "off", channel 1-16, note, velocity) of every note message heard."""
        return [("on" if m[0] & 0xF0 == 0x90 else "off", (m[0] & 0x0F) + 1, m[1], m[2])
                for m in self.channel_messages() if m[0] & 0xF0 in (0x80, 0x90)]

    def heard_function(self, function):
        """Messages heard for the instrument (F0 7D 3n 00 02 45 ...) with the given function byte."""
        return [m for m in self.heard()
                if len(m) >= 8 and m[1] == 0x7D and m[2] & 0xF0 == 0x30 and m[4:6] == [0x02, 0x45] and m[6] == function]

    def edit_buffers(self):
        """Every program the edit buffer took (80 bytes each, as the emulator unpacked them), in order."""
        return [bytes(int(b, 16) for b in m.split()) for m in self.EDIT_BUFFER.findall(self.output())]

    def program_dump_requests(self):
        """The program numbers of every program dump request heard, in order."""
        return [m[7] | (m[8] << 7) for m in self.heard_function(0x1C)]

    def program_dumps_heard(self):
        return [m[7] | (m[8] << 7) for m in self.heard_function(0x4C)]

    def device_searches(self):
        return [m for m in self.heard() if len(m) == 6 and m[1] == 0x7D and m[2] == 0x50 and m[3] == 0x00]

    def state(self):
        return self.state_file.read_bytes()

    def stop(self):
        """Stops the emulator, which saves its state as it goes."""
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process and not self.log.closed:
            self.log.close()


def make_demo_state(script, path):
    subprocess.run(["python3", str(script), str(path)], check=True, timeout=60)
    return pathlib.Path(path)


def zdrtool_list(zdrtool, library):
    """The rows of `zdrtool list` as (slot, name, author) tuples."""
    result = subprocess.run([zdrtool, "list", str(library)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError(f"zdrtool list {library} failed ({result.returncode}): {result.stderr}")
    lines = result.stdout.splitlines()
    assert lines[0].startswith("Slot  Name"), lines
    return [(line[0:6].strip(), line[6:24].rstrip(), line[56:].strip()) for line in lines[1:]]


def zdrtool_names(zdrtool, library):
    return [name for _, name, _ in zdrtool_list(zdrtool, library)]


def temporary_folder(prefix):
    return pathlib.Path(tempfile.mkdtemp(prefix=prefix))
