#!/usr/bin/env python3
"""Writes the reward effects' pictures of the demo game.

scripts/make_effect_sprites.py [content folder]   (default: content/ beside this script)

- coin_0.png ... coin_5.png: a gold coin turning about its upright axis (its picture sequence);
- star.png: a five-pointed gold star with a darker rim;
- spark.png: a soft white dot, tinted by the particles that draw it.

PNGs with straight alpha, edges smoothed by 4 x 4 samples per pixel. Standard library only.
"""
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from make_block_sprites import png  # noqa: E402

FOLDER = "Assets/Res/0_basic/0_atlas/effect"
COIN_FRAMES = 6


def render(size, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 for a point in [-1, 1]², y up; averaged per pixel."""
    rows = []
    n = 4
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = ((px + (sx + 0.5) / n) / size) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / n) / size) * 2
                    r, g, b, a = shade(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if alpha <= 0:
                row += [0, 0, 0, 0]
            else:
                row += [round(min(1, c / acc[3]) * 255) for c in acc[:3]] + [round(alpha * 255)]
        rows.append(row)
    return png(size, size, rows)


GOLD = (1.0, 0.80, 0.18)
RIM = (0.78, 0.50, 0.05)
SHINE = (1.0, 0.96, 0.70)


def coin(frame):
    # The disc seen turned by `angle`: an ellipse of width |cos|; its face lit, its rim darker.
    width = max(0.12, abs(math.cos(math.pi * frame / COIN_FRAMES)))

    def shade(x, y):
        u = x / (0.92 * width)
        v = y / 0.92
        d = u * u + v * v
        if d > 1:
            return (0, 0, 0, 0)
        if d > 0.72:
            return RIM + (1,)
        # A band of light across the face, and an inner ring.
        if 0.45 < d < 0.55:
            return RIM + (1,)
        if abs(u + v * 0.6 - 0.25) < 0.12:
            return SHINE + (1,)
        return GOLD + (1,)

    return render(64, shade)


def star():
    def inside(x, y, scale):
        # A point is inside the five-pointed star when it lies inside the pentagon of its
        # inner points or inside one of the five tips.
        angle = math.atan2(y, x) - math.pi / 2
        r = math.hypot(x, y) / scale
        sector = (angle % (2 * math.pi / 5)) / (2 * math.pi / 5)
        outer, inner = 1.0, 0.42
        # Distance to the edge along this direction, between a tip and the inner corners.
        t = abs(sector - 0.5) * 2  # 1 at a tip, 0 between tips
        a0 = math.pi / 5 * (1 - t)
        tip = (0.0, outer)
        corner = (inner * math.sin(math.pi / 5), inner * math.cos(math.pi / 5))
        # The edge from the tip to the corner, and the ray at angle a0 from the tip's axis.
        dx, dy = corner[0] - tip[0], corner[1] - tip[1]
        rx, ry = math.sin(a0), math.cos(a0)
        denom = rx * dy - ry * dx
        if abs(denom) < 1e-9:
            return r <= outer
        s = (tip[0] * dy - tip[1] * dx) / denom
        return r <= s

    def shade(x, y):
        if not inside(x, y, 0.95):
            return (0, 0, 0, 0)
        if not inside(x, y, 0.78):
            return RIM + (1,)
        return (GOLD if y < 0.25 - x * 0.3 else SHINE) + (1,)

    return render(96, shade)


def spark():
    def shade(x, y):
        d = math.hypot(x, y)
        if d >= 1:
            return (0, 0, 0, 0)
        return (1, 1, 1, (1 - d) ** 1.6)

    return render(32, shade)


def main():
    content = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content"
    folder = content / FOLDER
    folder.mkdir(parents=True, exist_ok=True)
    for i in range(COIN_FRAMES):
        (folder / f"coin_{i}.png").write_bytes(coin(i))
    (folder / "star.png").write_bytes(star())
    (folder / "spark.png").write_bytes(spark())
    print(f"wrote {COIN_FRAMES} coin frames, a star and a spark in {folder}")


if __name__ == "__main__":
    main()
