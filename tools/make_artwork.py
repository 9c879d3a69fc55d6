#!/usr/bin/env python3
"""Draws Tulivo's pictures and writes them as 24-bit RGB PNG files.

Standard library only, and without randomness, so the same files come out
on every run:
    python3 tools/make_artwork.py [OUTPUT_DIR]      (default: resources/pictures)

    logo.png   229 x 61   the maker's name "Moravel" beside a round emblem
    face.png   213 x 144  a painted dance-drama face under its crown
    title.png  420 x 141  the product name "Tulivo" in script letters

Shapes are drawn into coverage masks (discs stamped along pen paths, and
filled outlines sampled 4 x 4 per pixel), which are then laid over the
picture in a colour, so every edge is smooth.
"""

import math
import os
import sys

from png_file import encode_png

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (220, 30, 36)
DARK_RED = (130, 10, 20)
GREEN = (40, 196, 72)
DARK_GREEN = (14, 96, 36)
MAGENTA = (224, 32, 192)
DARK_MAGENTA = (110, 8, 92)
GOLD = (236, 180, 40)
DARK_GOLD = (150, 96, 16)
ORANGE = (255, 128, 0)


# --------------------------------------------------------------------------
# Pictures, masks and output

class Picture:
    def __init__(self, w, h, colour=BLACK):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def lay(self, mask, colour, strength=1.0):
        """Lays a colour over the picture where the mask covers it. The colour
        may be a function of (x, y) for gradients."""
        paint = colour if callable(colour) else (lambda x, y: colour)
        for i, a in enumerate(mask.a):
            if a <= 0.0:
                continue
            a = min(1.0, a) * strength
            x, y = i % self.w, i // self.w
            c = paint(x, y)
            p = self.px[i]
            for k in range(3):
                p[k] = p[k] * (1.0 - a) + c[k] * a

    def png(self):
        def row(y):
            line = self.px[y * self.w:(y + 1) * self.w]
            return bytes(max(0, min(255, int(round(v)))) for pixel in line for v in pixel)

        return encode_png(self.w, self.h, (row(y) for y in range(self.h)), alpha=False)


class Mask:
    """How much of each pixel a shape covers, 0 to 1."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.a = [0.0] * (w * h)

    def disc(self, cx, cy, r):
        x0, x1 = max(0, int(cx - r - 1)), min(self.w - 1, int(cx + r + 1))
        y0, y1 = max(0, int(cy - r - 1)), min(self.h - 1, int(cy + r + 1))
        for y in range(y0, y1 + 1):
            dy = y + 0.5 - cy
            row = y * self.w
            for x in range(x0, x1 + 1):
                cover = r + 0.5 - math.hypot(x + 0.5 - cx, dy)
                if cover > 0.0:
                    i = row + x
                    if cover > self.a[i]:
                        self.a[i] = min(1.0, cover)

    def fill(self, inside, box=None):
        """Covers what inside(x, y) holds for, sampled 4 x 4 per pixel."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        offsets = [(i + 0.5) / 4.0 for i in range(4)]
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = sum(1 for oy in offsets for ox in offsets if inside(x + ox, y + oy))
                if hits:
                    i = y * self.w + x
                    self.a[i] = max(self.a[i], hits / 16.0)


def mask_of(w, h, draw):
    m = Mask(w, h)
    draw(m)
    return m


# --------------------------------------------------------------------------
# Geometry

def catmull_rom(points, steps=14):
    """A smooth curve through every point (the ends are held)."""
    if len(points) < 3:
        return list(points)
    pts = [points[0]] + list(points) + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[k]) + (-p0[k] + p2[k]) * t
                                    + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3)
                             for k in range(2)))
    out.append(points[-1])
    return out


def densify(points, step=0.4):
    """Points no further than `step` apart along a polyline."""
    out = [points[0]]
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        n = max(1, int(math.hypot(bx - ax, by - ay) / step))
        out.extend((ax + (bx - ax) * i / n, ay + (by - ay) * i / n) for i in range(1, n + 1))
    return out


def pen(mask, points, width):
    """A round pen of even width along a polyline."""
    for x, y in densify(points):
        mask.disc(x, y, width / 2.0)


def nib(mask, points, width, angle_deg=35.0, thin=0.28):
    """A broad pen held at an angle: strokes across the nib are wide, strokes
    along it thin, as in written script."""
    pts = densify(points)
    nib_angle = math.radians(angle_deg)
    for i, (x, y) in enumerate(pts):
        ax, ay = pts[max(0, i - 2)]
        bx, by = pts[min(len(pts) - 1, i + 2)]
        direction = math.atan2(by - ay, bx - ax)
        w = width * (thin + (1.0 - thin) * abs(math.sin(direction - nib_angle)))
        mask.disc(x, y, w / 2.0)


def arc(cx, cy, rx, ry, start_deg, end_deg, steps=48):
    """Points on an ellipse; angles in degrees, y grows downwards (270 = top)."""
    return [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
            for a in (start_deg + (end_deg - start_deg) * i / steps for i in range(steps + 1))]


def in_ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def in_polygon(points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def box_of(points, margin=1.0):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs) - margin, min(ys) - margin, max(xs) + margin, max(ys) + margin)


def ellipse_box(cx, cy, rx, ry):
    return (cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def vertical_gradient(top_colour, bottom_colour, y0, y1):
    return lambda x, y: mix(top_colour, bottom_colour, (y - y0) / float(y1 - y0))


def radial_gradient(inner, outer, cx, cy, r):
    return lambda x, y: mix(inner, outer, math.hypot(x - cx, y - cy) / r)


# --------------------------------------------------------------------------
# The maker's logo, 229 x 61: a round emblem and "Moravel"

# Upright letters on a grid whose x-height is 1 and whose baseline is y = 0
# (y grows upwards here). Each letter: its advance width and its strokes,
# each stroke a polyline.
def upright_letters():
    def ring(cx, cy, rx, ry, start, end):
        # angles counted anticlockwise from the right, y upwards
        return [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
                for a in (start + (end - start) * i / 40.0 for i in range(41))]

    return {
        'M': (1.25, [[(0, 0), (0, 1.42), (0.62, 0.45), (1.24, 1.42), (1.24, 0)]]),
        'o': (0.95, [ring(0.47, 0.5, 0.47, 0.5, 0, 360)]),
        'r': (0.62, [[(0, 0), (0, 1.0)], [(0, 0.55)] + ring(0.5, 0.5, 0.5, 0.48, 180, 80)]),
        'a': (0.98, [ring(0.45, 0.5, 0.45, 0.5, 0, 360), [(0.92, 1.0), (0.92, 0)]]),
        'v': (0.95, [[(0, 1.0), (0.47, 0), (0.94, 1.0)]]),
        'e': (0.95, [[(0.02, 0.5), (0.93, 0.5)] + ring(0.47, 0.5, 0.46, 0.5, 0, 310)]),
        'l': (0.3, [[(0.1, 0), (0.1, 1.45)]]),
    }


def set_upright(mask, text, left, baseline, x_height, width, gap=0.26):
    letters = upright_letters()
    x = left
    for ch in text:
        advance, strokes = letters[ch]
        for stroke in strokes:
            pen(mask, [(x + px * x_height, baseline - py * x_height) for px, py in stroke], width)
        x += (advance + gap) * x_height
    return x


def emblem(picture, cx, cy, r):
    """A red ring round a green disc that holds a lamp's flame."""
    w, h = picture.w, picture.h
    picture.lay(mask_of(w, h, lambda m: m.fill(in_ellipse(cx, cy, r, r), ellipse_box(cx, cy, r, r))),
                radial_gradient((255, 90, 80), DARK_RED, cx - r * 0.4, cy - r * 0.4, r * 1.8))
    inner = r * 0.74
    picture.lay(mask_of(w, h, lambda m: m.fill(in_ellipse(cx, cy, inner, inner), ellipse_box(cx, cy, inner, inner))),
                radial_gradient((90, 230, 110), DARK_GREEN, cx - inner * 0.3, cy - inner * 0.4, inner * 1.6))
    # the flame, a drop pointing up, with a bright heart
    def drop(scale):
        top, size = cy + inner * 0.42, inner * 0.5 * scale
        return [(cx + size * 0.72 * math.sin(t) * math.sin(t / 2) ** 1.6,
                 top - size - size * math.cos(t))
                for t in (math.pi * 2 * i / 72.0 for i in range(72))]
    for scale, colour in ((1.0, GOLD), (0.55, (255, 245, 200))):
        flame = drop(scale)
        picture.lay(mask_of(w, h, lambda m: m.fill(in_polygon(flame), box_of(flame))), colour)
    # the lamp's bowl under the flame
    bowl = arc(cx, cy + inner * 0.5, inner * 0.5, inner * 0.28, 0, 180)
    picture.lay(mask_of(w, h, lambda m: m.fill(in_polygon(bowl), box_of(bowl))), GOLD)


def logo():
    w, h = 229, 61
    picture = Picture(w, h)
    emblem(picture, 29.5, 30.5, 25)
    baseline, x_height, width, left = 46, 20, 4.8, 62
    red = mask_of(w, h, lambda m: set_upright(m, 'Mora', left, baseline, x_height, width))
    right = set_upright(Mask(w, h), 'Mora', left, baseline, x_height, width)
    green = mask_of(w, h, lambda m: set_upright(m, 'vel', right, baseline, x_height, width))
    picture.lay(red, vertical_gradient((255, 96, 88), RED, 14, baseline))
    picture.lay(green, vertical_gradient((120, 240, 130), GREEN, 14, baseline))
    # a thin orange rule under the name
    picture.lay(mask_of(w, h, lambda m: pen(m, [(62, 54), (222, 54)], 1.6)), ORANGE)
    return picture


# --------------------------------------------------------------------------
# The painted face, 213 x 144: green face, red lips, black and white eyes,
# the white ridge along the jaw, and the golden crown with its round halo

def face():
    w, h = 213, 144
    picture = Picture(w, h, (24, 4, 8))
    cx = 106.5

    def shape(inside, box, colour, strength=1.0):
        picture.lay(mask_of(w, h, lambda m: m.fill(inside, box)), colour, strength)

    def stroke(points, width, colour, smooth=True):
        pts = catmull_rom(points) if smooth else points
        picture.lay(mask_of(w, h, lambda m: pen(m, pts, width)), colour)

    # the stage light behind
    shape(in_ellipse(cx, 80, 120, 80), (0, 0, w, h), radial_gradient((90, 20, 24), (24, 4, 8), cx, 80, 120))

    # the halo of the crown: rings of gold and red, studded with beads
    for r, colour in ((86, DARK_GOLD), (82, GOLD), (72, (190, 24, 30)), (66, GOLD), (58, (160, 16, 24))):
        shape(in_ellipse(cx, 64, r, r * 0.82), ellipse_box(cx, 64, r, r * 0.82),
              radial_gradient(mix(colour, WHITE, 0.25), colour, cx, 30, r * 1.6))
    beads = Mask(w, h)
    for i in range(26):
        a = math.radians(180 + i * 180 / 25.0)
        beads.disc(cx + 77 * math.cos(a), 64 + 77 * 0.82 * math.sin(a), 2.2)
    picture.lay(beads, (255, 240, 190))
    for i in range(19):
        a = math.radians(180 + i * 180 / 18.0)
        stroke([(cx + 60 * math.cos(a), 64 + 49 * math.sin(a)), (cx + 70 * math.cos(a), 64 + 57 * math.sin(a))],
               2.0, GOLD, smooth=False)

    # the hair falling behind the face
    shape(in_ellipse(cx, 96, 56, 48), ellipse_box(cx, 96, 56, 48), (16, 10, 12))

    # the white ridge framing the jaw, scalloped at its edge
    ridge = arc(cx, 84, 52, 60, -10, 190, 80)
    scallops = [(x + 2.5 * math.cos(i * 1.2), y + 2.5 * math.sin(i * 1.2)) for i, (x, y) in enumerate(ridge)]
    shape(in_polygon(scallops + [(cx - 50, 70), (cx + 50, 70)]), box_of(scallops + [(cx, 60)]), (250, 248, 236))

    # the green face
    face_outline = arc(cx, 86, 39, 52, 0, 360, 90)
    shape(in_polygon(face_outline), box_of(face_outline),
          radial_gradient((110, 220, 100), (20, 120, 40), cx - 10, 70, 62))
    # red line between the ridge and the face
    stroke(arc(cx, 86, 40.5, 53.5, 5, 175, 60), 2.0, (210, 30, 30), smooth=False)

    # the crown's band over the forehead, with a jewel
    band = [(cx - 46, 46), (cx - 30, 28), (cx, 22), (cx + 30, 28), (cx + 46, 46), (cx + 40, 52),
            (cx, 44), (cx - 40, 52)]
    shape(in_polygon(band), box_of(band), vertical_gradient((255, 220, 90), DARK_GOLD, 22, 52))
    for dx in (-30, -15, 0, 15, 30):
        shape(in_ellipse(cx + dx, 39 - (6 if dx == 0 else 0) + abs(dx) * 0.08, 3.2, 3.2),
              ellipse_box(cx + dx, 39, 4, 10), (200, 20, 30) if dx else (40, 180, 220))
    # the tall top of the crown
    top = [(cx - 16, 24), (cx - 10, 4), (cx, -2), (cx + 10, 4), (cx + 16, 24)]
    shape(in_polygon(top), box_of(top), vertical_gradient((255, 230, 120), GOLD, 0, 24))
    shape(in_ellipse(cx, 13, 4, 5), ellipse_box(cx, 13, 4, 5), (200, 20, 30))

    # earrings: round white discs with red hearts
    for side in (-1, 1):
        ex = cx + side * 50
        shape(in_ellipse(ex, 84, 9, 9), ellipse_box(ex, 84, 9, 9), (250, 248, 236))
        shape(in_ellipse(ex, 84, 4, 4), ellipse_box(ex, 84, 4, 4), (200, 20, 30))

    # the mark on the forehead: red and yellow
    mark = [(cx, 50), (cx - 5, 60), (cx, 72), (cx + 5, 60)]
    shape(in_polygon(mark), box_of(mark), (250, 210, 60))
    shape(in_ellipse(cx, 62, 1.8, 6), ellipse_box(cx, 62, 2, 6), (210, 20, 30))

    # eyebrows, thick and black, sweeping up at the ends
    for side in (-1, 1):
        stroke([(cx + side * 6, 66), (cx + side * 18, 60), (cx + side * 30, 61), (cx + side * 38, 55)], 4.2, BLACK)

    # eyes: black almond outlines round white, red corners, black pupils
    for side in (-1, 1):
        ex = cx + side * 19
        almond = ([(ex - 12, 74)] + [(ex + 12 * math.cos(math.radians(a)), 74 - 5.5 * math.sin(math.radians(a)))
                                     for a in range(180, -1, -10)][1:]
                  + [(ex + 12 * math.cos(math.radians(a)), 74 + 4 * math.sin(math.radians(a)))
                     for a in range(10, 180, 10)])
        black_edge = [(ex + (x - ex) * 1.3 + side * 1.5, 74 + (y - 74) * 1.5) for x, y in almond]
        shape(in_polygon(black_edge), box_of(black_edge), BLACK)
        stroke([(ex + side * 14, 74), (ex + side * 22, 70)], 2.6, BLACK)  # the long painted line
        shape(in_polygon(almond), box_of(almond), (252, 250, 240))
        shape(in_ellipse(ex + side * 10, 74, 2.6, 2.2), ellipse_box(ex + side * 10, 74, 3, 3), (220, 60, 60), 0.7)
        shape(in_ellipse(ex - side * 1, 73.5, 3.8, 4.2), ellipse_box(ex, 74, 4, 5), BLACK)
        shape(in_ellipse(ex - side * 1 - 1, 72.3, 1.0, 1.0), ellipse_box(ex, 72, 2, 2), WHITE)

    # nose
    stroke([(cx - 1, 80), (cx - 3, 92), (cx - 6, 97), (cx - 2, 99), (cx + 2, 99), (cx + 6, 97)], 1.6, DARK_GREEN)

    # lips, red, with a dark line between them
    upper = ([(cx - 17, 110)] + [(cx + x, 110 - 5 * math.sin(math.pi * (x + 17) / 34) - 2 * math.sin(math.pi * (x + 17) / 17) ** 2)
                                 for x in range(-16, 18, 2)])
    lower = [(cx + x, 110 + 7 * math.sin(math.pi * (x + 17) / 34)) for x in range(16, -18, -2)]
    lips = upper + lower
    shape(in_polygon(lips), box_of(lips), vertical_gradient((250, 60, 60), (170, 10, 20), 104, 118))
    stroke([(cx - 16, 110), (cx - 6, 111.5), (cx, 111), (cx + 6, 111.5), (cx + 16, 110)], 1.2, (90, 0, 10))
    # the painted curl at each corner of the mouth
    for side in (-1, 1):
        stroke([(cx + side * 17, 110), (cx + side * 23, 105), (cx + side * 26, 98)], 2.0, (200, 20, 30))
    # chin mark
    shape(in_ellipse(cx, 126, 3, 2.2), ellipse_box(cx, 126, 3, 3), (210, 20, 30))
    return picture


# --------------------------------------------------------------------------
# The title artwork, 420 x 141: "Tulivo" in script letters, a green capital
# and magenta lower case; the window the picture sits in cuts off its lower
# edge, so nothing that matters lies below y = 128

# Script letters on a grid whose x-height is 1, baseline y = 0, y upwards.
# Each letter: advance width, pen paths (through points) and dots.
SCRIPT = {
    'u': (1.0, [[(-0.15, 0.25), (0.12, 0.8), (0.22, 1.0), (0.16, 0.4), (0.24, 0.05), (0.45, 0.02),
                 (0.62, 0.4), (0.72, 1.0), (0.64, 0.35), (0.7, 0.05), (0.9, 0.05), (1.05, 0.3)]], []),
    'l': (0.62, [[(0.0, 0.3), (0.32, 1.3), (0.5, 2.0), (0.38, 2.22), (0.22, 1.9), (0.16, 1.0),
                  (0.15, 0.3), (0.26, 0.03), (0.45, 0.04), (0.65, 0.3)]], []),
    'i': (0.55, [[(0.0, 0.3), (0.16, 0.78), (0.24, 1.0), (0.14, 0.4), (0.2, 0.05), (0.38, 0.03),
                  (0.6, 0.3)]], [(0.34, 1.5)]),
    'v': (0.95, [[(0.0, 0.3), (0.14, 0.82), (0.2, 1.0), (0.3, 0.5), (0.42, 0.02), (0.6, 0.35),
                  (0.74, 0.8), (0.8, 1.02), (0.68, 0.88), (0.86, 0.84), (1.02, 0.9)]], []),
    'o': (1.25, [[(0.55, 0.98), (0.25, 0.85), (0.08, 0.45), (0.2, 0.06), (0.45, 0.0), (0.7, 0.3),
                  (0.74, 0.7), (0.6, 0.98), (0.5, 0.92), (0.8, 0.9), (1.05, 1.0), (1.3, 1.1)]], []),
}


def script_word(mask, text, left, baseline, x_height, width, slant=0.32):
    x = left
    for ch in text:
        advance, paths, dots = SCRIPT[ch]

        def place(px, py):
            return (x + (px + py * slant) * x_height, baseline - py * x_height)

        for path in paths:
            nib(mask, catmull_rom([place(px, py) for px, py in path]), width)
        for px, py in dots:
            dx, dy = place(px, py)
            mask.disc(dx, dy, width * 0.42)
        x += advance * x_height
    return x


def script_capital_t(mask, width):
    # the bar: a wave from the left, rising over the stem, falling to the right
    bar = [(20, 40), (40, 26), (70, 22), (110, 30), (140, 26), (168, 12), (180, 10), (174, 20)]
    nib(mask, catmull_rom(bar), width)
    # the stem: down from the bar with a slant, ending in a loop to the left
    stem = [(118, 28), (112, 60), (104, 94), (94, 112), (80, 120), (66, 116), (64, 106), (74, 103)]
    nib(mask, catmull_rom(stem), width * 1.15)


def title():
    w, h = 420, 141
    picture = Picture(w, h)
    shadow_offset = 3

    capital = mask_of(w, h, lambda m: script_capital_t(m, 15))
    lower = mask_of(w, h, lambda m: script_word(m, 'ulivo', 130, 114, 48, 13.5))

    def shifted(mask, d):
        s = Mask(w, h)
        for i, a in enumerate(mask.a):
            x, y = i % w, i // w
            if a and x + d < w and y + d < h:
                s.a[(y + d) * w + x + d] = a
        return s

    # a dark shadow below and right of each letter gives them depth
    picture.lay(shifted(capital, shadow_offset), DARK_GREEN)
    picture.lay(shifted(lower, shadow_offset), DARK_MAGENTA)
    picture.lay(capital, vertical_gradient((150, 255, 150), GREEN, 8, 120))
    picture.lay(lower, vertical_gradient((255, 150, 240), MAGENTA, 20, 112))
    return picture


# --------------------------------------------------------------------------

PICTURES = {'logo.png': logo, 'face.png': face, 'title.png': title}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'pictures')
    os.makedirs(out_dir, exist_ok=True)
    for name, draw in PICTURES.items():
        path = os.path.join(out_dir, name)
        with open(path, 'wb') as f:
            f.write(draw().png())
        print(path)


if __name__ == '__main__':
    main()
