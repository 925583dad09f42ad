#!/usr/bin/env python3
"""Writes the 27 tile pictures of the demo game and the atlas data asset that names them.

scripts/make_block_sprites.py [content folder]   (default: content/ beside this script)

Each picture is a 64 x 64 PNG: a tile face in one of 9 hues with 1 to 3 pips, so every
picture differs from the others in colour or count. Standard library only.
"""
import colorsys
import json
import pathlib
import struct
import sys
import zlib

SIZE = 64
COUNT = 27
FOLDER = "Assets/Res/0_basic/0_atlas/object"
NAME = "block02"


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def picture(index):
    hue = (index % 9) / 9.0
    pips = index // 9 + 1
    face = [round(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.65, 0.95)]
    pip = [round(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.9, 0.45)]
    centres = [(SIZE * (k + 1) / (pips + 1), SIZE / 2) for k in range(pips)]
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            inside = 3 <= x < SIZE - 3 and 3 <= y < SIZE - 3
            border = inside and (x < 6 or x >= SIZE - 6 or y < 6 or y >= SIZE - 6)
            on_pip = any((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 36 for cx, cy in centres)
            if not inside:
                row += [0, 0, 0, 0]
            elif border:
                row += [255, 255, 255, 255]
            elif on_pip:
                row += pip + [255]
            else:
                row += face + [255]
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main():
    content = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content"
    folder = content / FOLDER / NAME
    folder.mkdir(parents=True, exist_ok=True)
    keys, values = [], []
    for i in range(COUNT):
        # Bundle entries go by file name, so the names are unique across the content.
        (folder / f"{NAME}_{i}.png").write_bytes(picture(i))
        keys.append(str(i))
        values.append(f"{NAME}_{i}.png")
    atlas = {"type": "AtlasData", "data": {"AtlasObjDic": {"_keys": keys, "_values": values}}}
    (content / FOLDER / f"{NAME}.data.json").write_text(json.dumps(atlas, indent=2) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
