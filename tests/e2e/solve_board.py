#!/usr/bin/python3
"""Solves the board that a screen reader reads, from the game's accessible names alone.

Usage: read_accessible.py tree | solve_board.py

Reads the reader's tree (its columns: path role name description states text value extents) on
standard input. Each equation's label is named with the whole equation, such as
"式1: 空き ＋ 空き ＝ 11", and each slot's frame with its equation, its side and what stands in it,
such as "式1の左: 空き". Prints one line for each slot, in the order they stand on the screen
(top row first, left to right), with tab-separated columns:
  place  digit  x  y  width  height
where place is the slot's name up to its colon ("式1の左"), digit the tile that belongs there in
one solution, and the rest the slot frame's place on the screen, as the reader gives it. Every tile is used
once. Ends with status 1 when the names do not describe five equations and ten slots, or when no
arrangement of the ten digits makes every equation hold.
"""

import re
import sys

EQUATION = re.compile(r"^式([1-5]): .+ ([＋－]) .+ ＝ (-?[0-9]+)$")
SLOT = re.compile(r"^(式([1-5])の([左右])): ")


def solve(equations, numbers, used=frozenset()):
    """Operands (left, right) for each equation number in `numbers`, each digit used once."""
    if not numbers:
        return {}
    number, rest = numbers[0], numbers[1:]
    operator, result = equations[number]
    for left in range(10):
        for right in range(10):
            if left == right or left in used or right in used:
                continue
            if (left + right if operator == "＋" else left - right) != result:
                continue
            solution = solve(equations, rest, used | {left, right})
            if solution is not None:
                solution[number] = (left, right)
                return solution
    return None


def main():
    equations = {}
    slots = []
    for line in sys.stdin:
        columns = line.rstrip("\n").split("\t")
        if len(columns) < 8:
            continue
        name, extents = columns[2], columns[7]
        equation = EQUATION.match(name)
        if equation:
            equations[int(equation.group(1))] = (equation.group(2), int(equation.group(3)))
            continue
        slot = SLOT.match(name)
        if slot:
            x, y, width, height = (int(value) for value in extents.split(","))
            side = 0 if slot.group(3) == "左" else 1
            slots.append((y, x, slot.group(1), int(slot.group(2)), side, width, height))
    if sorted(equations) != [1, 2, 3, 4, 5] or len(slots) != 10:
        sys.stderr.write(
            "solve_board: expected five equations and ten slots, read %d and %d\n"
            % (len(equations), len(slots))
        )
        return 1
    solution = solve(equations, sorted(equations))
    if solution is None:
        sys.stderr.write("solve_board: no arrangement of the digits solves %r\n" % equations)
        return 1
    for y, x, place, number, side, width, height in sorted(slots):
        digit = solution[number][side]
        print("%s\t%d\t%d\t%d\t%d\t%d" % (place, digit, x, y, width, height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
