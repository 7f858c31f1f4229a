#!/usr/bin/env python3
"""Python's zipfile on the other side of the archive tests.

  zip_peer.py check ARCHIVE OUTDIR   test every CRC, extract every entry into OUTDIR
  zip_peer.py make OUTDIR            write archives in the ways other tools do
"""
import io
import pathlib
import sys
import zipfile

HEADER = '<?xml version="1.0" encoding="UTF-8"?>\n'


def manifest(program_pairs):
    programs = "".join(f"<ProgramData><Information>{i}</Information><ProgramBinary>{b}</ProgramBinary></ProgramData>"
                       for i, b in program_pairs)
    return HEADER + f"<VexaMSLibrarian_Data><Product>zundra qx</Product><Contents>{programs}</Contents></VexaMSLibrarian_Data>"


def info(name):
    return HEADER + f"<zundra_ProgramInformation><Programmer>{name}</Programmer><Comment>from python</Comment></zundra_ProgramInformation>"


def binary(fill):
    return bytes([fill]) * 80


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek back in, so it writes data descriptors."""

    def __init__(self, target):
        self.target = target

    def writable(self):
        return True

    def write(self, data):
        return self.target.write(data)


def write_entries(archive, comment):
    archive.writestr(zipfile.ZipInfo("progs/"), b"")
    archive.writestr("progs/P0.bin", binary(0x11), compress_type=zipfile.ZIP_STORED)
    archive.writestr("progs/P0.info", info("Stored"), compress_type=zipfile.ZIP_DEFLATED)
    archive.writestr("P1.bin", binary(0x22), compress_type=zipfile.ZIP_DEFLATED)
    archive.writestr("P1.info", info("Deflated"), compress_type=zipfile.ZIP_STORED)
    archive.writestr("FileInformation.xml", manifest([("progs/P0.info", "progs/P0.bin"), ("P1.info", "P1.bin")]),
                     compress_type=zipfile.ZIP_DEFLATED)
    archive.comment = comment


def make(outdir):
    out = pathlib.Path(outdir)
    out.mkdir(parents=True, exist_ok=True)

    with zipfile.ZipFile(out / "python.zdrlib", "w") as archive:
        write_entries(archive, b"c" * 300)

    with open(out / "descriptors.zdrlib", "wb") as raw:
        with zipfile.ZipFile(Unseekable(raw), "w") as archive:
            write_entries(archive, b"")

    with zipfile.ZipFile(out / "descriptors.zdrlib") as archive:
        assert all(i.flag_bits & 0x08 for i in archive.infolist() if not i.is_dir()), "expected data descriptors"

    with zipfile.ZipFile(out / "longcomment.zdrlib", "w") as archive:
        write_entries(archive, b"c" * 2000)


def check(path, outdir):
    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        if bad is not None:
            sys.exit(f"bad CRC in {bad}")
        archive.extractall(outdir)
        print(len(archive.infolist()))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        sys.exit(__doc__)
