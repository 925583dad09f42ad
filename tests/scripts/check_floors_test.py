#!/usr/bin/env python3
"""The floors check on a small fixture tree: the tree as it stands passes; each case adds one
file or include and expects the check to pass or to name the file, the line and the include."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check-floors")
FIXTURE = os.path.join(HERE, "floors")


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True, check=False)
    return done.returncode, done.stderr


class CheckFloorsTest(unittest.TestCase):
    def setUp(self):
        self.fresh_tree()

    def fresh_tree(self):
        scratch = tempfile.mkdtemp(prefix="floors-")
        self.addCleanup(shutil.rmtree, scratch)
        self.root = os.path.join(scratch, "tree")
        shutil.copytree(FIXTURE, self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "a", encoding="utf-8") as out:
            out.write(text)

    def test_the_fixture_keeps_its_floors(self):
        code, output = run_check(self.root)
        self.assertEqual((code, output), (0, ""))

    def test_each_include_is_judged_by_the_floors(self):
        # (what, file, text appended, the message expected; None: the tree still passes)
        cases = [
            ("down a floor", "top/Down.cpp", '#include "base/a/A.h"\n', None),
            ("within a unit", "base/c/C2.cpp", '#include "base/d/D.h"\n', None),
            ("beside the file", "base/a/A.cpp", '#include "A.h"\n', None),
            ("a library outside the tree", "base/a/A.cpp", '#include "lua.hpp"\n', None),
            ("indented and spaced", "top/T.h", '  #  include "base/b/B.h"\n', None),
            ("up a floor", "base/a/A.h", '#include "top/T.h"\n',
             'base/a/A.h:3: includes "top/T.h": up from base/a to top, a higher floor'),
            ("up into a unit", "base/b/B.h", '#include "base/c/C.h"\n',
             'base/b/B.h:3: includes "base/c/C.h": up from base/b to base/c, a higher floor'),
            ("sideways on a floor", "base/a/A.h", '#include "base/b/B.h"\n',
             'base/a/A.h:3: includes "base/b/B.h": sideways from base/a to base/b, on the same floor'),
            ("a folder on no floor", "base/e/E.h", "#pragma once\n",
             "base/e/E.h: its folder base/e is on no floor (add it to FLOORS)"),
            ("an include from a folder on no floor", "top/T.cpp", '#include "base/e/E.h"\n',
             'top/T.cpp:4: includes "base/e/E.h", whose folder base/e is on no floor'),
        ]
        for what, path, text, expected in cases:
            with self.subTest(what):
                self.fresh_tree()
                self.write(path, text)
                code, output = run_check(self.root)
                if expected is None:
                    self.assertEqual((code, output), (0, ""))
                else:
                    self.assertEqual(code, 1, output)
                    self.assertIn(expected + "\n", output)

    def test_a_broken_floors_file_is_refused(self):
        cases = [
            ("a folder on two floors", "base/a\nbase/a\n", "base/a is already on a floor"),
            ("no floor at all", "# nothing\n", "names no floor"),
        ]
        for what, floors, expected in cases:
            with self.subTest(what):
                with open(os.path.join(self.root, "FLOORS"), "w", encoding="utf-8") as out:
                    out.write(floors)
                code, output = run_check(self.root)
                self.assertEqual(code, 2, output)
                self.assertIn(expected, output)

    def test_a_floor_naming_a_missing_folder_fails(self):
        self.write("FLOORS", "gone\n")
        code, output = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn("names gone, which is not a folder of the tree", output)


if __name__ == "__main__":
    unittest.main()
