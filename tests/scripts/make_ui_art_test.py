#!/usr/bin/env python3
"""The interface pictures: the script makes every committed file again byte for byte, the
sliced pictures stretch cleanly inside their borders, icons sit whole inside their square with
soft edges, and the content build packs all of them into the "ui" bundle.

make_ui_art_test.py CONTENT_TOOL"""
import json
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
SCRIPT = ROOT / "scripts" / "make_ui_art.py"
CONTENT = ROOT / "content"
ART = "Assets/Res/2_ui/art"
TOOL = None


def read_png(data):
    """(width, height, rows of RGBA tuples) of an unfiltered 8-bit RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, packed, width, height = 8, b"", 0, 0
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6)
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    raw = zlib.decompress(packed)
    stride = width * 4 + 1
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


class MakeUiArtTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="ui-art-"))
        cls.done = subprocess.run([sys.executable, str(SCRIPT), str(cls.scratch)], capture_output=True, text=True,
                                  check=False)
        cls.atlas = json.loads((CONTENT / ART / "ui_art.atlas.json").read_text())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def sprite(self, name):
        found = [s for s in self.atlas["sprites"] if s["name"] == name]
        self.assertEqual(len(found), 1, name)
        return found[0], read_png((CONTENT / ART / self.atlas["textures"][found[0]["texture"]]).read_bytes())

    def test_the_pictures_come_out_as_committed(self):
        self.assertEqual(self.done.returncode, 0, self.done.stdout + self.done.stderr)
        made = sorted(p.name for p in (self.scratch / ART).iterdir())
        committed = sorted(p.name for p in (CONTENT / ART).iterdir())
        self.assertEqual(made, committed, "the script and the committed folder hold different files")
        for name in committed:
            self.assertEqual((self.scratch / ART / name).read_bytes(), (CONTENT / ART / name).read_bytes(),
                             f"{name} differs from what scripts/make_ui_art.py makes")

    def test_the_atlas_names_every_picture_at_its_size(self):
        pictures = sorted(p.name for p in (CONTENT / ART).glob("*.png"))
        self.assertEqual(sorted(self.atlas["textures"]), pictures)
        for s in self.atlas["sprites"]:
            width, height, _ = read_png((CONTENT / ART / self.atlas["textures"][s["texture"]]).read_bytes())
            self.assertEqual(s["rect"], {"x": 0, "y": 0, "width": width, "height": height}, s["name"])

    def test_sliced_pictures_stretch_only_where_they_are_plain(self):
        names = ["btn_primary", "btn_primary_pressed", "btn_secondary", "btn_secondary_pressed", "btn_danger",
                 "btn_danger_pressed", "panel", "slot_frame"]
        for name in names:
            with self.subTest(name):
                s, (width, height, rows) = self.sprite(name)
                b = s["border"]
                left, bottom, right, top = int(b["x"]), int(b["y"]), int(b["z"]), int(b["w"])
                self.assertTrue(left > 0 and bottom > 0 and right > 0 and top > 0)
                self.assertLess(left + right, width)
                self.assertLess(top + bottom, height)
                # Border rows count from the bottom of the sprite, PNG rows from the top.
                middle_rows = range(top, height - bottom)
                middle_columns = range(left, width - right)
                for y in range(height):
                    # Stretched sideways, each row's middle must repeat one pixel.
                    self.assertEqual(len({rows[y][x] for x in middle_columns}), 1, f"row {y}")
                for x in range(width):
                    # Stretched upwards, the outline must not change: rounded corners stay in the border.
                    self.assertEqual(len({rows[y][x][3] for y in middle_rows}), 1, f"column {x}")

                def plain_from(row, step):
                    # How far the row's middle colour reaches into its side border.
                    x = left if step < 0 else width - right - 1
                    while 0 <= x + step < width and row[x + step] == row[x]:
                        x += step
                    return x

                # Inner rounded corners (a face on its lip, a well in its frame) stay in the border too.
                self.assertEqual(len({plain_from(rows[y], -1) for y in middle_rows}), 1)
                self.assertEqual(len({plain_from(rows[y], 1) for y in middle_rows}), 1)

    def test_icons_are_whole_and_soft_edged(self):
        icons = [s["name"] for s in self.atlas["sprites"] if s["name"].startswith("icon_")]
        self.assertIn("icon_star_slot", icons)
        for name in icons:
            with self.subTest(name):
                _, (width, height, rows) = self.sprite(name)
                self.assertEqual((width, height), (96, 96))
                edge = [rows[0], rows[-1], [r[0] for r in rows], [r[-1] for r in rows]]
                self.assertTrue(all(p[3] == 0 for line in edge for p in line), "the drawing runs off the square")
                alphas = [p[3] for row in rows for p in row]
                opaque = sum(a == 255 for a in alphas)
                soft = sum(0 < a < 255 for a in alphas)
                self.assertGreater(opaque, 96 * 96 // 10, "too little is drawn")
                self.assertGreater(soft, 40, "the edges are not anti-aliased")

    def test_the_content_build_packs_them_into_the_ui_bundle(self):
        out = self.scratch / "built"
        done = subprocess.run([TOOL, "build", str(CONTENT), str(out)], capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with zipfile.ZipFile(out / "server" / "ui") as bundle:
            entries = {pathlib.PurePosixPath(n).name: n for n in bundle.namelist()}
            for picture in (CONTENT / ART).iterdir():
                self.assertIn(picture.name, entries)
                self.assertEqual(bundle.read(entries[picture.name]), picture.read_bytes(), picture.name)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
