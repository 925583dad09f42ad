#!/usr/bin/env python3
"""Writes the demo game's levels with the level tool, from layouts made here.

scripts/make_levels.py [--levels BIN] [--content DIR] [--playtest] [--runs N]

For each of the 20 levels: its compact layout (content/levels/N.json, the part a designer
edits) is written from the shape table below, converted and exported by `levels`, checked by
`levels check`, and written as content/Assets/Res/3_level/N.txt with its difficulty (the
number of tile types dealt).

The difficulty comes from play-test figures: with --playtest, every usable number of types is
played by the greedy simulated player, and the level takes the most types at which that player
still wins at least the level's target share of its runs (falling from 95% on level 1 to 40% on
level 20), so later levels are harder for the same player. The figures go to
content/levels/playtest.txt, and the chosen numbers to content/levels/difficulty.json, which a
run without --playtest reuses (the levels are then rebuilt exactly as committed).
Standard library only.
"""
import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

TILE = 100
LEVELS = 20
ROOT = pathlib.Path(__file__).resolve().parent.parent


def in_shape(shape, col, row, cols, rows):
    """Whether grid cell (col, row) of a cols x rows layer belongs to the shape."""
    cx, cy = (cols - 1) / 2, (rows - 1) / 2
    dx, dy = abs(col - cx), abs(row - cy)
    if shape == "rect":
        return True
    if shape == "diamond":
        return dx / max(cx, 0.5) + dy / max(cy, 0.5) <= 1.01
    if shape == "ring":
        return dx > cx - 1.01 or dy > cy - 1.01
    if shape == "cross":
        return dx <= 0.51 + (cols % 2 == 0) * 0.5 or dy <= 0.51 + (rows % 2 == 0) * 0.5
    if shape == "frame":  # a ring with its middle column kept
        return dx > cx - 1.01 or dy > cy - 1.01 or dx < 0.6
    raise ValueError(shape)


# Per level: the base layer's columns and rows, the number of layers, the shape, and how each
# layer sits on the one below ("pyramid": one smaller, shifted half a tile both ways; "stack":
# the same size, shifted half a tile round a square: right, down, left, up).
SHAPES = [
    (3, 3, 2, "rect", "pyramid"),
    (4, 3, 2, "rect", "pyramid"),
    (4, 4, 3, "rect", "pyramid"),
    (5, 4, 2, "cross", "stack"),
    (5, 5, 3, "diamond", "pyramid"),
    (5, 4, 3, "rect", "stack"),
    (6, 5, 3, "ring", "stack"),
    (5, 5, 4, "rect", "pyramid"),
    (6, 6, 3, "frame", "pyramid"),
    (6, 5, 4, "cross", "stack"),
    (6, 6, 4, "rect", "pyramid"),
    (7, 6, 3, "ring", "stack"),
    (7, 7, 4, "diamond", "pyramid"),
    (6, 6, 5, "rect", "stack"),
    (7, 6, 5, "frame", "pyramid"),
    (7, 7, 5, "rect", "pyramid"),
    (7, 6, 5, "cross", "stack"),
    (7, 7, 6, "ring", "stack"),
    (7, 7, 6, "rect", "pyramid"),
    (7, 7, 7, "rect", "stack"),
]


def layout(number):
    """The compact layout of a level: layers bottom up, each a list of tile centres."""
    return shaped(*ORDERED[number - 1])


def shaped(cols, rows, layers, shape, placing):
    result = []
    for layer in range(layers):
        if placing == "pyramid":
            c, r = cols - layer, rows - layer
            if c < 1 or r < 1:
                break
            offset_x = offset_y = layer * TILE / 2
        else:
            c, r = cols, rows
            offset_x, offset_y = [(0, 0), (TILE / 2, 0), (TILE / 2, TILE / 2), (0, TILE / 2)][layer % 4]
        left = -(cols - 1) * TILE / 2
        top = (rows - 1) * TILE / 2 + 150  # the board sits above the bar
        tiles = []
        for row in range(r):
            for col in range(c):
                if in_shape(shape, col, row, c, r):
                    tiles.append([int(left + offset_x + col * TILE), int(top - offset_y - row * TILE)])
        if tiles:
            result.append(tiles)
    # Three of a kind vanish: the count is a multiple of three (tiles go from the top layer).
    extra = sum(len(tiles) for tiles in result) % 3
    while extra:
        result[-1].pop()
        if not result[-1]:
            result.pop()
        extra -= 1
    return {"l": [{"t": tiles} for tiles in result]}


# Levels grow: the shapes in the order of their tile counts (the table's order among equals).
ORDERED = sorted(SHAPES, key=lambda s: sum(len(layer["t"]) for layer in shaped(*s)["l"]))


def run(tool, *args):
    done = subprocess.run([str(tool), *map(str, args)], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"levels {' '.join(map(str, args))} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def write_atomically(path, text):
    part = path.with_name(path.name + ".part")
    part.write_text(text, encoding="utf-8")
    part.replace(path)


def target(number):
    """The greedy player's win share a level aims at: 95% on the first, 40% on the last."""
    return 0.95 - (0.95 - 0.40) * (number - 1) / (LEVELS - 1)


def playtest(tool, level_file, tiles, number, runs, report):
    """The most tile types at which the greedy player still reaches the level's target."""
    best = 3
    for types in range(3, min(27, tiles // 3) + 1):
        with tempfile.TemporaryDirectory() as scratch:
            figures = pathlib.Path(scratch) / "figures.json"
            run(tool, "simulate", level_file, "--difficulty", types, "--runs", runs, "--seed", number,
                "--policy", "greedy", "--json", figures)
            rate = json.loads(figures.read_text())["levels"][0]["winRate"]
        report.append(f"{number:>5} {tiles:>5} {types:>5} {rate:>8.1%} {target(number):>8.1%}")
        if rate >= target(number):
            best = types
        elif types > best + 2:
            break  # well past the target: more types only lose more
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--levels", default=ROOT / "build/release/apps/levels/levels", type=pathlib.Path,
                        help="the level tool (default: the release tree's)")
    parser.add_argument("--content", default=ROOT / "content", type=pathlib.Path)
    parser.add_argument("--playtest", action="store_true", help="choose the difficulties again by play-testing")
    parser.add_argument("--runs", default=100, type=int, help="simulated runs per number of types (100)")
    args = parser.parse_args()
    if not args.levels.is_file():
        sys.exit(f"no level tool at {args.levels}: build it first (scripts/build build/release)")

    layouts = args.content / "levels"
    finished = args.content / "Assets/Res/3_level"
    layouts.mkdir(parents=True, exist_ok=True)
    finished.mkdir(parents=True, exist_ok=True)
    chosen_path = layouts / "difficulty.json"
    chosen = {} if args.playtest else json.loads(chosen_path.read_text())
    report = ["level tiles types  greedy   target"]
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        for number in range(1, LEVELS + 1):
            compact = layouts / f"{number}.json"
            write_atomically(compact, json.dumps(layout(number), separators=(",", ":")) + "\n")
            converted, exported = work / f"{number}.converted.txt", work / f"{number}.txt"
            run(args.levels, "convert", compact, converted)
            run(args.levels, "export", converted, exported)
            level = json.loads(exported.read_text())
            tiles = len(level["b"])
            if args.playtest:
                chosen[str(number)] = playtest(args.levels, exported, tiles, number, args.runs, report)
            level["difficulty"] = chosen[str(number)]
            exported.write_text(json.dumps(level, separators=(",", ":")))
            run(args.levels, "check", exported)
            write_atomically(finished / f"{number}.txt", exported.read_text())
            print(f"level {number}: {tiles} tiles, {level['difficulty']} types")
    if args.playtest:
        write_atomically(chosen_path, json.dumps(chosen, indent=2) + "\n")
        write_atomically(layouts / "playtest.txt", "\n".join(report) + "\n")


if __name__ == "__main__":
    main()
