#!/usr/bin/env python3
"""Checks the layering of source/ from its include lines.

- The foundation includes only the framework, the standard library and itself.
- Core code (data, files, MIDI and communication, the command-line tool) never includes
  window code; the progress dialog is the one window that lives in midi/.
- No two units (a .h with its .cpp) include each other.

Usage: check_layers.py PROJECT_DIR
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FOUNDATION = "foundation/"
CORE = ("data/", "file/", "midi/", "cli/", FOUNDATION)
# Units in core folders that the layout puts there but that belong to the window library.
CORE_EXCEPTIONS = {"midi/MidiCommunicationDialog", "midi/MidiCommunicationManager",
                   "data/CTRVClipboard", "data/platform/X11ClipboardSelection"}
WINDOW_FOLDERS = ("ui/", "menu/", "tools/")
WINDOW_UNITS = CORE_EXCEPTIONS | {
    "application/DocumentOperations", "application/PreferencesEditComponent",
    "application/PreferencesActions", "application/ZundraLibrarianApplication",
}


def includes_of(source_dir):
    result = {}
    for path in sorted(source_dir.rglob("*")):
        if path.suffix in (".h", ".cpp"):
            rel = path.relative_to(source_dir).as_posix()
            result[rel] = [inc for inc in INCLUDE.findall(path.read_text(encoding="utf-8"))
                           if (source_dir / inc).exists()]
    return result


def unit_of(name):
    return name.rsplit(".", 1)[0]


def is_window_code(name):
    return name.startswith(WINDOW_FOLDERS) or unit_of(name) in WINDOW_UNITS


def layer_faults(includes):
    faults = []
    for name, incs in includes.items():
        for inc in incs:
            if name.startswith(FOUNDATION) and not inc.startswith(FOUNDATION):
                faults.append(f"{name}: the foundation includes {inc}")
            elif (name.startswith(CORE) and unit_of(name) not in CORE_EXCEPTIONS
                  and is_window_code(inc)):
                faults.append(f"{name}: core code includes window code {inc}")
    return faults


def mutual_units(includes):
    """Pairs of units that include each other (a .h and its .cpp count as one unit)."""
    graph = {}
    for name, incs in includes.items():
        graph.setdefault(unit_of(name), set()).update(
            unit_of(inc) for inc in incs if unit_of(inc) != unit_of(name))
    return sorted((a, b) for a, edges in graph.items() for b in edges
                  if a < b and a in graph.get(b, ()))


def main():
    source_dir = Path(sys.argv[1]) / "source"
    includes = includes_of(source_dir)
    faults = layer_faults(includes)
    faults += [f"include circle: {a} and {b} include each other" for a, b in mutual_units(includes)]
    for fault in faults:
        print(fault)
    print(f"{len(includes)} files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
