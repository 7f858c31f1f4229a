#!/usr/bin/env python3
"""Writes the built-in preset file (".zdrpreset") that the librarian installs on a first start.

The programs are ours: the instrument's initial program with a name, tempo, scale,
oscillator modes and repeat switch set, every other byte left as the instrument's
initial program has it. The archive has the same entries, order and manifest as the
librarian's own preset writer produces: the preset information, 500 programs (the
ones after the named set are initial programs), and the manifest last.

Usage: make_factory_preset.py OUTPUT
"""
import sys
import zipfile

INITIAL_PROGRAM = bytes.fromhex(
    "50524F47010000000000000000000000"
    "696E6974000000000000000000000000"
    "00000000FF3FFF3FFF3F000000000000"
    "00000000002000200200000000000000"
    "00000000000000004807020A03030300"
)
assert len(INITIAL_PROGRAM) == 80

NAME, TEMPO, SCALE, VCO1, VCO2, REPEAT = 16, 42, 56, 57, 58, 63
NUM_PRESET_PROGRAMS = 500
AUTHOR = "Zundra QX Librarian"

# name, tempo index (0-255, 120 BPM is 70), scale index (0-4: 32, 16, 8, 4, 2),
# VCO 1 mode (0 TRI. 1 SQU. 2 SAW 3 CHO1 4 CHO2 5 MUTE),
# VCO 2 mode (0 DUET 1 MOD1 2 MOD2 3 MOD3 4 NOISE1 5 NOISE2), repeat, comment
PROGRAMS = [
    ("Soft Triangle",    70, 2, 0, 0, False, "Plain triangle lead in unison."),
    ("Square Lead",      70, 2, 1, 0, False, "Hollow square lead."),
    ("Saw Brass",        70, 3, 2, 1, False, "Bright saw with the first modulation."),
    ("Chord Stab",       90, 2, 3, 0, True,  "Chord mode, repeating."),
    ("Minor Chords",     64, 2, 4, 0, False, "Second chord mode."),
    ("Duet Pad",         40, 1, 0, 0, False, "Slow duet for long notes."),
    ("Ring Bell",        70, 4, 0, 2, False, "Metallic second modulation."),
    ("Sync Sweep",       70, 2, 2, 3, False, "Third modulation on a saw."),
    ("Noise Snare",     100, 2, 5, 4, True,  "Noise only, repeating like a snare roll."),
    ("Wind",             30, 0, 5, 5, False, "Filtered second noise."),
    ("Sub Bass",         70, 0, 1, 0, False, "Low square bass."),
    ("Saw Bass",         70, 1, 2, 1, False, "Saw bass with movement."),
    ("Arp 120",          70, 2, 1, 0, True,  "Square arpeggio at 120 BPM."),
    ("Arp 141",          86, 3, 2, 2, True,  "Saw arpeggio at 141 BPM."),
    ("Slow Repeat",      20, 2, 0, 1, True,  "Triangle repeating at 56 BPM."),
    ("Fast Repeat",     160, 3, 1, 3, True,  "Square repeating at 237 BPM."),
    ("Organ",            70, 2, 3, 1, False, "Chord mode with light modulation."),
    ("Chip Tune",        70, 3, 1, 2, False, "Square with a bright modulation."),
    ("Laser",            70, 4, 2, 3, False, "Saw with the strongest modulation."),
    ("Hi Hat",          120, 4, 5, 4, True,  "Short noise, repeating."),
    ("Drone",            10, 0, 2, 0, False, "Two saws, low and wide."),
    ("Glass",            70, 4, 0, 2, False, "Triangle with a metallic edge."),
    ("Robot Voice",      70, 2, 4, 3, False, "Chord mode against modulation."),
    ("Init Template",    70, 2, 0, 0, False, "A clean start for new sounds."),
]

XML_HEADER = '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n'


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;").replace("'", "&apos;")


def document(root, children, attributes=""):
    """The standard XML text form: header, blank line, two-space indentation, CR LF."""
    lines = [f"<{root}{attributes}>"]
    lines += children
    lines.append(f"</{root}>")
    return (XML_HEADER + "\r\n".join(lines) + "\r\n").encode("utf-8")


def text_element(name, text, indent=2):
    return " " * indent + f"<{name}>{escape(text)}</{name}>"


def program_binary(name, tempo, scale, vco1, vco2, repeat):
    data = bytearray(INITIAL_PROGRAM)
    encoded = name.encode("ascii")
    assert 0 < len(encoded) <= 16
    data[NAME:NAME + 16] = encoded.ljust(16, b"\0")
    field = int.from_bytes(data[TEMPO:TEMPO + 2], "little") & ~(0xFF << 6)
    data[TEMPO:TEMPO + 2] = (field | (tempo << 6)).to_bytes(2, "little")
    data[SCALE], data[VCO1], data[VCO2], data[REPEAT] = scale, vco1, vco2, 1 if repeat else 0
    return bytes(data)


def program_information(programmer, comment):
    return document("zundra_ProgramInformation", [text_element("Programmer", programmer), text_element("Comment", comment)])


def main(output):
    information = document("zundra_Preset", [
        text_element("DataID", "ZUNDRAQX-FACTORY-001"),
        text_element("Name", "Factory Programs"),
        text_element("Author", AUTHOR),
        text_element("Version", "1"),
        text_element("NumOfProg", str(len(PROGRAMS))),
        text_element("Date", "2024-06-01"),
        text_element("Prefix", "F"),
        text_element("Copyright", "Free to use in any music."),
    ])

    entries = [("PresetInformation.xml", information)]
    manifest = ["  <Product>zundra qx</Product>",
                f'  <Contents NumProgramData="{NUM_PRESET_PROGRAMS}" NumPresetInformation="1">',
                "    <PresetInformation>",
                "      <File>PresetInformation.xml</File>",
                "    </PresetInformation>"]

    for index in range(NUM_PRESET_PROGRAMS):
        if index < len(PROGRAMS):
            name, tempo, scale, vco1, vco2, repeat, comment = PROGRAMS[index]
            binary, info = program_binary(name, tempo, scale, vco1, vco2, repeat), program_information(AUTHOR, comment)
        else:
            binary, info = INITIAL_PROGRAM, program_information("", "")
        base = f"Prog_{index:03d}"
        entries += [(base + ".prog_bin", binary), (base + ".prog_info", info)]
        manifest += ["    <ProgramData>",
                     f"      <Information>{base}.prog_info</Information>",
                     f"      <ProgramBinary>{base}.prog_bin</ProgramBinary>",
                     "    </ProgramData>"]

    manifest.append("  </Contents>")
    entries.append(("FileInformation.xml", document("VexaMSLibrarian_Data", manifest)))

    with zipfile.ZipFile(output, "w") as archive:
        for name, data in entries:
            entry = zipfile.ZipInfo(name, date_time=(2013, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compresslevel=5)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
