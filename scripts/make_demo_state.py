#!/usr/bin/env python3
"""Writes a state file for zundra-emulator holding the first 14 factory programs (and
empty global data), so the demo instrument has real sounds to hand over."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "resources" / "factory"))
import make_factory_preset as factory  # noqa: E402

programs = [factory.program_binary(*entry[:6]) for entry in factory.PROGRAMS[:14]]
pathlib.Path(sys.argv[1]).write_bytes(b"".join(programs) + bytes(48))
