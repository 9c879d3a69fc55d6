#!/usr/bin/env python3
"""Draws Tulivo's icons and writes them as RGBA PNG files.

Standard library only, so the images can be rebuilt anywhere:
    python3 tools/make_icons.py [OUTPUT_DIR]      (default: resources/icons)

Small icons are ASCII grids read through PALETTE; the 32 x 32 ones are built
mostly from a few shape primitives (pen strokes, arcs, rounded squares). The
program's icon and the icon of its documents are also drawn in the icon
theme's sizes, 16 to 256, under OUTPUT_DIR/hicolor/ for installing.
"""

import math
import os
import sys

from png_file import encode_png

CLEAR = (0, 0, 0, 0)

# One character per pixel; '.' is transparent. Silver (192,192,192) is kept
# out on purpose: old toolbar image lists treat it as the mask colour.
PALETTE = {
    '.': CLEAR,
    'K': (32, 32, 40, 255),      # outline / ink
    'W': (255, 255, 255, 255),
    'L': (216, 216, 220, 255),   # light grey
    'G': (160, 160, 168, 255),   # mid grey
    'D': (96, 96, 104, 255),     # dark grey (text lines)
    'Y': (250, 208, 80, 255),    # folder front
    'O': (214, 160, 40, 255),    # folder back
    'B': (40, 88, 184, 255),     # blue
    'b': (120, 160, 232, 255),   # light blue
    'R': (200, 40, 40, 255),     # red
    'N': (150, 100, 50, 255),    # clipboard brown
    'E': (48, 208, 80, 255),     # Tulivo green
    'M': (224, 32, 192, 255),    # Tulivo magenta
    'o': (255, 128, 0, 255),     # Tulivo orange
    'Z': (12, 12, 16, 255),      # Tulivo black
}


# --------------------------------------------------------------------------
# PNG output

def png_bytes(canvas):
    return encode_png(canvas.w, canvas.h,
                      (bytes(v for pixel in row for v in pixel) for row in canvas.px), alpha=True)


# --------------------------------------------------------------------------
# Drawing

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[CLEAR] * w for _ in range(h)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def grid(self, text, ox=0, oy=0):
        """Paints an ASCII grid; '.' leaves what is underneath."""
        for y, row in enumerate(text.split()):
            for x, ch in enumerate(row):
                if ch != '.':
                    self.put(ox + x, oy + y, PALETTE[ch])

    def fill(self, inside, colour):
        """Sets every pixel whose centre satisfies inside(x, y)."""
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5, y + 0.5):
                    self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def stroke(self, points, width, colour):
        """A pen of the given width along a polyline of (x, y) points."""
        segments = list(zip(points, points[1:])) or [(points[0], points[0])]
        r = width / 2.0
        self.fill(lambda x, y: any(seg_dist(x, y, a, b) <= r for a, b in segments), colour)


def seg_dist(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def arc(cx, cy, r, start_deg, end_deg, steps=24):
    """Points on a circle; angles in degrees, y grows downwards (270 = top)."""
    return [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)))
            for a in (start_deg + (end_deg - start_deg) * i / steps for i in range(steps + 1))]


def in_rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        qx = max(x0 + radius - x, 0, x - (x1 - radius))
        qy = max(y0 + radius - y, 0, y - (y1 - radius))
        return x0 <= x <= x1 and y0 <= y <= y1 and qx * qx + qy * qy <= radius * radius
    return inside


def from_grid(text):
    rows = text.split()
    size = len(rows)
    assert all(len(r) == size for r in rows), 'grid is not square: %r' % rows
    c = Canvas(size, size)
    c.grid(text)
    return c


# --------------------------------------------------------------------------
# Toolbar images, 16 x 16

TOOLBAR_GRIDS = {
    'new': """
        ................
        ..KKKKKKKK......
        ..KWWWWWWKK.....
        ..KWWWWWWKLK....
        ..KWWWWWWKLLK...
        ..KWWWWWWKKKKK..
        ..KWWWWWWWWWWK..
        ..KWWWWWWWWWWK..
        ..KWWWWWWWWWWK..
        ..KWWWWWWWWWWK..
        ..KWWWWWWWWWWK..
        ..KWWWWWWWWWWK..
        ..KWWWWWWWWWWK..
        ..KWWWWWWWWWWK..
        ..KKKKKKKKKKKK..
        ................
    """,
    'open': """
        ................
        ................
        .KKKK...........
        KOOOOK..........
        KOOOOOKKKKKKK...
        KOOOOOOOOOOOOK..
        KOOOKKKKKKKKKKKK
        KOOKYYYYYYYYYYYK
        KOOKYYYYYYYYYYK.
        KOKYYYYYYYYYYYK.
        KOKYYYYYYYYYYK..
        KKYYYYYYYYYYYK..
        KKYYYYYYYYYYK...
        KKKKKKKKKKKKK...
        ................
        ................
    """,
    'save': """
        ................
        .KKKKKKKKKKKKK..
        .KBBGGGGGGGGBBK.
        .KBBGGDDGGGGBBK.
        .KBBGGDDGGGGBBK.
        .KBBGGGGGGGGBBK.
        .KBBBBBBBBBBBBK.
        .KBBBBBBBBBBBBK.
        .KBWWWWWWWWWWBK.
        .KBWGGGGGGGGWBK.
        .KBWWWWWWWWWWBK.
        .KBWGGGGGGGGWBK.
        .KBWWWWWWWWWWBK.
        .KBWWWWWWWWWWBK.
        .KKKKKKKKKKKKKK.
        ................
    """,
    'print': """
        ................
        ....KKKKKKKK....
        ....KWWWWWWK....
        ....KWDDDDWK....
        ....KWWWWWWK....
        ..KKKKKKKKKKKK..
        .KLLLLLLLLLLLLK.
        .KLLLLLLLLLLEEK.
        .KGGGGGGGGGGGGK.
        .KGKKKKKKKKKKGK.
        .KGGGGGGGGGGGGK.
        .KKKKWWWWWWKKKK.
        ....KWWWWWWK....
        ....KWDDDDWK....
        ....KKKKKKKK....
        ................
    """,
    'cut': """
        ....K......K....
        ...KLK....KLK...
        ...KLK....KLK...
        ....KLK..KLK....
        ....KLK..KLK....
        .....KLKKLK.....
        ......KLLK......
        ......KDDK......
        ......RKKR......
        .....R....R.....
        ..RRRR....RRRR..
        .R...R....R...R.
        .R...R....R...R.
        .R...R....R...R.
        ..RRR......RRR..
        ................
    """,
    'copy': """
        ................
        .KKKKKKKKK......
        .KWWWWWWWK......
        .KWDDDDDWK......
        .KWWWWWWWK......
        .KWDDDKKKKKKKKK.
        .KWWWWKWWWWWWWK.
        .KWDDDKWDDDDDWK.
        .KWWWWKWWWWWWWK.
        .KWDDDKWDDDDDWK.
        .KKKKKKWWWWWWWK.
        ......KWDDDDDWK.
        ......KWWWWWWWK.
        ......KWDDDDDWK.
        ......KKKKKKKKK.
        ................
    """,
    'paste': """
        ......KKKK......
        ..KKKKGLLGKKKK..
        .KNNNKGGGGKNNNK.
        .KNNNNKKKKNNNNK.
        .KNWWWWWWWWWWNK.
        .KNWDDDDDDDDWNK.
        .KNWWWWWWWWWWNK.
        .KNWDDDDDDWWWNK.
        .KNWWWWWWWWWWNK.
        .KNWDDDDDDDDWNK.
        .KNWWWWWWWWWWNK.
        .KNWDDDDDWWWWNK.
        .KNWWWWWWWWWWNK.
        .KNNNNNNNNNNNNK.
        .KKKKKKKKKKKKKK.
        ................
    """,
    'bold': """
        ................
        ................
        ...KKKKKKKK.....
        ...KKKKKKKKK....
        ....KKK..KKKK...
        ....KKK...KKK...
        ....KKK..KKKK...
        ....KKKKKKKK....
        ....KKKKKKKKK...
        ....KKK...KKKK..
        ....KKK....KKK..
        ....KKK...KKKK..
        ...KKKKKKKKKKK..
        ...KKKKKKKKKK...
        ................
        ................
    """,
    'italic': """
        ................
        ................
        .......KKKKKK...
        .........KK.....
        .........KK.....
        ........KK......
        ........KK......
        .......KK.......
        .......KK.......
        ......KK........
        ......KK........
        .....KK.........
        .....KK.........
        ...KKKKKK.......
        ................
        ................
    """,
    'underline': """
        ................
        ..KKKK...KKKK...
        ...KK.....KK....
        ...KK.....KK....
        ...KK.....KK....
        ...KK.....KK....
        ...KK.....KK....
        ...KK.....KK....
        ...KK.....KK....
        ...KK.....KK....
        ....KK...KK.....
        .....KKKKK......
        ................
        ..KKKKKKKKKKK...
        ................
        ................
    """,
    'help': """
        .....KKKKKK.....
        ...KKBBBBBBKK...
        ..KBBBBBBBBBBK..
        .KBBBBWWWWBBBBK.
        .KBBBWWBBWWBBBK.
        KBBBBBBBBWWBBBBK
        KBBBBBBBWWBBBBBK
        KBBBBBBWWBBBBBBK
        KBBBBBBWWBBBBBBK
        KBBBBBBBBBBBBBBK
        KBBBBBBWWBBBBBBK
        .KBBBBBWWBBBBBK.
        .KBBBBBBBBBBBBK.
        ..KBBBBBBBBBBK..
        ...KKBBBBBBKK...
        .....KKKKKK.....
    """,
}

# Text-alignment images: seven lines of "text", long and short in turn.
ALIGN_LINE_ROWS = (2, 4, 6, 8, 10, 12, 14)
ALIGN_LINE_WIDTHS = {
    'align-left': (14, 9, 14, 9, 14, 9, 12),
    'align-right': (14, 9, 14, 9, 14, 9, 12),
    'center': (14, 8, 12, 6, 14, 8, 10),
}


def alignment_icon(name):
    c = Canvas(16, 16)
    for row, width in zip(ALIGN_LINE_ROWS, ALIGN_LINE_WIDTHS[name]):
        if name == 'align-left':
            x0 = 1
        elif name == 'align-right':
            x0 = 15 - width
        else:
            x0 = (16 - width) // 2
        c.rect(x0, row, x0 + width - 1, row, PALETTE['K'])
    return c


# --------------------------------------------------------------------------
# Window icons

# The program's mark: a stylised Malayalam-like letter (a looped stem and two
# arches ending in a curl) in green, with a small magenta ring beside it.
LETTER_12 = """
    .........MMM
    .........M.M
    .........MMM
    .EEE.EEE....
    E...E...E...
    E...E...E...
    E...E...E...
    E...E...E...
    E...E...E...
    EEE.E...E...
    E.E.E.EE....
    EEE.E.......
"""


def letter_strokes_32():
    """The same letter drawn with a pen, for the 32 x 32 icon."""
    return [
        arc(11.0, 15.0, 4.5, 180, 360) + [(15.5, 27.0)],             # first arch, middle stem
        [(6.5, 15.0), (6.5, 24.0)],                                 # left stem
        arc(9.0, 23.8, 2.2, 0, 360, 32),                            # its loop
        arc(20.0, 15.0, 4.5, 180, 360) + [(24.5, 23.0)]
        + arc(22.5, 23.0, 2.0, 0, 180),                             # second arch and curl
    ]


def tulivo_icon_32():
    return tulivo_icon(32)


def tulivo_icon(size):
    """The program's icon drawn at any size: the 32 x 32 design scaled."""
    k = size / 32.0
    c = Canvas(size, size)

    def scaled(points):
        return [(x * k, y * k) for x, y in points]

    c.fill(in_rounded_rect(0.5 * k, 0.5 * k, 31.5 * k, 31.5 * k, 7 * k), PALETTE['o'])
    c.fill(in_rounded_rect(2.5 * k, 2.5 * k, 29.5 * k, 29.5 * k, 5 * k), PALETTE['Z'])
    for s in letter_strokes_32():
        c.stroke(scaled(s), 2.0 * k, PALETTE['E'])
    c.stroke(scaled(arc(25.0, 8.0, 2.0, 0, 360, 32)), 1.8 * k, PALETTE['M'])
    return c


# The icon theme's sizes for the desktop: the small ones as drawn for the
# window, the rest scaled from the same design.
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def hicolor_icon(size):
    if size == 16:
        return tulivo_icon_16()
    return tulivo_icon(size)


TULIVO_16_BACK = """
    ..oooooooooooo..
    .oZZZZZZZZZZZZo.
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    oZZZZZZZZZZZZZZo
    .oZZZZZZZZZZZZo.
    ..oooooooooooo..
"""


def tulivo_icon_16():
    c = from_grid(TULIVO_16_BACK)
    c.grid(LETTER_12, 3, 2)
    return c


# Words on the document page: (row, [(x, width, ink), ...]).
DOCUMENT_WORDS = [
    (17, [(8, 6, 'D'), (16, 4, 'D'), (22, 2, 'D')]),
    (20, [(8, 3, 'D'), (13, 7, 'M'), (22, 2, 'D')]),
    (23, [(8, 5, 'D'), (15, 4, 'D'), (21, 3, 'D')]),
    (26, [(8, 7, 'D'), (17, 3, 'D')]),
]


def document_icon_32():
    c = Canvas(32, 32)
    left, top, right, bottom, fold = 4, 1, 27, 30, 7
    ink, paper = PALETTE['K'], PALETTE['W']
    c.rect(left, top, right, bottom, ink)
    c.rect(left + 1, top + 1, right - 1, bottom - 1, paper)
    for i in range(fold + 1):  # cut the corner, then draw the folded flap
        for x in range(right - fold + i + 1, right + 1):
            c.put(x, top + i, CLEAR)
        c.put(right - fold + i, top + i, ink)
        c.put(right - fold, top + i, ink)
        c.put(right - fold + i, top + fold, ink)
        for x in range(right - fold + 1, right - fold + i):
            c.put(x, top + i, PALETTE['L'])
    c.grid(LETTER_12, 7, 3)
    for row, words in DOCUMENT_WORDS:
        for x, width, colour in words:
            c.rect(x, row, x + width - 1, row + 1, PALETTE[colour])
    return c


DOCUMENT_16 = """
    ................
    ..KKKKKKKK......
    ..KWWWWWWKK.....
    ..KWWWWWWKLK....
    ..KWEEEEWKLLK...
    ..KWEEEEWKKKKK..
    ..KWWWWWWWWWWK..
    ..KWDDDDDDDDWK..
    ..KWWWWWWWWWWK..
    ..KWDDDMMMMDWK..
    ..KWWWWWWWWWWK..
    ..KWDDDDDDDDWK..
    ..KWWWWWWWWWWK..
    ..KWDDDDDWWWWK..
    ..KKKKKKKKKKKK..
    ................
"""


def in_page(left, top, right, bottom, fold):
    """A sheet with its top right corner folded down by `fold`."""
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        return not (x > right - fold and y < top + fold and x - (right - fold) > y - top)
    return inside


def in_flap(right, top, fold):
    """The folded-down corner: the triangle below the cut."""
    def inside(x, y):
        return right - fold <= x <= right and top <= y <= top + fold and x - (right - fold) <= y - top
    return inside


def tulivo_document_icon(size):
    """The icon of a Tulivo document at any size: a folded sheet in the
    program's colours, its green letter at the top and lines of text below,
    scaled from a 32 x 32 design like the program's icon."""
    k = size / 32.0
    c = Canvas(size, size)
    left, top, right, bottom, fold = 4.5 * k, 1.0 * k, 27.5 * k, 31.0 * k, 8.0 * k
    edge = max(1.0, 1.2 * k)
    c.fill(in_page(left, top, right, bottom, fold), PALETTE['Z'])
    c.fill(in_page(left + edge, top + edge, right - edge, bottom - edge, fold - 0.4 * edge), PALETTE['W'])
    c.fill(in_flap(right, top, fold), PALETTE['o'])

    def scaled(points, scale, dx, dy):
        return [((x * scale + dx) * k, (y * scale + dy) * k) for x, y in points]

    for s in letter_strokes_32():
        c.stroke(scaled(s, 0.5, 5.0, 0.5), max(1.0, 1.3 * k), PALETTE['E'])
    c.stroke(scaled(arc(25.0, 8.0, 2.0, 0, 360, 32), 0.5, 5.0, 0.5), max(1.0, 1.1 * k), PALETTE['M'])
    for row, words in DOCUMENT_WORDS:
        for x, width, colour in words:
            c.fill(lambda px, py, x=x, width=width, row=row:
                   x * k <= px <= (x + width) * k and row * k <= py <= (row + 1.6) * k,
                   PALETTE[colour])
    return c


def hicolor_document_icon(size):
    if size == 16:
        return from_grid(DOCUMENT_16)
    return tulivo_document_icon(size)


def all_icons():
    icons = {name: from_grid(g) for name, g in TOOLBAR_GRIDS.items()}
    icons.update({name: alignment_icon(name) for name in ALIGN_LINE_WIDTHS})
    icons['tulivo'] = tulivo_icon_32()
    icons['tulivo-16'] = tulivo_icon_16()
    icons['document'] = document_icon_32()
    icons['document-16'] = from_grid(DOCUMENT_16)
    return icons


def write_png(path, canvas):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(png_bytes(canvas))
    print('%s  %dx%d' % (os.path.normpath(path), canvas.w, canvas.h))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'icons')
    for name, canvas in sorted(all_icons().items()):
        write_png(os.path.join(out_dir, name + '.png'), canvas)
    # Installed into the hicolor theme: hicolor/SIZExSIZE/apps/tulivo.png
    for size in HICOLOR_SIZES:
        write_png(os.path.join(out_dir, 'hicolor', '%dx%d' % (size, size), 'apps', 'tulivo.png'),
                  hicolor_icon(size))
    # The document type's icon: hicolor/SIZExSIZE/mimetypes/application-x-tulivo.png
    for size in HICOLOR_SIZES:
        write_png(os.path.join(out_dir, 'hicolor', '%dx%d' % (size, size), 'mimetypes',
                               'application-x-tulivo.png'),
                  hicolor_document_icon(size))


if __name__ == '__main__':
    main()
