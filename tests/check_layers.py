#!/usr/bin/env python3
"""Checks the layering of source/ from its include lines and the build's two libraries.

- The core rooms stand in this order: foundation, data, midi, file. A core room includes
  only itself and the rooms below it; the foundation includes nothing of ours but itself.
- The programs stand on top: the command-line tool (cli) and the window program (ui, tools,
  application, menu, whose rooms use one another). The command-line tool never includes
  window code.
- Window code is a unit the build compiles into zundra_gui, or a header of a window room.
  Code compiled into zundra_core never includes it.
- A few window units live in a core room by design; they are named below with the reason,
  and only they may include window rooms from there.
- No two units (a .h with its .cpp) include each other.

Usage: check_layers.py PROJECT_DIR
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CORE_ORDER = ["foundation", "data", "midi", "file"]
WINDOW_ROOMS = {"ui", "tools", "application", "menu"}
PROGRAM_ROOMS = WINDOW_ROOMS | {"cli"}
# Window units that live in a core room by design.
WINDOW_UNITS_IN_CORE_ROOMS = {
    "midi/MidiCommunicationDialog": "the progress dialog belongs to the communication it shows",
    "midi/MidiCommunicationManager": "runs a communication with its progress dialog",
    "data/CTRVClipboard": "the program clipboard is part of the program data",
    "data/platform/X11ClipboardSelection": "the clipboard's X11 selection, under the clipboard",
}


def includes_of(source_dir):
    result = {}
    for path in sorted(source_dir.rglob("*")):
        if path.suffix in (".h", ".cpp"):
            rel = path.relative_to(source_dir).as_posix()
            result[rel] = [inc for inc in INCLUDE.findall(path.read_text(encoding="utf-8"))
                           if (source_dir / inc).exists()]
    return result


def library_sources(cmake_text, target):
    """The .cpp files listed in add_library(target STATIC ...)."""
    match = re.search(r"add_library\(%s STATIC(.*?)\)" % re.escape(target), cmake_text, re.S)
    if not match:
        raise SystemExit(f"no add_library({target} ...) in source/CMakeLists.txt")
    return {line.split("#")[0].strip() for line in match.group(1).splitlines()} - {""}


def unit_of(name):
    return name.rsplit(".", 1)[0]


def room_of(name):
    return name.split("/", 1)[0]


def window_units(source_dir, includes):
    gui = {unit_of(s) for s in library_sources((source_dir / "CMakeLists.txt").read_text(), "zundra_gui")}
    core = {unit_of(s) for s in library_sources((source_dir / "CMakeLists.txt").read_text(), "zundra_core")}
    units = set(gui)
    # A header-only unit is window code in a window room other than the application's (which
    # holds core units too), or when it includes the framework's window modules.
    for name in includes:
        unit = unit_of(name)
        if unit in gui or unit in core:
            continue
        text = (source_dir / name).read_text(encoding="utf-8")
        if room_of(name) in WINDOW_ROOMS - {"application"} or "juce_gui_" in text:
            units.add(unit)
    return units, core


def layer_faults(includes, window, core):
    faults = []
    for name, incs in includes.items():
        unit, room = unit_of(name), room_of(name)
        for inc in incs:
            inc_unit, inc_room = unit_of(inc), room_of(inc)
            if inc_unit == unit:
                continue
            if unit in core and inc_unit in window:
                faults.append(f"{name}: core library code includes window code {inc}")
            elif room in CORE_ORDER and unit not in WINDOW_UNITS_IN_CORE_ROOMS:
                if inc_room in PROGRAM_ROOMS or CORE_ORDER.index(inc_room) > CORE_ORDER.index(room):
                    faults.append(f"{name}: the {room} room includes {inc} from a room above it")
            elif room == "cli" and inc_unit in window:
                faults.append(f"{name}: the command-line tool includes window code {inc}")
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
    unknown = sorted({room_of(n) for n in includes if "/" in n} - set(CORE_ORDER) - PROGRAM_ROOMS)
    faults = [f"{room}/: a room the layer check does not place" for room in unknown]
    window, core = window_units(source_dir, includes)
    faults += layer_faults(includes, window, core)
    faults += [f"include circle: {a} and {b} include each other" for a, b in mutual_units(includes)]
    for fault in faults:
        print(fault)
    print(f"{len(includes)} files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
