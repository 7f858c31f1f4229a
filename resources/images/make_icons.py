#!/usr/bin/python3
"""Writes the desktop icons of the Zundra QX Librarian in the hicolor theme's sizes.

    python3 make_icons.py [output folder]      (default: ../icons beside this folder)

The icon is the application icon drawn by make_artwork.py (512 x 512), reduced to each
size; the files land in hicolor/<size>x<size>/apps/zundra-qx-librarian.png, the layout
that `cmake --install` copies under share/icons (which takes app_icon.png itself as the
512 x 512 one). Needs what make_artwork.py needs.
"""

import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_artwork  # noqa: E402

NAME = "zundra-qx-librarian"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)  # 512: app_icon.png itself


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(here), "icons")
    icon = make_artwork.make_icon()

    for size in SIZES:
        folder = os.path.join(out, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        image = icon.resize((size, size), Image.LANCZOS)
        path = os.path.join(folder, NAME + ".png")
        image.save(path, optimize=True)
        print("%-60s %3d x %-3d" % (os.path.relpath(path, out), size, size))


if __name__ == "__main__":
    main()
