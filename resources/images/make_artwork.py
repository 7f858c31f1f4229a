#!/usr/bin/python3
"""Draws the artwork of the Zundra QX Librarian and writes it as PNG files.

    python3 make_artwork.py [output folder]      (default: the folder of this script)

Needs Python 3 with Pillow (Debian package python3-pil) and the DejaVu fonts.
Everything is drawn at four times the final size and reduced with a box filter,
so edges and fine lines come out anti-aliased. The output is deterministic:
the same script gives byte-identical files.

The window's pictures are written at twice their size on screen, so they stay sharp on a
desktop that scales by two; the program draws them into their size on screen.

Files written (size on screen; the file holds twice as many pixels each way):
    header_banner.png        940 x 85   banner behind the header's transfer buttons
    header_button_normal.png  95 x 29   transfer button, normal state (no text)
    header_button_over.png    95 x 29   transfer button, mouse over (no text)
    header_button_down.png    95 x 29   transfer button, pressed (no text)
    refresh.png               20 x 16   refresh button of the file browser pane
    app_icon.png             512 x 512  application and window icon (RGBA)
    about.png               1200 x 851  about box picture
"""

import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = "DejaVuSans-Bold.ttf"
FONT_BOOK = "DejaVuSans.ttf"
FONT_LIGHT = "DejaVuSans-ExtraLight.ttf"

# Palette: the dark greys of the program's colour scheme and the two accent
# colours of the transfer buttons' texts (send: aquamarine, receive: salmon).
AQUA = (0x7F, 0xFF, 0xD4)
SALMON = (0xFF, 0xA0, 0x7A)
LIGHT_GREY = (0xD3, 0xD3, 0xD3)


# --------------------------------------------------------------------------
# Small drawing toolkit. Coordinates are given in final pixels; the canvas
# multiplies them by SS.


def font(name, size):
    path = os.path.join(FONT_DIR, name)
    return ImageFont.truetype(path, int(round(size * SS)))


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def with_alpha(rgb, a):
    return (rgb[0], rgb[1], rgb[2], int(round(a)))


def stops_colour(stops, t):
    """Colour at position t (0..1) of a list of (position, RGBA) stops."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 1.0)
    return stops[-1][1]


class Canvas:
    """An RGBA image at SS times the final size."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), fill)

    # --- layers -----------------------------------------------------------

    def layer(self, fill=(0, 0, 0, 0)):
        return Image.new("RGBA", self.img.size, fill)

    def mask(self, value=0):
        return Image.new("L", self.img.size, value)

    def put(self, layer, opacity=1.0):
        if opacity < 1.0:
            a = layer.getchannel("A").point(lambda v: int(v * opacity + 0.5))
            layer = layer.copy()
            layer.putalpha(a)
        self.img.alpha_composite(layer)

    def paint(self, fill, mask, opacity=1.0):
        """Composite `fill` (an RGBA image or a colour) through `mask`."""
        box = mask.getbbox()
        if box is None:
            return
        m = mask.crop(box)
        if isinstance(fill, Image.Image):
            f = fill.crop(box)
        else:
            f = Image.new("RGBA", m.size, fill)
        a = ImageChops.multiply(f.getchannel("A"), m)
        if opacity < 1.0:
            a = a.point(lambda v: int(v * opacity + 0.5))
        f.putalpha(a)
        self.img.alpha_composite(f, (box[0], box[1]))

    # --- fills --------------------------------------------------------------

    def vgradient(self, stops, box=None):
        """Full-size RGBA image with a vertical gradient over box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        H = self.img.size[1]
        col = Image.new("RGBA", (1, H))
        px = []
        for y in range(H):
            t = ((y + 0.5) / SS - y0) / max(1e-6, (y1 - y0))
            px.append(stops_colour(stops, min(1.0, max(0.0, t))))
        col.putdata(px)
        return col.resize(self.img.size, Image.NEAREST)

    def hgradient(self, stops, box=None):
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        W = self.img.size[0]
        row = Image.new("RGBA", (W, 1))
        px = []
        for x in range(W):
            t = ((x + 0.5) / SS - x0) / max(1e-6, (x1 - x0))
            px.append(stops_colour(stops, min(1.0, max(0.0, t))))
        row.putdata(px)
        return row.resize(self.img.size, Image.NEAREST)

    def hramp(self, stops, box=None):
        """Horizontal ramp mask (L) from a list of (position, value) stops."""
        g = self.hgradient([(p, (v, v, v, 255)) for p, v in stops], box)
        return g.getchannel("R")

    def vramp(self, stops, box=None):
        g = self.vgradient([(p, (v, v, v, 255)) for p, v in stops], box)
        return g.getchannel("R")

    # --- shapes (masks) -----------------------------------------------------

    @staticmethod
    def s(v):
        return v * SS

    def rrect(self, box, radius, value=255, mask=None):
        m = mask if mask is not None else self.mask()
        x0, y0, x1, y1 = box
        ImageDraw.Draw(m).rounded_rectangle(
            [x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], radius=radius * SS, fill=value)
        return m

    def rect(self, box, value=255, mask=None):
        m = mask if mask is not None else self.mask()
        x0, y0, x1, y1 = box
        ImageDraw.Draw(m).rectangle([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], fill=value)
        return m

    def ellipse(self, box, value=255, mask=None):
        m = mask if mask is not None else self.mask()
        x0, y0, x1, y1 = box
        ImageDraw.Draw(m).ellipse([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], fill=value)
        return m

    def rrect_ring(self, box, radius, width):
        """Mask of a rounded rectangle's inner border of the given width."""
        outer = self.rrect(box, radius)
        x0, y0, x1, y1 = box
        inner = self.rrect((x0 + width, y0 + width, x1 - width, y1 - width),
                           max(0, radius - width))
        return ImageChops.subtract(outer, inner)

    def polyline(self, points, width, value=255, mask=None):
        """A stroke through the points with round joins and caps."""
        m = mask if mask is not None else self.mask()
        d = ImageDraw.Draw(m)
        pts = [(x * SS, y * SS) for x, y in points]
        w = max(1, int(round(width * SS)))
        r = width * SS / 2
        for a, b in zip(pts, pts[1:]):
            d.line([a, b], fill=value, width=w)
        if r >= 1.5:
            for (x, y) in pts:
                d.ellipse([x - r, y - r, x + r, y + r], fill=value)
        return m

    def hline(self, x0, x1, y, thickness=1.0, value=255, mask=None):
        """A horizontal line covering final rows y .. y + thickness."""
        return self.rect((x0, y, x1, y + thickness), value, mask)

    def vline(self, x, y0, y1, thickness=1.0, value=255, mask=None):
        return self.rect((x, y0, x + thickness, y1), value, mask)

    def text_mask(self, xy, text, fnt, tracking=0.0, anchor="ls", mask=None):
        """Text at (x, baseline) in final pixels; tracking adds space between letters."""
        m = mask if mask is not None else self.mask()
        d = ImageDraw.Draw(m)
        x, y = xy[0] * SS, xy[1] * SS
        if tracking == 0.0:
            d.text((x, y), text, font=fnt, fill=255, anchor=anchor)
            return m
        for ch in text:
            d.text((x, y), ch, font=fnt, fill=255, anchor=anchor)
            x += fnt.getlength(ch) + tracking * SS
        return m

    @staticmethod
    def text_width(text, fnt, tracking=0.0):
        """Width in final pixels (tracking not added after the last letter)."""
        if tracking == 0.0:
            return fnt.getlength(text) / SS
        return sum(fnt.getlength(ch) for ch in text) / SS + tracking * (len(text) - 1)

    @staticmethod
    def blur(mask, radius):
        """Gaussian blur, worked on the marked part of the mask only."""
        box = mask.getbbox()
        if box is None:
            return mask
        m = int(math.ceil(radius * SS * 3)) + 2
        box = (max(0, box[0] - m), max(0, box[1] - m),
               min(mask.size[0], box[2] + m), min(mask.size[1], box[3] + m))
        out = Image.new("L", mask.size, 0)
        out.paste(mask.crop(box).filter(ImageFilter.GaussianBlur(radius * SS)), box[:2])
        return out

    @staticmethod
    def scale(mask, factor):
        return mask.point(lambda v: int(v * factor + 0.5))

    # --- output -------------------------------------------------------------

    def result(self, scale=1):
        return self.img.resize((self.w * scale, self.h * scale), Image.BOX)


# --------------------------------------------------------------------------
# Motifs


def wave_value(phase, harmonics):
    """A band-limited saw wave whose number of partials opens smoothly with
    `harmonics` (1: pure sine .. n: brighter), like a filter sweep."""
    v = 0.0
    norm = 0.0
    for k in range(1, 9):
        g = min(1.0, max(0.0, harmonics - (k - 1)))  # partial k fades in
        if g <= 0:
            break
        a = g / k
        v += a * math.sin(k * phase)
        norm += a
    return v / max(1.0, norm * 0.82)


def wave_points(x0, x1, cy, amp, cycles, h0, h1, phase0=0.0, envelope=None, step=0.25):
    pts = []
    n = int((x1 - x0) / step) + 1
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        t = (x - x0) / (x1 - x0)
        phase = phase0 + 2 * math.pi * cycles * t
        e = envelope(t) if envelope else 1.0
        y = cy - amp * e * wave_value(phase, lerp(h0, h1, t))
        pts.append((x, y))
    return pts


def accent_gradient(cv, box, alpha=255):
    """Aquamarine on the left to salmon on the right, through a soft white."""
    return cv.hgradient([
        (0.0, with_alpha(AQUA, alpha)),
        (0.5, with_alpha(mix(AQUA, SALMON, 0.5), alpha)),
        (1.0, with_alpha(SALMON, alpha)),
    ], box)


def draw_trace(cv, points, width, box, glow_radius, glow_strength, alpha=255):
    """A waveform trace in the accent gradient with a soft glow underneath."""
    line = cv.polyline(points, width)
    grad = accent_gradient(cv, box, alpha)
    if glow_radius > 0:
        wide = cv.polyline(points, width * 2.2)
        glow = cv.blur(wide, glow_radius)
        cv.paint(grad, glow, glow_strength)
    cv.paint(grad, line)


# --------------------------------------------------------------------------
# Header banner (940 x 85). Shown at about 68 % opacity over near-black, so it
# is drawn a little brighter than it finally appears. The right-hand part,
# where the program places its four transfer buttons, stays plain.

BANNER_W, BANNER_H = 940, 85
BUTTON_BAY_X = 702  # the buttons start at x 721


def make_banner():
    cv = Canvas(BANNER_W, BANNER_H)
    W, H = BANNER_W, BANNER_H

    # Background: a calm vertical gradient, a touch lighter towards the top.
    cv.put(cv.vgradient([
        (0.0, (0x27, 0x29, 0x2D, 255)),
        (0.45, (0x1B, 0x1D, 0x20, 255)),
        (1.0, (0x12, 0x13, 0x15, 255)),
    ]))
    # A soft light pool behind the wordmark.
    pool = cv.blur(cv.ellipse((-60, -40, 330, 120)), 30)
    cv.paint((0xFF, 0xFF, 0xFF, 255), pool, 0.045)

    # Button bay: slightly recessed, separated by an engraved line.
    bay = cv.rect((BUTTON_BAY_X, 0, W, H))
    cv.paint((0, 0, 0, 255), bay, 0.22)
    fade = cv.vramp([(0.0, 0), (0.25, 255), (0.75, 255), (1.0, 0)], (0, 6, W, H - 6))
    sep_dark = ImageChops.multiply(cv.vline(BUTTON_BAY_X - 1, 0, H), fade)
    sep_light = ImageChops.multiply(cv.vline(BUTTON_BAY_X, 0, H), fade)
    cv.paint((0, 0, 0, 255), sep_dark, 0.55)
    cv.paint((0xFF, 0xFF, 0xFF, 255), sep_light, 0.07)

    # Motif area: a faint measuring grid with a waveform whose partials open
    # from left to right, and a row of sixteen sequencer steps beneath it.
    mx0, mx1 = 292, 676
    grid = cv.mask()
    for x in range(mx0, mx1 + 1, 16):
        cv.vline(x, 8, 62, 1, 255, grid)
    for y in (8, 26, 44, 62):
        cv.hline(mx0, mx1 + 1, y, 1, 255, grid)
    edge = cv.hramp([(0.0, 0), (0.14, 255), (0.86, 255), (1.0, 0)], (mx0, 0, mx1, H))
    cv.paint((0xFF, 0xFF, 0xFF, 255), ImageChops.multiply(grid, edge), 0.05)
    centre = ImageChops.multiply(cv.hline(mx0, mx1 + 1, 35, 1), edge)
    cv.paint((0xFF, 0xFF, 0xFF, 255), centre, 0.07)

    def env(t):
        return smoothstep(0.0, 0.16, t) * (1 - smoothstep(0.84, 1.0, t))

    wx0, wx1 = mx0 + 4, mx1 - 4
    echo = wave_points(wx0, wx1, 35.5, 15, 4.5, 1.0, 6.0, phase0=0.9, envelope=env)
    draw_trace(cv, echo, 1.0, (wx0, 0, wx1, H), 0, 0, alpha=48)
    pts = wave_points(wx0, wx1, 35.5, 19, 4.5, 1.0, 6.0, envelope=env)
    draw_trace(cv, pts, 1.6, (wx0, 0, wx1, H), 3.0, 0.55)

    # Sequencer steps.
    steps = 16
    gap = 6
    sw = (mx1 - mx0 - 40 - gap * (steps - 1)) / steps
    lit = {0, 3, 6, 8, 10, 13}
    for i in range(steps):
        x = mx0 + 20 + i * (sw + gap)
        box = (x, 70, x + sw, 74)
        cell = cv.rrect(box, 1.5)
        t = (x + sw / 2 - wx0) / (wx1 - wx0)
        if i in lit:
            colour = with_alpha(mix(AQUA, SALMON, t), 255)
            cv.paint(colour, cv.blur(cell, 2.5), 0.45)
            cv.paint(colour, cell, 0.85)
        else:
            cv.paint((0xFF, 0xFF, 0xFF, 255), cell, 0.10)

    # Wordmark.
    title_font = font(FONT_BOLD, 23)
    sub_font = font(FONT_BOOK, 10.5)
    tx, base = 28, 41
    title = "ZUNDRA QX"
    ttrack = 2.0
    tw = cv.text_width(title, title_font, ttrack)
    shadow = cv.text_mask((tx, base + 1), title, title_font, ttrack)
    cv.paint((0, 0, 0, 255), cv.blur(shadow, 1.0), 0.6)
    cv.paint(cv.vgradient([(0.0, (0xFA, 0xFB, 0xFC, 255)), (1.0, (0xC4, 0xC8, 0xCE, 255))],
                          (0, base - 18, W, base)),
             cv.text_mask((tx, base), title, title_font, ttrack))

    # A fine accent hairline under the name, then the subtitle spread to the
    # same width.
    hair = cv.hline(tx, tx + tw, 49, 1)
    cv.paint(accent_gradient(cv, (tx, 0, tx + tw, H)), hair, 0.8)
    sub = "LIBRARIAN"
    natural = cv.text_width(sub, sub_font)
    strack = (tw - natural) / (len(sub) - 1)
    cv.paint((0xB4, 0xB9, 0xC0, 255), cv.text_mask((tx, 66), sub, sub_font, strack))

    # Edges: a faint highlight on top, a dark line at the bottom.
    cv.paint((0xFF, 0xFF, 0xFF, 255), cv.hline(0, W, 0, 1), 0.08)
    cv.paint((0, 0, 0, 255), cv.hline(0, W, H - 1, 1), 0.7)

    return cv.result(2).convert("RGB")


# --------------------------------------------------------------------------
# Transfer button images (95 x 29). The program draws the text on top and
# moves it down by 1 pixel on mouse-over and 3 pixels when pressed; the key
# cap moves with it: a raised cap on a 3-pixel base, then pressed flat.

BUTTON_W, BUTTON_H = 95, 29


def make_button(state):
    cv = Canvas(BUTTON_W, BUTTON_H)
    W, H = BUTTON_W, BUTTON_H
    radius = 4.0
    drop = {"normal": 0, "over": 1, "down": 3}[state]
    cap = (0.5, drop, W - 0.5, H - 3 + drop)

    # Base (the cap's side, visible below a raised cap) with a soft shadow.
    base = (0.5, 3, W - 0.5, H)
    cv.paint((0, 0, 0, 255), cv.rrect(base, radius), 0.55)
    side = cv.vgradient([(0.0, (0x1A, 0x1B, 0x1E, 255)), (1.0, (0x0E, 0x0F, 0x10, 255))],
                        (0, 3, W, H))
    cv.paint(side, cv.rrect((1.5, 3, W - 1.5, H - 0.5), radius - 1))

    # Face.
    if state == "normal":
        stops = [(0.0, (0x40, 0x43, 0x48, 255)), (0.5, (0x31, 0x33, 0x37, 255)),
                 (1.0, (0x27, 0x29, 0x2C, 255))]
    elif state == "over":
        stops = [(0.0, (0x4C, 0x50, 0x56, 255)), (0.5, (0x3B, 0x3E, 0x43, 255)),
                 (1.0, (0x2F, 0x31, 0x35, 255))]
    else:
        stops = [(0.0, (0x1F, 0x20, 0x23, 255)), (0.5, (0x27, 0x29, 0x2C, 255)),
                 (1.0, (0x2C, 0x2E, 0x32, 255))]
    outline = cv.rrect(cap, radius)
    cv.paint((0x05, 0x05, 0x06, 255), outline)
    inner = (cap[0] + 1, cap[1] + 1, cap[2] - 1, cap[3] - 1)
    face = cv.rrect(inner, radius - 1)
    cv.paint(cv.vgradient(stops, inner), face)

    if state == "down":
        # Pressed: a shadow inside the top edge instead of a highlight.
        lip = ImageChops.subtract(face, cv.rrect((inner[0], inner[1] + 2, inner[2], inner[3] + 4),
                                                 radius - 1))
        cv.paint((0, 0, 0, 255), cv.blur(lip, 0.6), 0.6)
        cv.paint((0xFF, 0xFF, 0xFF, 255),
                 ImageChops.multiply(cv.hline(inner[0] + 3, inner[2] - 3, inner[3] - 1, 1), face),
                 0.05)
    else:
        # Raised: a fine highlight along the top edge and a faint sheen.
        ring = cv.rrect_ring(inner, radius - 1, 1)
        top = cv.vramp([(0.0, 255), (0.45, 0)], inner)
        cv.paint((0xFF, 0xFF, 0xFF, 255), ImageChops.multiply(ring, top),
                 0.22 if state == "over" else 0.16)
        sheen = ImageChops.multiply(face, cv.vramp([(0.0, 255), (0.5, 0)], inner))
        cv.paint((0xFF, 0xFF, 0xFF, 255), sheen, 0.04)

    return cv.result(2)


# --------------------------------------------------------------------------
# Refresh image (20 x 16): a circular arrow on a small plate. The program
# lightens the whole image on mouse-over and press.

def make_refresh():
    cv = Canvas(20, 16)
    plate = (0, 0, 20, 16)
    cv.paint((0x05, 0x05, 0x06, 255), cv.rrect(plate, 3.5))
    inner = (1, 1, 19, 15)
    cv.paint(cv.vgradient([(0.0, (0x33, 0x35, 0x39, 255)), (1.0, (0x1E, 0x1F, 0x22, 255))],
                          inner), cv.rrect(inner, 2.5))
    ring = cv.rrect_ring(inner, 2.5, 1)
    cv.paint((0xFF, 0xFF, 0xFF, 255), ImageChops.multiply(ring, cv.vramp([(0, 255), (0.5, 0)], inner)),
             0.14)

    # Arc from 300 degrees clockwise round to about 20 degrees, arrow head at its end.
    cx, cy, r = 10.0, 8.0, 4.6
    start, end = math.radians(-40), math.radians(-40 + 290)
    pts = []
    n = 120
    for i in range(n + 1):
        a = start + (end - start) * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    arc = cv.polyline(pts, 1.35)
    # Arrow head at the start of the arc, pointing against the drawing direction.
    a = start
    tip_dir = (math.sin(a), -math.cos(a))  # tangent pointing backwards (anticlockwise)
    px, py = cx + r * math.cos(a), cy + r * math.sin(a)
    size = 3.3
    tip = (px + tip_dir[0] * size * 0.9, py + tip_dir[1] * size * 0.9)
    nx, ny = math.cos(a), math.sin(a)
    back = (px - tip_dir[0] * size * 0.35, py - tip_dir[1] * size * 0.35)
    head = [tip, (back[0] + nx * size * 0.85, back[1] + ny * size * 0.85),
            (back[0] - nx * size * 0.85, back[1] - ny * size * 0.85)]
    hm = cv.mask()
    ImageDraw.Draw(hm).polygon([(x * SS, y * SS) for x, y in head], fill=255)
    shape = ImageChops.lighter(arc, hm)
    cv.paint((0, 0, 0, 255), cv.blur(shape, 0.5), 0.5)
    cv.paint((0xDA, 0xDD, 0xE2, 255), shape)
    return cv.result(2)


# --------------------------------------------------------------------------
# Application icon (512 x 512, RGBA): a dark instrument tile with a display
# showing a waveform and a row of seven program keys.

def make_icon():
    S = 512
    cv = Canvas(S, S)
    tile = (28, 28, 484, 484)
    radius = 96

    # Drop shadow.
    sh = cv.rrect((tile[0] + 4, tile[1] + 12, tile[2] - 4, tile[3] + 8), radius)
    cv.paint((0, 0, 0, 255), cv.blur(sh, 10), 0.55)

    cv.paint((0x06, 0x06, 0x07, 255), cv.rrect(tile, radius))
    body = (tile[0] + 3, tile[1] + 3, tile[2] - 3, tile[3] - 3)
    cv.paint(cv.vgradient([(0.0, (0x3A, 0x3D, 0x42, 255)), (0.5, (0x25, 0x27, 0x2B, 255)),
                           (1.0, (0x17, 0x18, 0x1B, 255))], body), cv.rrect(body, radius - 3))
    ring = cv.rrect_ring(body, radius - 3, 3)
    cv.paint((0xFF, 0xFF, 0xFF, 255), ImageChops.multiply(ring, cv.vramp([(0, 255), (0.5, 0)], body)),
             0.22)

    # Display.
    disp = (70, 76, 442, 318)
    cv.paint((0xFF, 0xFF, 0xFF, 255), cv.rrect((disp[0], disp[1] + 2, disp[2], disp[3] + 2), 30),
             0.08)
    cv.paint((0x03, 0x03, 0x04, 255), cv.rrect(disp, 30))
    screen = (disp[0] + 4, disp[1] + 4, disp[2] - 4, disp[3] - 4)
    smask = cv.rrect(screen, 26)
    cv.paint(cv.vgradient([(0.0, (0x0B, 0x0C, 0x0E, 255)), (1.0, (0x13, 0x15, 0x18, 255))], screen),
             smask)
    grid = cv.mask()
    for x in range(int(screen[0]) + 21, int(screen[2]), 31):
        cv.vline(x, screen[1], screen[3], 2, 255, grid)
    for y in range(int(screen[1]) + 18, int(screen[3]), 31):
        cv.hline(screen[0], screen[2], y, 2, 255, grid)
    cv.paint((0xFF, 0xFF, 0xFF, 255), ImageChops.multiply(grid, smask), 0.05)
    cy = (screen[1] + screen[3]) / 2

    def env(t):
        return smoothstep(0.0, 0.08, t) * (1 - smoothstep(0.92, 1.0, t))

    wx0, wx1 = screen[0] + 22, screen[2] - 22
    pts = wave_points(wx0, wx1, cy, 74, 1.5, 1.0, 3.2, phase0=0.0, envelope=env, step=0.5)
    wave = cv.mask()
    wave = cv.polyline(pts, 17, mask=wave)
    grad = accent_gradient(cv, (wx0, 0, wx1, S))
    glow = cv.blur(cv.polyline(pts, 34), 16)
    cv.paint(grad, ImageChops.multiply(glow, smask), 0.6)
    cv.paint(grad, wave)
    # Glass sheen across the top of the display.
    sheen = ImageChops.multiply(smask, cv.vramp([(0.0, 255), (0.45, 0)], screen))
    cv.paint((0xFF, 0xFF, 0xFF, 255), sheen, 0.05)

    # Seven program keys.
    keys = 7
    kx0, kx1 = 70, 442
    gap = 12
    kw = (kx1 - kx0 - gap * (keys - 1)) / keys
    ky0, ky1 = 350, 436
    lit = {0: AQUA, 2: mix(AQUA, SALMON, 0.35), 4: mix(AQUA, SALMON, 0.7), 5: SALMON}
    for i in range(keys):
        x = kx0 + i * (kw + gap)
        box = (x, ky0, x + kw, ky1)
        cv.paint((0, 0, 0, 255), cv.blur(cv.rrect((x, ky0 + 5, x + kw, ky1 + 5), 10), 3), 0.5)
        cv.paint((0x07, 0x07, 0x08, 255), cv.rrect(box, 10))
        face = (x + 2, ky0 + 2, x + kw - 2, ky1 - 2)
        cv.paint(cv.vgradient([(0.0, (0x4A, 0x4E, 0x54, 255)), (1.0, (0x2C, 0x2E, 0x32, 255))], face),
                 cv.rrect(face, 8))
        kr = cv.rrect_ring(face, 8, 2)
        cv.paint((0xFF, 0xFF, 0xFF, 255), ImageChops.multiply(kr, cv.vramp([(0, 255), (0.4, 0)], face)),
                 0.18)
        led = (x + kw / 2 - 11, ky0 + 14, x + kw / 2 + 11, ky0 + 21)
        lm = cv.rrect(led, 3.5)
        if i in lit:
            c = with_alpha(lit[i], 255)
            cv.paint(c, cv.blur(lm, 6), 0.8)
            cv.paint(c, lm)
        else:
            cv.paint((0x12, 0x13, 0x15, 255), lm)

    return cv.result()


# --------------------------------------------------------------------------
# About picture (1200 x 851). The about box shows it scaled into 600 x 400
# and prints the version itself at the lower right, so that corner stays
# plain and dark; nothing important sits near the top and bottom edges.

ABOUT_W, ABOUT_H = 1200, 851


def make_about():
    W, H = ABOUT_W, ABOUT_H
    cv = Canvas(W, H)
    cv.put(cv.vgradient([(0.0, (0x1E, 0x20, 0x24, 255)), (0.55, (0x14, 0x15, 0x18, 255)),
                         (1.0, (0x0B, 0x0C, 0x0D, 255))]))
    # Soft light behind the title, and a faint coloured haze over the trace.
    cv.paint((0xFF, 0xFF, 0xFF, 255), cv.blur(cv.ellipse((-200, -120, 760, 460)), 90), 0.06)
    haze = cv.blur(cv.ellipse((100, 420, 1100, 640)), 80)
    cv.paint(accent_gradient(cv, (100, 0, 1100, H)), haze, 0.05)

    # Measuring grid in the band of the trace, fading out at its edges.
    band = (0, 388, W, 652)
    grid = cv.mask()
    for x in range(0, W + 1, 40):
        cv.vline(x, band[1], band[3], 1, 255, grid)
    for y in range(band[1], band[3] + 1, 33):
        cv.hline(0, W, y, 1, 255, grid)
    fade_h = cv.hramp([(0.0, 0), (0.12, 255), (0.88, 255), (1.0, 0)])
    fade_v = cv.vramp([(0.0, 0), (0.2, 255), (0.8, 255), (1.0, 0)], band)
    gmask = ImageChops.multiply(ImageChops.multiply(grid, fade_h), fade_v)
    cv.paint((0xFF, 0xFF, 0xFF, 255), gmask, 0.06)
    cy = (band[1] + band[3]) / 2
    cv.paint((0xFF, 0xFF, 0xFF, 255),
             ImageChops.multiply(cv.hline(0, W, cy, 1), fade_h), 0.08)

    def env(t):
        return smoothstep(0.0, 0.12, t) * (1 - smoothstep(0.88, 1.0, t))

    wx0, wx1 = 40, W - 40
    for k, (ph, amp, a) in enumerate(((1.4, 70, 28), (0.7, 84, 48))):
        pts = wave_points(wx0, wx1, cy, amp, 4.0, 1.0, 5.0, phase0=ph, envelope=env, step=0.5)
        draw_trace(cv, pts, 1.5, (wx0, 0, wx1, H), 0, 0, alpha=a)
    pts = wave_points(wx0, wx1, cy, 98, 4.0, 1.0, 5.0, envelope=env, step=0.5)
    draw_trace(cv, pts, 3.2, (wx0, 0, wx1, H), 9, 0.6)

    # Title block.
    tx = 96
    title_font = font(FONT_BOLD, 104)
    title = "Zundra QX"
    base = 250
    tw = cv.text_width(title, title_font)
    tmask = cv.text_mask((tx, base), title, title_font)
    cv.paint((0, 0, 0, 255), cv.blur(cv.text_mask((tx, base + 4), title, title_font), 6), 0.6)
    cv.paint(cv.vgradient([(0.0, (0xFB, 0xFC, 0xFD, 255)), (1.0, (0xBE, 0xC3, 0xCA, 255))],
                          (0, base - 78, W, base)), tmask)
    hair = cv.hline(tx + 4, tx + tw, base + 26, 2)
    cv.paint(accent_gradient(cv, (tx, 0, tx + tw, H)), hair, 0.85)
    sub_font = font(FONT_BOOK, 30)
    sub = "LIBRARIAN"
    natural = cv.text_width(sub, sub_font)
    strack = (tw - 4 - natural) / (len(sub) - 1)
    cv.paint((0xB0, 0xB5, 0xBC, 255), cv.text_mask((tx + 4, base + 78), sub, sub_font, strack))

    # The fourteen program slots, A1 to A7 and B1 to B7.
    cell_w, cell_h, gap, group_gap = 40, 20, 10, 34
    y0 = 694
    label_font = font(FONT_BOOK, 19)
    lit = {1, 4, 5, 9, 12}
    x = tx + 4
    for i in range(14):
        if i == 7:
            x += group_gap - gap
        box = (x, y0, x + cell_w, y0 + cell_h)
        cell = cv.rrect(box, 4)
        if i in lit:
            t = (x + cell_w / 2 - wx0) / (wx1 - wx0)
            c = with_alpha(mix(AQUA, SALMON, min(1.0, t * 1.6)), 255)
            cv.paint(c, cv.blur(cell, 7), 0.45)
            cv.paint(c, cell, 0.85)
        else:
            cv.paint((0xFF, 0xFF, 0xFF, 255), cell, 0.08)
            cv.paint((0xFF, 0xFF, 0xFF, 255), cv.rrect_ring(box, 4, 1), 0.08)
        name = ("A" if i < 7 else "B") + str(i % 7 + 1)
        lw = cv.text_width(name, label_font)
        cv.paint((0x74, 0x79, 0x80, 255),
                 cv.text_mask((x + (cell_w - lw) / 2, y0 + cell_h + 27), name, label_font))
        x += cell_w + gap

    # Vignette.
    vig = cv.blur(cv.rect((60, 60, W - 60, H - 60)), 70)
    cv.paint((0, 0, 0, 255), ImageChops.invert(vig), 0.45)

    return cv.result().convert("RGB")


# --------------------------------------------------------------------------

def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    jobs = [
        ("header_banner.png", make_banner),
        ("header_button_normal.png", lambda: make_button("normal")),
        ("header_button_over.png", lambda: make_button("over")),
        ("header_button_down.png", lambda: make_button("down")),
        ("refresh.png", make_refresh),
        ("app_icon.png", make_icon),
        ("about.png", make_about),
    ]
    for name, make in jobs:
        img = make()
        path = os.path.join(out, name)
        img.save(path, optimize=True)
        print("%-26s %4d x %-4d %s" % (name, img.size[0], img.size[1], img.mode))


if __name__ == "__main__":
    main()
