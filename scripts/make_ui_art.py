#!/usr/bin/env python3
"""Writes the demo game's interface pictures and the sprite atlas that names them.

scripts/make_ui_art.py [content folder]   (default: content/ beside this script)

Backgrounds (720 x 1280) for the title, level select and game play views; nine-sliced button
faces (green, blue, red, each with a pressed look), a dialog panel and a bar slot frame; and
96 x 96 icons. Shapes are drawn from signed distances, so their edges are anti-aliased. The
atlas gives the sliced pictures their borders. Every run writes the same bytes. Standard
library only.
"""
import json
import math
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from make_block_sprites import png  # noqa: E402

FOLDER = "Assets/Res/2_ui/art"
ATLAS = "ui_art.atlas.json"

# One palette for every picture: a dark ink outline, a white glyph face, and the button hues.
INK = (43, 36, 72)
FACE_TOP = (255, 255, 255)
FACE_BOTTOM = (226, 232, 246)
OUTLINE = 4.0  # ink around glyphs and frames, in pixels
STROKE = 11.0  # width of the lines icons are drawn with


# ---- signed distances (negative inside), in pixels --------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, r=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def segment(ax, ay, bx, by, r):
    def d(x, y):
        px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - dx * t, py - dy * t) - r
    return d


def polyline(points, r):
    return union(*[segment(*points[i], *points[i + 1], r) for i in range(len(points) - 1)])


def polygon(points, r=0.0):
    """A closed polygon, its corners rounded by `r` (the shape grows by `r`)."""
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey, wx, wy = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return (-best if inside else best) - r
    return d


def arc(cx, cy, radius, start, end, r):
    """A stroke along a circle from angle `start` to `end` (degrees, counter-clockwise on screen)."""
    def d(x, y):
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        span = (end - start) % 360
        if (a - start) % 360 <= span:
            return abs(math.hypot(x - cx, y - cy) - radius) - r
        ends = [(cx + radius * math.cos(math.radians(t)), cy - radius * math.sin(math.radians(t))) for t in (start, end)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - r
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, *holes):
    return lambda x, y: max(shape(x, y), *(-h(x, y) for h in holes))


def ring(shape, width):
    return lambda x, y: abs(shape(x, y)) - width / 2


def star_points(cx, cy, outer, inner, spikes=5):
    points = []
    for k in range(spikes * 2):
        a = math.pi / 2 + k * math.pi / spikes
        r = outer if k % 2 == 0 else inner
        points.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return points


def rotated(cx, cy, degrees, shape):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return lambda x, y: shape(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


# ---- canvas ------------------------------------------------------------------------------------

def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Canvas:
    """Straight RGBA floats in 0..1 alpha and 0..255 colour, composited source-over."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def paint(self, shape, colour, alpha=1.0, bounds=None):
        """Covers the shape with `colour`, a tuple or a function of (x, y) giving one."""
        x0, y0, x1, y1 = bounds or (0, 0, self.width, self.height)
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                a = coverage(shape(x + 0.5, y + 0.5)) * alpha
                if a <= 0.0:
                    continue
                c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                self.over(y * self.width + x, c, a)

    def over(self, i, c, a):
        p = self.px[i]
        out = a + p[3] * (1.0 - a)
        for k in range(3):
            p[k] = (c[k] * a + p[k] * p[3] * (1.0 - a)) / out
        p[3] = out

    def rows(self):
        for y in range(self.height):
            row = bytearray()
            for p in self.px[y * self.width:(y + 1) * self.width]:
                row += bytes((round(p[0]), round(p[1]), round(p[2]), round(p[3] * 255)))
            yield row

    def png(self):
        return png(self.width, self.height, self.rows())


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0))))


# ---- icons ---------------------------------------------------------------------------------------

ICON = 96


def glyph(canvas, *parts, face=None):
    """Draws glyph parts in order, each with its ink outline, over one soft shadow of them all."""
    whole = union(*parts)
    canvas.paint(lambda x, y: whole(x, y - 3.0) - OUTLINE - 1.0, INK, 0.30)
    for part in parts:
        canvas.paint(lambda x, y, p=part: p(x, y) - OUTLINE, INK)
        canvas.paint(part, face or vertical(FACE_TOP, FACE_BOTTOM, 14, 82))


def speaker():
    return polygon([(16, 38), (30, 38), (48, 20), (48, 76), (30, 58), (16, 58)], 3)


def note():
    heads = union(circle(30, 70, 11), circle(66, 62, 11))
    stems = union(box(37, 43, 4, 27), box(73, 35, 4, 27))
    beam = polygon([(33, 16), (77, 8), (77, 22), (33, 30)], 1)
    return union(heads, stems, beam)


def icon_lock(c):
    shackle = arc(48, 40, 18, 0, 180, 5.5)
    body = cut(box(48, 60, 28, 22, 7), union(circle(48, 55, 6), box(48, 64, 2.5, 8, 1)))
    shackle_legs = union(segment(30, 40, 30, 46, 5.5), segment(66, 40, 66, 46, 5.5))
    glyph(c, union(shackle, shackle_legs), body)


def icon_play(c):
    glyph(c, polygon([(30, 18), (78, 48), (30, 78)], 6))


def icon_settings(c):
    teeth = [rotated(48, 48, k * 45, box(48, 19, 7.5, 8, 3)) for k in range(8)]
    glyph(c, cut(union(circle(48, 48, 26), *teeth), circle(48, 48, 10)))


def icon_back(c):
    glyph(c, union(polygon([(16, 48), (44, 20), (44, 76)], 4), box(58, 48, 22, 9, 4)))


def icon_close(c):
    w = STROKE / 2 + 1
    glyph(c, union(segment(24, 24, 72, 72, w), segment(72, 24, 24, 72, w)))


def icon_sound_on(c):
    waves = union(arc(50, 48, 16, -45, 45, STROKE / 2 - 1.5), arc(50, 48, 32, -45, 45, STROKE / 2 - 1.5))
    glyph(c, speaker(), waves)


def icon_sound_off(c):
    w = STROKE / 2 - 1.5
    glyph(c, speaker(), union(segment(60, 36, 82, 60, w), segment(82, 36, 60, 60, w)))


def icon_music_on(c):
    glyph(c, note())


def icon_music_off(c):
    slash = segment(14, 14, 82, 82, STROKE / 2 - 1.5)
    gap = segment(14, 14, 82, 82, STROKE / 2 + OUTLINE + 1.5)
    glyph(c, cut(note(), gap), slash)


def icon_undo(c):
    bend = arc(50, 52, 24, 270, 110, STROKE / 2)
    glyph(c, union(bend, polygon([(12, 38), (38, 16), (40, 58)], 3)))


def icon_remove_group(c):
    handle = segment(76, 10, 52, 40, 5)
    head = rotated(42, 58, 38, cut(polygon([(31, 44), (53, 44), (60, 76), (24, 76)], 3),
                                   box(36, 66, 1.4, 10), box(48, 66, 1.4, 10)))
    band = rotated(42, 58, 38, box(42, 44, 13, 5, 3))
    glyph(c, handle, head, band)


def icon_rearrange(c):
    w = STROKE / 2 - 1.5
    low = union(polyline([(12, 66), (30, 66), (54, 30), (70, 30)], w), polygon([(68, 18), (86, 30), (68, 42)], 2))
    high = union(polyline([(12, 30), (30, 30), (54, 66), (70, 66)], w), polygon([(68, 54), (86, 66), (68, 78)], 2))
    glyph(c, low, high)


def icon_video(c):
    screen = box(48, 48, 36, 27, 10)
    glyph(c, cut(screen, polygon([(40, 34), (62, 48), (40, 62)], 2)))


def icon_star_slot(c):
    star = polygon(star_points(48, 51, 40, 17), 3)
    c.paint(lambda x, y: star(x, y) - OUTLINE, INK, 0.55)
    c.paint(star, vertical((92, 84, 128), (66, 58, 102), 10, 88))
    c.paint(ring(lambda x, y: star(x, y) + 4.0, 2.5), (150, 142, 190), 0.9)


ICONS = {
    "icon_lock": icon_lock, "icon_play": icon_play, "icon_settings": icon_settings, "icon_back": icon_back,
    "icon_close": icon_close, "icon_sound_on": icon_sound_on, "icon_sound_off": icon_sound_off,
    "icon_music_on": icon_music_on, "icon_music_off": icon_music_off, "icon_undo": icon_undo,
    "icon_remove_group": icon_remove_group, "icon_rearrange": icon_rearrange, "icon_video": icon_video,
    "icon_star_slot": icon_star_slot,
}


# ---- nine-sliced frames ----------------------------------------------------------------------------

BUTTONS = {
    "primary": ((120, 214, 82), (62, 160, 48), (38, 112, 30)),
    "secondary": ((96, 186, 250), (44, 128, 222), (26, 82, 160)),
    "danger": ((250, 112, 96), (214, 56, 52), (148, 32, 36)),
}
BUTTON_W, BUTTON_H = 128, 112
BUTTON_BORDER = (44, 48, 44, 44)  # left, bottom, right, top


def button(light, base, lip, pressed):
    c = Canvas(BUTTON_W, BUTTON_H)
    drop = 4 if pressed else 12  # the lip the face stands on
    top = 8 + (8 if pressed else 0)
    bottom = BUTTON_H - 6
    shape = lambda lift: box(BUTTON_W / 2, (top + bottom - lift) / 2, BUTTON_W / 2 - 6, (bottom - lift - top) / 2, 26)
    c.paint(lambda x, y: shape(0)(x, y - 2) - OUTLINE, INK, 0.25)
    c.paint(lambda x, y: shape(0)(x, y) - OUTLINE, INK)
    c.paint(shape(0), lip)
    face = shape(drop)
    shade = 0.82 if pressed else 1.0
    c.paint(face, vertical(mix(light, (0, 0, 0), 1 - shade), mix(base, (0, 0, 0), 1 - shade), top, bottom - drop))
    gloss = box(BUTTON_W / 2, top + 14, BUTTON_W / 2 - 22, 6, 6)
    c.paint(gloss, (255, 255, 255), 0.18 if pressed else 0.35)
    return c


def panel():
    c = Canvas(160, 160)
    outer = box(80, 80, 74, 74, 34)
    inner = box(80, 82, 60, 58, 22)
    c.paint(lambda x, y: outer(x, y - 4) - OUTLINE, INK, 0.3)
    c.paint(lambda x, y: outer(x, y) - OUTLINE, INK)
    c.paint(outer, vertical((255, 214, 120), (236, 160, 70), 6, 154))
    c.paint(lambda x, y: inner(x, y) - 2.5, (196, 120, 52))
    c.paint(inner, (255, 248, 232))
    return c


PANEL_BORDER = (56, 56, 56, 56)


def slot_frame():
    c = Canvas(112, 112)
    outer = box(56, 56, 50, 50, 20)
    well = box(56, 56, 40, 40, 12)
    c.paint(lambda x, y: outer(x, y) - OUTLINE, INK)
    c.paint(outer, vertical((190, 170, 236), (126, 104, 184), 6, 106))
    c.paint(lambda x, y: well(x, y) - 2.0, (70, 56, 116))
    c.paint(well, vertical((40, 30, 76), (62, 50, 104), 16, 96), 0.75)
    return c


SLOT_BORDER = (40, 40, 40, 40)


# ---- backgrounds -------------------------------------------------------------------------------------

BG_W, BG_H = 720, 1280
BAYER = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5]


def background(top, bottom, pattern):
    """A vertical gradient lightened where `pattern(x, y)` (0..1) is high; ordered dither keeps
    the long gradient free of bands."""
    rows = []
    for y in range(BG_H):
        t = y / (BG_H - 1)
        base = mix(top, bottom, t * t * (3 - 2 * t))
        row = bytearray()
        for x in range(BG_W):
            p = pattern(x + 0.5, y + 0.5)
            dither = (BAYER[(y & 3) * 4 + (x & 3)] + 0.5) / 16 - 0.5
            for k in range(3):
                v = base[k] + (255 - base[k]) * p + dither
                row.append(max(0, min(255, int(v + 0.5))))
            row.append(255)
        rows.append(row)
    return png(BG_W, BG_H, rows)


def title_rays(x, y):
    # A sunburst from above the logo, fading towards the bottom.
    a = math.atan2(y - 360, x - 360)
    r = math.hypot(x - 360, y - 360)
    stripe = math.cos(a * 18)
    edge = max(0.0, min(1.0, 0.5 + stripe * r * 0.08))
    return 0.12 * edge * max(0.0, 1.0 - r / 1100)


def select_dots(x, y):
    # Soft dots on a staggered grid.
    cell = 90
    row = int(y // cell)
    ox = (x + (cell / 2 if row % 2 else 0)) % cell - cell / 2
    oy = y % cell - cell / 2
    return 0.10 * coverage(math.hypot(ox, oy) - 14)


def play_diamonds(x, y):
    # Thin diagonal lattice, quiet behind the tiles.
    u = ((x + y) % 80) - 40
    v = ((x - y) % 80) - 40
    d = min(abs(u), abs(v)) - 1.5
    return 0.06 * coverage(d)


BACKGROUNDS = {
    "bg_title": ((70, 46, 140), (246, 140, 120), title_rays),
    "bg_level_select": ((64, 150, 230), (128, 214, 150), select_dots),
    "bg_game": ((36, 64, 96), (40, 110, 120), play_diamonds),
}


# ---- output --------------------------------------------------------------------------------------------

def pictures():
    """(file name, png bytes, border or None) for every picture."""
    for name, (top, bottom, pattern) in BACKGROUNDS.items():
        yield name + ".png", background(top, bottom, pattern), None
    for name, (light, base, lip) in BUTTONS.items():
        yield f"btn_{name}.png", button(light, base, lip, False).png(), BUTTON_BORDER
        yield f"btn_{name}_pressed.png", button(light, base, lip, True).png(), BUTTON_BORDER
    yield "panel.png", panel().png(), PANEL_BORDER
    yield "slot_frame.png", slot_frame().png(), SLOT_BORDER
    for name, draw in ICONS.items():
        canvas = Canvas(ICON, ICON)
        draw(canvas)
        yield name + ".png", canvas.png(), None


def size_of(data):
    # Width and height straight from the IHDR chunk.
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def write(path, data):
    # Through a scratch file beside it, so a stopped run never leaves half a picture.
    scratch = path.with_name(path.name + ".part")
    scratch.write_bytes(data)
    os.replace(scratch, path)


def main():
    content = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content"
    folder = content / FOLDER
    folder.mkdir(parents=True, exist_ok=True)
    textures, sprites = [], []
    for file, data, border in pictures():
        write(folder / file, data)
        width, height = size_of(data)
        left, bottom, right, top = border or (0, 0, 0, 0)
        sprites.append({"name": file[:-4], "texture": len(textures),
                        "rect": {"x": 0, "y": 0, "width": width, "height": height},
                        "pivot": {"x": 0.5, "y": 0.5}, "border": {"x": left, "y": bottom, "z": right, "w": top}})
        textures.append(file)
    atlas = {"textures": textures, "sprites": sprites}
    write(folder / ATLAS, (json.dumps(atlas, indent=2) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
