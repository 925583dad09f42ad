#!/usr/bin/env python3
"""The demo levels: rebuilt from their layouts with the committed difficulties, they come out
exactly as committed (so the files and the script that makes them never drift apart), and
they grow from the first level to the last.

make_levels_test.py LEVELS_TOOL"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
SCRIPT = ROOT / "scripts" / "make_levels.py"
CONTENT = ROOT / "content"
TOOL = None


class MakeLevelsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        scratch = pathlib.Path(tempfile.mkdtemp(prefix="levels-"))
        cls.scratch = scratch
        (scratch / "levels").mkdir()
        shutil.copy(CONTENT / "levels" / "difficulty.json", scratch / "levels")
        cls.done = subprocess.run([sys.executable, str(SCRIPT), "--levels", TOOL, "--content", str(scratch)],
                                  capture_output=True, text=True, check=False)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def test_the_levels_come_out_as_committed(self):
        self.assertEqual(self.done.returncode, 0, self.done.stdout + self.done.stderr)
        for number in range(1, 21):
            for made, committed in [(f"levels/{number}.json", f"levels/{number}.json"),
                                    (f"Assets/Res/3_level/{number}.txt", f"Assets/Res/3_level/{number}.txt")]:
                self.assertEqual((self.scratch / made).read_text(), (CONTENT / committed).read_text(),
                                 f"{committed} differs from what scripts/make_levels.py makes")

    def test_levels_grow_and_every_type_comes_in_threes(self):
        self.assertEqual(self.done.returncode, 0, self.done.stdout + self.done.stderr)
        counts = []
        for number in range(1, 21):
            level = json.loads((CONTENT / f"Assets/Res/3_level/{number}.txt").read_text())
            counts.append(len(level["b"]))
            self.assertEqual(counts[-1] % 3, 0, f"level {number}")
            self.assertTrue(3 <= level["difficulty"] <= min(27, counts[-1] // 3), f"level {number}")
        self.assertEqual(counts, sorted(counts))
        self.assertGreater(counts[-1], 10 * counts[0])


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
